#pragma once
// The byte editor of a binary page. Until the hex view lands it shows the file's size
// and keeps the position fields that the run state stores.
#include <QLabel>

class TZunEditHex : public QLabel {
    Q_OBJECT
public:
    explicit TZunEditHex(QWidget* parent = nullptr);

    QString FileName;
    qint64 SelStart = 0;
    qint64 TopRow = 0;
    bool Modified = false;
    bool ReadOnlyView = false;

    bool loadFromFile(const QString& path);
};
