#include "config/core/settings.h"

#include "config/core/cfgstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace Zun {

namespace {

class Reader {
public:
    Reader(const QStringList& cfg, QList<CfgDamage>* damage) : m_cfg(cfg), m_damage(damage) {}

    // A key missing from the file takes its default, not the store's false/10/0: a file
    // cut short must not open a 10 × 10 window or turn tabs off.
    bool b(const char* section, const char* key, bool defaultValue) const
    {
        if (CfgStore::findKey(m_cfg, QLatin1String(section), QLatin1String(key)) < 0)
            return defaultValue;
        return CfgStore::getB(m_cfg, QLatin1String(section), QLatin1String(key));
    }
    QString s(const char* section, const char* key) const
    {
        return CfgStore::getS(m_cfg, QLatin1String(section), QLatin1String(key));
    }
    int i(const char* section, const char* key, int defaultValue) const
    {
        return check(CfgStore::getI(m_cfg, QLatin1String(section), QLatin1String(key)), section,
                     key, defaultValue);
    }
    int c(const char* section, const char* key, int defaultValue) const
    {
        return check(CfgStore::getC(m_cfg, QLatin1String(section), QLatin1String(key)), section,
                     key, defaultValue);
    }
    QStringList list(const char* section) const
    {
        QStringList out;
        for (int n = 0; n < 10; ++n) {
            const QString v = CfgStore::getS(m_cfg, QLatin1String(section),
                                             QStringLiteral("file%1=").arg(n));
            if (v.size() < 3)
                break;
            out << v;
        }
        return out;
    }

private:
    int check(const CfgInt& v, const char* section, const char* key, int defaultValue) const
    {
        if (v.status == CfgIntStatus::NotFound)
            return defaultValue;
        if (v.status == CfgIntStatus::Ok)
            return v.value;
        if (m_damage)
            m_damage->append({QLatin1String(section), QLatin1String(key), v.text});
        return defaultValue;
    }
    const QStringList& m_cfg;
    QList<CfgDamage>* m_damage;
};

QStringList fileLines(int count)
{
    QStringList out;
    for (int n = 0; n < count; ++n)
        out << QStringLiteral("file%1=;").arg(n);
    return out;
}

} // namespace

int Settings::rightMarginColumn() const
{
    switch (rightMarginIndex) {
    case 0: return 60;
    case 2: return 120;
    default: return 80;
    }
}

QStringList defaultMainConfigLines()
{
    const QString font = QStringLiteral("name=") + defaultFontName() + QLatin1Char(';');
    const QList<QStringList> groups = {
        {"[boot]", "duplicate=0;"},
        {"[lastpage]", "index=0;"},
        {"[edit font]", font, "size=9;"},
        {"[search font]", font, "size=11;"},
        {"[clipboard font]", font, "size=11;"},
        {"[project font]", font, "size=9;"},
        {"[cursol trace]", "num=0;"},
        {"[want tab]", "use=1;"},
        {"[use tab]", "use=1;"},
        {"[tab width]", "width=2;"},
        {"[special char]", "cr=0;", "tab=1;", "hspace=0;"},
        {"[indent type]", "auto=1;", "smart=0;"},
        {"[caret]", "eol=1;", "home=1;", "end=1;"},
        {"[tab layout]", "edit=0;", "output=1;", "project=0;"},
        {"[window layout]", "output=1;", "project=1;"},
        {"[ruler]", "use=0;"},
        {"[rightmergine]", "num=1;"},
        {"[wordcand]", "sel=0;"},
        {"[applyweek]", "use=1;", "lang=0;"},
        {"[form dim]", "height=600;", "width=800;", "top=0;", "left=0;"},
        {"[edit dim]", "width=800;"},
        {"[project dim]", "width=100;", "show=0;"},
        {"[output dim]", "height=100;", "show=0;"},
        {"[wincolor]", "project=1;", "prj_backgrnd=0;", "prj_text_gen=16777215;",
         "prj_tree_line=16777215;", "output=1;", "out_backgrnd=0;", "out_text_gen=16777215;",
         "bookmark=0;"},
        {"[extensionfile]", "..\\ext\\c.zkw;", "..\\ext\\pascal.zkw;", "..\\ext\\java.zkw;",
         "..\\ext\\vb.zkw;", "..\\ext\\html.zkw;", "..\\ext\\sql.zkw;", "..\\ext\\php.zkw;"},
        QStringList{"[file history]"} + fileLines(10),
        QStringList{"[project history]"} + fileLines(10),
        QStringList{"[lastfile]", "open=0;"} + fileLines(10),
        QStringList{"[lastproject]", "open=0;"} + fileLines(10),
    };
    QStringList out;
    for (int g = 0; g < groups.size(); ++g) {
        if (g > 0)
            out << QString();
        out << groups[g];
    }
    return out;
}

