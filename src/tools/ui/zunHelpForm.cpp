/*
 * Shows help pages from one folder in a non-modal dialog and refuses any page, link or picture
 * whose path leaves that folder. TForm12ZunHelp turns clicked links into paths and opens them
 * through procOpenPage, which checks each path and remembers the page shown. TZunHelpBrowser
 * applies the same folder check to every resource the browser loads itself, against the same
 * cleaned absolute folder.
 */
#include "tools/ui/zunHelpForm.h"

#include "tools/core/helplink.h"
#include "tools/ui/zunMessage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVBoxLayout>

using namespace Zun;

TForm12ZunHelp::TForm12ZunHelp(const QString& helpDir, QWidget* parent)
    : QDialog(parent), m_helpDir(QDir::cleanPath(QDir(helpDir).absolutePath()))
{
    setObjectName(QStringLiteral("Form12ZunHelp"));
    setWindowTitle(QStringLiteral("マニュアル"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setModal(false);
    resize(800, 600);
    IpHtmlPanel1 = new TZunHelpBrowser(m_helpDir, this);
    IpHtmlPanel1->setObjectName(QStringLiteral("IpHtmlPanel1"));
    // Links are followed here, through the folder check, never by the browser itself.
    IpHtmlPanel1->setOpenLinks(false);
    IpHtmlPanel1->setOpenExternalLinks(false);
    QFont f = IpHtmlPanel1->font();
    f.setPointSize(12);
    IpHtmlPanel1->document()->setDefaultFont(f);
    IpHtmlPanel1->document()->setDefaultStyleSheet(
        QStringLiteral("a { text-decoration: underline; }"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(IpHtmlPanel1);
    connect(IpHtmlPanel1, &QTextBrowser::anchorClicked, this,
            &TForm12ZunHelp::IpHtmlPanel1HotClick);
}

void TForm12ZunHelp::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first showing centres the dialog over its parent and loads the start page; later
    // showings keep the place and the page the user left.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    if (QWidget* p = parentWidget())
        move(p->geometry().center() - rect().center());
    // A missing start page leaves the window empty, without a message.
    const QString index = m_helpDir + QStringLiteral("/index.html");
    if (QFileInfo::exists(index))
        procOpenPage(index);
}

void TForm12ZunHelp::IpHtmlPanel1HotClick(const QUrl& link)
{
    // Links are resolved against the page shown, so the same link text can lead to different files
    // from different pages. Any result that is not a page reports its path and error and keeps the
    // current page.
    const HelpLink target = resolveHelpLink(m_helpDir, m_currentPage, link.toString());
    if (target.kind != HelpLink::Kind::Page) {
        showOpenError(target.path, target.error);
        return;
    }
    procOpenPage(target.path, target.fragment);
}

bool TForm12ZunHelp::procOpenPage(const QString& path, const QString& fragment)
{
    if (!isInsideFolder(m_helpDir, path)) {
        showOpenError(path, QStringLiteral("マニュアルのフォルダーの外は開けません"));
        return false;
    }
    if (QFileInfo(path).isDir()) {
        showOpenError(path, QStringLiteral("ページではなくフォルダーです"));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showOpenError(path, file.errorString());
        return false;
    }
    // The file is opened only to test that it can be read, so a failure gets the viewer's message
    // instead of an empty browser.
    file.close();
    const QString cleaned = QDir::cleanPath(path);
    QUrl url = QUrl::fromLocalFile(cleaned);
    if (!fragment.isEmpty())
        url.setFragment(fragment);
    // A fragment on the page already shown only scrolls, without reloading; the same page without
    // a fragment loads again.
    if (cleaned == m_currentPage && !fragment.isEmpty()) {
        IpHtmlPanel1->scrollToAnchor(fragment);
    } else {
        IpHtmlPanel1->setSource(url);
        if (!fragment.isEmpty())
            IpHtmlPanel1->scrollToAnchor(fragment);
    }
    // This is set only after every check has passed, so a failed open keeps the previous page as
    // the base for relative links.
    m_currentPage = cleaned;
    return true;
}

void TForm12ZunHelp::showOpenError(const QString& path, const QString& message)
{
    showMessage(
        this, QStringLiteral("HTML File: ") + path + QStringLiteral("\r\nError: ") + message,
        QMessageBox::Cancel, QMessageBox::Critical, QStringLiteral("Unable to open HTML file"));
}

TZunHelpBrowser::TZunHelpBrowser(const QString& helpDir, QWidget* parent)
    : QTextBrowser(parent), m_helpDir(helpDir)
{
}

QVariant TZunHelpBrowser::loadResource(int type, const QUrl& name)
{
    // Relative names of pictures and style sheets arrive resolved against the page's
    // address; anything else (another scheme, a path outside) loads nothing.
    if (!name.isLocalFile() && !name.scheme().isEmpty())
        return QVariant();
    QString path = name.isLocalFile() ? name.toLocalFile() : name.path(QUrl::FullyDecoded);
    // A relative path is resolved against the folder of the page shown, or the help folder before
    // any page. With the page /x/help/a/p.html, img/b.png becomes /x/help/a/img/b.png.
    if (QFileInfo(path).isRelative()) {
        const QUrl src = source();
        const QString base =
            src.isLocalFile() ? QFileInfo(src.toLocalFile()).absolutePath() : m_helpDir;
        path = QDir(base).absoluteFilePath(path);
    }
    path = QDir::cleanPath(path);
    if (!isInsideFolder(m_helpDir, path))
        return QVariant();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QVariant();
    const QByteArray bytes = file.readAll();
    // Pages and style sheets go back as UTF-8 text; pictures and other resources go back as raw
    // bytes.
    if (type == QTextDocument::HtmlResource || type == QTextDocument::StyleSheetResource)
        return QString::fromUtf8(bytes);
    return bytes;
}
