#pragma once
// The property dialog of one project item: caption and path, editable except for the
// root and the trash. The window fills it, shows it and, when it ends with "更新(&U)"
// (Accepted), stores the two texts into the node and saves the project.
#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TForm5PrjProperty : public QDialog {
    Q_OBJECT
public:
    explicit TForm5PrjProperty(QWidget* parent = nullptr);

    // kind: 0 folder, 1 file (the root and the trash show 0); `fixed`: the root or the
    // trash, whose texts cannot change.
    void procShowNode(int kind, bool fixed, const QString& name, const QString& path,
                      qint32 itemNo);
    int nodeKind() const;

    QString ShownName, ShownPath, ShownSize;

    QGroupBox* RadioGroupNodeKind = nullptr;
    QRadioButton* RadioFolder = nullptr;
    QRadioButton* RadioFile = nullptr;
    QLabel* LabelNodeName = nullptr;
    QLineEdit* EditNodeName = nullptr;
    QLabel* LabelNodePath = nullptr;
    QLineEdit* EditNodePath = nullptr;
    QPushButton* ButtonOpenLinkFile = nullptr;
    QLabel* LabelNodeIndex = nullptr;
    QLineEdit* EditNodeIndex = nullptr;
    QLabel* LabelNodeSize = nullptr;
    QPushButton* ButtonUpdate = nullptr;
    QPushButton* ButtonClose = nullptr;

    void ButtonOpenLinkFileClick();
};
