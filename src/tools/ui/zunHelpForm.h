#pragma once
// The manual viewer: local pages of the program's help folder, nothing outside it.
#include <QDialog>
#include <QTextBrowser>

class TZunHelpBrowser;

class TForm12ZunHelp : public QDialog {
    Q_OBJECT
public:
    // `helpDir`: the program's own help folder (RootDir + "/help"; an installed program's
    // is in its read-only data folder).
    explicit TForm12ZunHelp(const QString& helpDir, QWidget* parent = nullptr);

    TZunHelpBrowser* IpHtmlPanel1 = nullptr;

    // Opens a page by path; on failure shows the viewer's error box and keeps the page
    // shown. `fragment`: a named place to scroll to, or empty.
    bool procOpenPage(const QString& path, const QString& fragment = QString());
    // The absolute path of the page shown; empty when none.
    QString currentPage() const { return m_currentPage; }
    QString helpDir() const { return m_helpDir; }

public slots:
    void IpHtmlPanel1HotClick(const QUrl& link);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showOpenError(const QString& path, const QString& message);

    QString m_helpDir;
    QString m_currentPage;
    bool m_shownOnce = false;
};

// Loads pages and pictures only from files inside the help folder; a picture that is
// missing or outside stays empty.
class TZunHelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    TZunHelpBrowser(const QString& helpDir, QWidget* parent);
    QVariant loadResource(int type, const QUrl& name) override;

private:
    QString m_helpDir;
};