QStringList defaultUserTextLines()
{
    QStringList out{QStringLiteral("[sentence]")};
    for (int n = 0; n < 10; ++n)
        out << QStringLiteral("%1=;").arg(n);
    return out;
}

Settings loadSettings(const QStringList& cfg, QList<CfgDamage>* damage)
{
    const Reader r(cfg, damage);
    Settings st;
    st.duplicateAllowed = r.b("boot", "duplicate=", false);
    st.reopenFiles = r.b("lastfile", "open=", false);
    st.lastFiles = r.list("lastfile");
    st.reopenProject = r.b("lastproject", "open=", false);
    st.lastProjects = r.list("lastproject");
    st.lastPageIndex = qMax(0, r.i("lastpage", "index=", 0));
    st.editFontName = r.s("edit font", "name=");
    st.editFontSize = r.i("edit font", "size=", 9);
    st.searchFontName = r.s("search font", "name=");
    st.searchFontSize = r.i("search font", "size=", 11);
    st.clipFontName = r.s("clipboard font", "name=");
    st.clipFontSize = r.i("clipboard font", "size=", 11);
    st.projectFontName = r.s("project font", "name=");
    st.projectFontSize = r.i("project font", "size=", 9);
    st.cursorTraceMax = r.i("cursol trace", "num=", 0);
    st.useTab = r.b("use tab", "use=", true);
    st.tabWidth = r.i("tab width", "width=", 2);
    st.showLineEnd = r.b("special char", "cr=", false);
    st.showTab = r.b("special char", "tab=", true);
    st.showSpace = r.b("special char", "hspace=", false);
    st.autoIndent = r.b("indent type", "auto=", true);
    st.smartTab = r.b("indent type", "smart=", false);
    st.caretPastEol = r.b("caret", "eol=", true);
    st.smartHome = r.b("caret", "home=", true);
    st.smartEnd = r.b("caret", "end=", true);
    st.editTabPos = r.i("tab layout", "edit=", 0);
    st.outputTabPos = r.i("tab layout", "output=", 1);
    st.projectTabPos = r.i("tab layout", "project=", 0);
    st.outputLayout = r.i("window layout", "output=", 1);
    st.projectLayout = r.i("window layout", "project=", 1);
    st.rulerVisible = r.b("ruler", "use=", false);
    st.rightMarginIndex = r.i("rightmergine", "num=", 1);
    if (st.rightMarginIndex < 0 || st.rightMarginIndex > 2)
        st.rightMarginIndex = 1;
    st.wordCandSource = r.i("wordcand", "sel=", 0);
    st.weekdayMode = r.i("applyweek", "use=", 1);
    st.weekdayLang = r.i("applyweek", "lang=", 0);
    st.formHeight = r.i("form dim", "height=", 600);
    st.formWidth = r.i("form dim", "width=", 800);
    st.formTop = r.i("form dim", "top=", 0);
    st.formLeft = r.i("form dim", "left=", 0);
    st.editPaneWidth = r.i("edit dim", "width=", 800);
    st.projectPaneWidth = r.i("project dim", "width=", 100);
    st.projectPaneShown = r.b("project dim", "show=", false);
    st.outputPaneHeight = r.i("output dim", "height=", 100);
    st.outputPaneShown = false;
    st.prjColorsOwn = r.b("wincolor", "project=", true);
    st.prjBackColor = r.c("wincolor", "prj_backgrnd=", 0);
    st.prjTextColor = r.c("wincolor", "prj_text_gen=", 16777215);
    st.prjLineColor = r.c("wincolor", "prj_tree_line=", 16777215);
    st.outColorsOwn = r.b("wincolor", "output=", true);
    st.outBackColor = r.c("wincolor", "out_backgrnd=", 0);
    st.outTextColor = r.c("wincolor", "out_text_gen=", 16777215);
    st.bookmarkImageSet = r.i("wincolor", "bookmark=", 0);
    st.fileHistory = r.list("file history");
    st.projectHistory = r.list("project history");
    return st;
}

bool duplicateAllowedFromLines(const QStringList& lines)
{
    bool allowed = false;
    for (const QString& line : lines)
        if (line.contains(QLatin1String("duplicate=")))
            allowed = line.size() > 10 && line[10] == QLatin1Char('1');
    return allowed;
}

bool readDuplicateAllowed(const QString& programDir)
{
    QFile f(programDir + QStringLiteral("/../cfg/") + QLatin1String(kMainCfgFile));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return duplicateAllowedFromLines(cfgLinesFromBytes(f.readAll()));
}

QString resolveCfgPath(const QString& base, const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(QDir(base).absoluteFilePath(p));
}

