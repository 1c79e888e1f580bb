#pragma once
// Qt's own texts (standard buttons, file dialogs, context menus of text fields).
#include <QLocale>
#include <QString>

namespace Zun {

// Installs Qt's translation for the locale's language when Qt ships one, and Japanese
// otherwise: the program's own texts are Japanese, so a locale without a translation
// (English and C included, Qt's texts being English) gets Japanese buttons rather than
// English ones. Replaces what an earlier call installed. Call it before the first widget
// is created: widgets take their texts when they are built. Returns the name of the
// translation installed ("ja", "de", "zh_CN"), empty when none was found.
QString installQtTranslations(const QLocale& locale = QLocale::system());
void removeQtTranslations();

} // namespace Zun
