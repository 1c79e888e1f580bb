#pragma once
// Read-only list of output lines (search results, clipboard history).
#include <QPlainTextEdit>

class TZunListBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TZunListBox(QWidget* parent = nullptr);
};
