#include "hex/ui/zunEditPageHex.h"

#include <QFileInfo>

TZunEditHex::TZunEditHex(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("zunEditH"));
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

bool TZunEditHex::loadFromFile(const QString& path)
{
    const QFileInfo fi(path);
    if (!fi.isFile())
        return false;
    FileName = fi.absoluteFilePath();
    setText(QStringLiteral("%1\n%2 バイト").arg(fi.fileName()).arg(fi.size()));
    return true;
}
