#pragma once
// The version values shown in the about box. Linux executables carry no version
// resource: the values are compiled in from the project version CMake generates.
#include <QList>
#include <QString>
#include <utility>

namespace Zun {

// Key and value, in the order the about box reads them; keys without a value are left out.
QList<std::pair<QString, QString>> versionValues();

struct AboutTexts {
    QString versionLine; // "ZunforoEE " + FileVersion
    QString copyright;   // LegalCopyright, broken after its tenth character when longer
    QString supportUrl;
};
AboutTexts aboutTexts(const QList<std::pair<QString, QString>>& values);

// A line break before the eleventh character; values of ten characters or fewer stay whole.
QString breakAfterTenth(const QString& value);

} // namespace Zun
