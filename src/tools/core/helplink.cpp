#include "tools/core/helplink.h"

#include <QDir>
#include <QFileInfo>

namespace Zun {

namespace {
// Follows symbolic links in the longest existing beginning of the path, so that a link
// inside the folder that points out of it is seen as outside.
QString realPath(const QString& path)
{
    QString existing = QDir::cleanPath(path);
    QString rest;
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            return QDir::cleanPath(path);
        rest = existing.mid(slash) + rest;
        existing = existing.left(slash);
        if (existing.isEmpty())
            existing = QStringLiteral("/");
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return QDir::cleanPath((canonical.isEmpty() ? existing : canonical) + rest);
}

HelpLink refused(const QString& what)
{
    HelpLink r;
    r.kind = HelpLink::Kind::Refused;
    r.path = what;
    r.error = QStringLiteral("マニュアルのフォルダーの外は開けません");
    return r;
}
} // namespace

bool isInsideFolder(const QString& folder, const QString& path)
{
    const QString f = realPath(QDir(folder).absolutePath());
    const QString p = realPath(QDir(folder).absoluteFilePath(path));
    return p == f || p.startsWith(f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/'));
}

HelpLink resolveHelpLink(const QString& helpDir, const QString& currentPage, const QString& target)
{
    const QString folder = QDir::cleanPath(QDir(helpDir).absolutePath());
    const QUrl url(target.trimmed(), QUrl::TolerantMode);
    QString local;
    if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0) {
        local = url.toLocalFile();
    } else if (!url.scheme().isEmpty() || !url.host().isEmpty()) {
        // A network address (or a drive letter read as a scheme) is never a page of ours.
        return refused(target);
    } else {
        local = url.path(QUrl::FullyDecoded);
        // Pages written for Windows separate folders with backslashes.
        local.replace(QLatin1Char('\\'), QLatin1Char('/'));
    }

    HelpLink r;
    r.fragment = url.fragment(QUrl::FullyDecoded);
    if (local.isEmpty()) {
        // "#s": a place on the page shown.
        if (currentPage.isEmpty())
            return refused(target);
        r.kind = HelpLink::Kind::Page;
        r.path = QDir::cleanPath(currentPage);
        return r;
    }
    const QString base = currentPage.isEmpty() ? folder : QFileInfo(currentPage).absolutePath();
    const QString path = QDir::cleanPath(QDir(base).absoluteFilePath(local));
    if (!isInsideFolder(folder, path) || path == folder)
        return refused(path);
    r.kind = HelpLink::Kind::Page;
    r.path = path;
    return r;
}

} // namespace Zun
