/*
 * Loads Qt's own qtbase translation from Qt's translations directory and keeps at most one of them
 * installed through a single guarded pointer. installQtTranslations removes the previous one,
 * tries the locale's languages, then falls back to Japanese; removeQtTranslations undoes it.
 */
#include "app/ui/zunTranslations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>
#include <memory>

namespace Zun {

namespace {

QPointer<QTranslator>& installed()
{
    // QPointer turns null when the translator is deleted, also by its parent application object,
    // so a later removal never touches a freed translator.
    static QPointer<QTranslator> translator; // GUI thread only
    return translator;
}

bool wantsOwnLanguage(const QLocale& locale)
{
    return locale.language() != QLocale::C && locale.language() != QLocale::English;
}

// "de" of ".../qtbase_de.qm".
QString translationName(const QTranslator& translator)
{
    // section from field 1 to the end keeps a region part: "qtbase_zh_CN" gives "zh_CN".
    return QFileInfo(translator.filePath()).completeBaseName().section(QLatin1Char('_'), 1);
}

} // namespace

void removeQtTranslations()
{
    if (QTranslator* old = installed()) {
        QCoreApplication::removeTranslator(old);
        delete old;
    }
}

QString installQtTranslations(const QLocale& locale)
{
    removeQtTranslations();
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
    // The locale's list of languages can end in English (LANGUAGE=de:en), and Qt ships
    // an English file: only a non-English match counts.
    bool loaded = wantsOwnLanguage(locale) &&
                  translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), dir) &&
                  wantsOwnLanguage(QLocale(translationName(*translator)));
    if (!loaded) {
        translator = std::make_unique<QTranslator>(QCoreApplication::instance());
        // Loaded by file name, without locale lookup, so Japanese is found whatever the system's
        // languages are.
        loaded = translator->load(QStringLiteral("qtbase_ja"), dir);
    }
    if (!loaded)
        return QString();
    const QString name = translationName(*translator);
    QCoreApplication::installTranslator(translator.get());
    installed() = translator.release();
    return name;
}

} // namespace Zun