QStringList loadExtFileList(QStringList& cfg, const QString& programDir)
{
    const QString section = QStringLiteral("extensionfile");
    QStringList out;
    int offset = 1;
    for (;;) {
        const QString value = CfgStore::getP(cfg, section, offset);
        if (value.isEmpty())
            break;
        const QString path = resolveCfgPath(programDir, value);
        if (value.endsWith(QLatin1Char('/')) || value.endsWith(QLatin1Char('\\')) ||
            QFileInfo(path).fileName().isEmpty())
            break;
        if (QFileInfo(path).isFile()) {
            out << path;
            ++offset;
        } else {
            CfgStore::deleteValue(cfg, section, offset);
        }
    }
    return out;
}

QStringList loadUserTexts(const QStringList& userTextLines)
{
    const QString text = userTextLines.join(QStringLiteral("\r\n"));
    QStringList out;
    for (int n = 0; n < 10; ++n)
        out << CfgStore::getLS(text, QString::number(n));
    return out;
}

void writeRunState(QStringList& cfg, const RunState& st)
{
    CfgStore::setI(cfg, QStringLiteral("form dim"), QStringLiteral("height="), st.height);
    CfgStore::setI(cfg, QStringLiteral("form dim"), QStringLiteral("width="), st.width);
    CfgStore::setI(cfg, QStringLiteral("form dim"), QStringLiteral("top="), st.top);
    CfgStore::setI(cfg, QStringLiteral("form dim"), QStringLiteral("left="), st.left);
    CfgStore::setI(cfg, QStringLiteral("edit dim"), QStringLiteral("width="), st.editPaneWidth);
    CfgStore::setI(cfg, QStringLiteral("project dim"), QStringLiteral("width="),
                   st.projectPaneWidth);
    CfgStore::setB(cfg, QStringLiteral("project dim"), QStringLiteral("show="),
                   st.projectPaneShown);
    CfgStore::setI(cfg, QStringLiteral("output dim"), QStringLiteral("height="),
                   st.outputPaneHeight);
    CfgStore::setB(cfg, QStringLiteral("output dim"), QStringLiteral("show="),
                   st.outputPaneShown);
    for (int n = 0; n < st.fileHistory.size(); ++n)
        CfgStore::setS(cfg, QStringLiteral("file history"), QStringLiteral("file%1=").arg(n),
                       st.fileHistory[n]);
    for (int n = 0; n < st.projectHistory.size(); ++n)
        CfgStore::setS(cfg, QStringLiteral("project history"),
                       QStringLiteral("file%1=").arg(n), st.projectHistory[n]);
    CfgStore::setI(cfg, QStringLiteral("lastpage"), QStringLiteral("index="), st.lastPageIndex);
    for (int n = 0; n < 10; ++n) {
        const QString key = QStringLiteral("file%1=").arg(n);
        if (n >= st.pages.size() || !st.pages[n].exists) {
            CfgStore::setS(cfg, QStringLiteral("lastfile"), key, QString());
            continue;
        }
        const PageEntry& p = st.pages[n];
        if (p.fileName.isEmpty())
            continue;
        CfgStore::setS(cfg, QStringLiteral("lastfile"), key,
                       formatFileSpec(p.fileName, p.a, p.b, p.c));
    }
    for (int n = 0; n < 10; ++n)
        CfgStore::setS(cfg, QStringLiteral("lastproject"), QStringLiteral("file%1=").arg(n),
                       QString());
    if (st.projectPaneShown)
        for (int n = 0; n < qMin<qsizetype>(10, st.projectFiles.size()); ++n)
            CfgStore::setS(cfg, QStringLiteral("lastproject"), QStringLiteral("file%1=").arg(n),
                           st.projectFiles[n]);
}

FileSpec parseFileSpec(const QString& text)
{
    FileSpec parsed;
    // A well-formed position at the very end wins, so that a "[" earlier in the path
    // (a folder named "[old]") does not cut the name.
    static const QRegularExpression tail(QStringLiteral("\\[(-?\\d+),(-?\\d+),(-?\\d+)\\]$"));
    const QRegularExpressionMatch m = tail.match(text);
    if (m.hasMatch() && m.capturedStart() > 0) {
        int a = 1, b = 1, c = 1;
        if (parseCfgInt(m.captured(1), &a) && parseCfgInt(m.captured(2), &b) &&
            parseCfgInt(m.captured(3), &c)) {
            parsed.fileName = text.left(m.capturedStart());
            parsed.first = a;
            parsed.line = b;
            parsed.top = c;
            parsed.hasPosition = true;
            return parsed;
        }
    }
    const qsizetype open = text.left(qMax<qsizetype>(0, text.size() - 1)).indexOf(QLatin1Char('['));
    if (open < 0) {
        parsed.fileName = text;
        return parsed;
    }
    // Damaged bracket part: the name before it, the caret at line 1.
    parsed.fileName = text.left(open);
    return parsed;
}

QString formatFileSpec(const QString& fileName, int a, int b, int c)
{
    return QStringLiteral("%1[%2,%3,%4]").arg(fileName).arg(a).arg(b).arg(c);
}

} // namespace Zun
