/*
 * Picks the extension group and scanner settings for a file from its name. chooseHighlight takes
 * the first group whose pattern string contains the file's lower-case extension, and copies that
 * group's colour set, patterns and keyword lists onto the previous scanner configuration. A
 * language code comes from kLanguages only when one of the group's patterns names the extension
 * exactly; applyLanguage then sets the comment styles and string delimiter for that code.
 * highlightGroupsFrom keeps the order of the loaded groups, so choice.group indexes the converted
 * list.
 */
#include "editor/core/highlightgroup.h"

#include "editor/core/wordtable_p.h"

namespace Zun {

namespace {

// Extension with its dot from the last path component ("" when there is none), lower case.
QString fileExtension(QStringView fileName)
{
    // Walks back from the end and stops at a path separator or drive colon: "Foo.CPP" gives
    // ".cpp", while "a.b/c" meets "/" before any dot and gives "".
    for (qsizetype i = fileName.size() - 1; i >= 0; --i) {
        const QChar c = fileName[i];
        if (c == u'.')
            return Internal::asciiLower(fileName.mid(i).toString());
        if (c == u'/' || c == u'\\' || c == u':')
            break;
    }
    return {};
}

struct LanguageEntry {
    const char16_t* extension;
    int code;
};

constexpr LanguageEntry kLanguages[] = {
    {u"pas", 0}, {u"pp", 0},  {u"inc", 0}, {u"c", 1},    {u"cs", 1},   {u"cpp", 1}, {u"h", 1},
    {u"vb", 2},  {u"bas", 2}, {u"cls", 2}, {u"java", 3}, {u"py", 5},   {u"htm", 6}, {u"html", 6},
    {u"xml", 7}, {u"s", 8},   {u"asm", 8}, {u"sql", 9},  {u"css", 10},
};

// Linear search over kLanguages: "cpp" gives 1, and an unlisted extension such as "txt" gives -1.
int languageOfExtension(const QString& lowerExtension)
{
    for (const LanguageEntry& e : kLanguages)
        if (lowerExtension == QStringView(e.extension))
            return e.code;
    return -1;
}

// The first pattern naming exactly this extension decides; a group matched only through the
// substring test gets -1.
int languageOfGroup(const QString& patterns, const QString& extension)
{
    // Strips the leading dot. Each pattern loses every "*" and ".", so ".cpp" matches "*.cpp" as
    // "cpp" == "cpp".
    const QString bare = extension.mid(1);
    for (const QString& pattern : patterns.split(u' ')) {
        QString name = pattern;
        name.remove(u'*').remove(u'.');
        if (Internal::asciiLower(name) == bare)
            return languageOfExtension(bare);
    }
    return -1;
}

QStringList splitWords(const QString& text)
{
    return Internal::normalizedWords(text.split(u' '));
}

void applyLanguage(int code, ScannerConfig& config)
{
    using S = CommentStyle;
    const auto set = [&config](CommentStyles styles, StringDelim delim) {
        config.comments = styles;
        config.stringDelim = delim;
    };
    // Several codes share one setting: 1, 3 and 10 all get C comments with double quotes. Any
    // other code, -1 included, falls to default.
    switch (code) {
    case 0:
        set(S::Ansi | S::Pas, StringDelim::SingleQuote);
        break;
    case 1:
    case 3:
    case 10:
        set(S::C, StringDelim::DoubleQuote);
        break;
    case 2:
        set(S::Bas | S::VB, StringDelim::DoubleQuote);
        break;
    case 5:
        set(S::Ansi | S::C | S::Sql, StringDelim::SingleQuote);
        break;
    case 6:
    case 7:
        set(S::Html, StringDelim::DoubleQuote);
        break;
    case 8:
        set(S::Asm, StringDelim::DoubleQuote);
        break;
    case 9:
        set(S::Sql, StringDelim::SingleQuote);
        break;
    default:
        // Block comments could leave a range state open that this file cannot close; the
        // line-comment styles and the delimiter stay as they were.
        config.comments &= ~CommentStyles(S::Ansi | S::Pas | S::C);
        break;
    }
}

} // namespace

QList<HighlightGroup> highlightGroupsFrom(const QList<ExtGroup>& groups)
{
    QList<HighlightGroup> out;
    out.reserve(groups.size());
    for (const ExtGroup& g : groups)
        out.append({g.name, g.sysKeywords, g.userKeywords, g.fileExts, g.colorSel});
    return out;
}

HighlightChoice chooseHighlight(const QList<HighlightGroup>& groups, QStringView fileName,
                                const ScannerConfig& previous)
{
    HighlightChoice choice;
    choice.config = previous;
    // Cleared so a file without a matching group has no system or user keywords; the constants
    // list (the word at the caret) is kept from previous.
    choice.config.keyWords.clear();
    choice.config.objects.clear();

    // A substring test: ".h" is taken by a group listing "*.html" if that group comes first.
    const QString extension = fileExtension(fileName);
    // A name without an extension matches no group, so group and language stay -1.
    if (!extension.isEmpty()) {
        for (qsizetype i = 0; i < groups.size(); ++i) {
            if (groups[i].fileExts.contains(extension)) {
                choice.group = static_cast<int>(i);
                break;
            }
        }
    }
    if (choice.group >= 0) {
        const HighlightGroup& g = groups[choice.group];
        choice.colorSet = g.colorSel;
        choice.language = languageOfGroup(g.fileExts, extension);
        choice.filter = g.fileExts;
        choice.config.keyWords = splitWords(g.sysKeywords);
        choice.config.objects = splitWords(g.userKeywords);
    }
    // Runs even without a group: language -1 takes the default branch, which drops the
    // block-comment styles.
    applyLanguage(choice.language, choice.config);
    return choice;
}

} // namespace Zun
