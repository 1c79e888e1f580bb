#include "tools/core/aboutinfo.h"

#include "versioninfo.h"

namespace Zun {

QList<std::pair<QString, QString>> versionValues()
{
    const QString version = QStringLiteral(ZUN_VERSION_STRING);
    // The loop below drops entries with an empty value, so only the filled keys are returned, in
    // this order.
    const std::pair<const char*, QString> all[] = {
        {"CompanyName", QString()},
        {"FileDescription", QStringLiteral("ZunforoEE テキストエディター")},
        {"FileVersion", version},
        {"InternalName", QStringLiteral("zunforo")},
        {"LegalCopyright", QStringLiteral("Copyright (C) ZunforoEE developers")},
        {"LegalTrademarks", QString()},
        {"OriginalFilename", QStringLiteral("zunforo")},
        {"ProductName", QStringLiteral("ZunforoEE")},
        {"ProductVersion", version},
        {"Comments", QString()},
        {"SpecialBuild", QString()},
        {"PrivateBuild", QString()},
        {"Sample-Number", QString()},
    };
    QList<std::pair<QString, QString>> out;
    for (const auto& [key, value] : all)
        if (!value.isEmpty())
            out.append({QString::fromLatin1(key), value});
    return out;
}

QString breakAfterTenth(const QString& value)
{
    if (value.size() <= 10)
        return value;
    // For example, a 14-character value becomes its first 10 characters, a line break, then the
    // last 4.
    return value.left(10) + QLatin1Char('\n') + value.mid(10);
}

AboutTexts aboutTexts(const QList<std::pair<QString, QString>>& values)
{
    AboutTexts t;
    for (const auto& [key, value] : values) {
        // The key is matched on its padded form, as the box has always done, so
        // "ProductVersion" never takes the version line.
        const QString label = QStringLiteral("%1 : ").arg(key, -16);
        if (label.contains(QLatin1String("FileVersion")))
            t.versionLine = QStringLiteral("ZunforoEE ") + value;
        if (label.contains(QLatin1String("LegalCopyright")))
            t.copyright = breakAfterTenth(value);
        // Assigned once per entry, so an empty list leaves supportUrl empty along with the other
        // two texts.
        t.supportUrl = QStringLiteral(ZUN_SUPPORT_URL);
    }
    return t;
}

} // namespace Zun
