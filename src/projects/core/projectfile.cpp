// The ".zpr" file: five lines per node in tree order (caption, kind, selected icon, path,
// item number), each prefixed by one TAB per level, CR LF after every line, UTF-8.
#include "documents/core/atomicwrite.h"
#include "documents/core/encoding.h"
#include "projects/core/projectmodel.h"
#include "projects/core/projectmodel_p.h"
#include "projects/core/projectrules.h"

#include <QDir>
#include <QFile>

#include <array>
#include <limits>

namespace Zun {

namespace Internal {

namespace {

constexpr int LinesPerNode = 5;

struct Line {
    QByteArrayView text; // without its leading TABs
    int tabs = 0;
};

Line stripTabs(QByteArrayView raw)
{
    Line l;
    while (l.tabs < raw.size() && raw[l.tabs] == '\t')
        ++l.tabs;
    l.text = raw.sliced(l.tabs);
    return l;
}

// CR LF, a lone CR and a lone LF each end a line; a last line without a break counts.
std::vector<QByteArrayView> splitLines(const QByteArray& bytes)
{
    std::vector<QByteArrayView> lines;
    const char* s = bytes.constData();
    const qsizetype n = bytes.size();
    qsizetype pos = QByteArrayView(bytes).startsWith("\xEF\xBB\xBF") ? 3 : 0;
    lines.reserve(size_t(n / 16));
    while (pos < n) {
        qsizetype e = pos;
        while (e < n && s[e] != '\r' && s[e] != '\n')
            ++e;
        lines.emplace_back(s + pos, e - pos);
        if (e < n && s[e] == '\r' && e + 1 < n && s[e + 1] == '\n')
            ++e;
        pos = e + 1;
    }
    return lines;
}

bool parseNumber(QByteArrayView t, qint32* value)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
        negative = t[i++] == '-';
    if (i == t.size())
        return false;
    qint64 v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9')
            return false;
        v = v * 10 + (t[i] - '0');
        if (v > qint64(std::numeric_limits<qint32>::max()) + 1)
            return false;
    }
    v = negative ? -v : v;
    if (v > std::numeric_limits<qint32>::max())
        return false;
    *value = qint32(v);
    return true;
}

// Each caption and path is guessed on its own, so a file written in the system code
// page (Shift_JIS on a Japanese system) loads as well as one in UTF-8.
QString decodeField(QByteArrayView t, const QString& locale)
{
    bool ascii = true;
    for (const char c : t)
        if (uchar(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return QString::fromLatin1(t);
    const DecodeResult r = decodeFileBytes(t.toByteArray(), locale);
    return QString::fromUtf8(r.text);
}

QString shown(QByteArrayView t)
{
    // Enough of the value to recognise it; not decoded, since it is not a number anyway.
    return QString::fromUtf8(t.first(std::min<qsizetype>(t.size(), 40)));
}

} // namespace

ParsedProject parseProjectBytes(const QByteArray& bytes, const QString& locale)
{
    ParsedProject out;
    const auto fail = [&out](int line, const QString& text) {
        out.top.reset();
        out.nodeCount = 0;
        out.errorLine = line;
        out.error = text;
        return std::move(out);
    };

    const std::vector<QByteArrayView> lines = splitLines(bytes);
    const int count = int(lines.size());
    out.top = ProjectBuilder::makeHolder();
    ProjectNode* holder = out.top.get();

    // parentFor[L]: the node that receives nodes of level L. A jump of several levels
    // hangs the node one level below the previous one, and the levels jumped over lead
    // to that same parent, so that its siblings at the jumped level join it.
    std::array<ProjectNode*, MaxProjectLevel + 1> parentFor{};
    ProjectNode* previous = nullptr;
    int previousLevel = 0;
    std::vector<int> topKindLines;

    int i = 0;
    while (i < count - 1) {
        if (i + LinesPerNode > count)
            return fail(i + 1, QStringLiteral("%1 行目からの項目が %2 行目で途切れています"
                                              " (1 項目は 5 行です)。")
                                   .arg(i + 1)
                                   .arg(count));
        std::array<Line, LinesPerNode> l;
        for (int k = 0; k < LinesPerNode; ++k)
            l[size_t(k)] = stripTabs(lines[size_t(i + k)]);
        const int level = l[4].tabs;

        static constexpr std::array<const char*, 3> NumberNames{"種類", "アイコン", "アイテム番号"};
        static constexpr std::array<int, 3> NumberLines{1, 2, 4};
        std::array<qint32, 3> numbers{};
        for (size_t k = 0; k < 3; ++k) {
            const Line& nl = l[size_t(NumberLines[k])];
            if (!parseNumber(nl.text, &numbers[k]))
                return fail(i + NumberLines[k] + 1,
                            QStringLiteral("%1の値「%2」が数値ではありません。")
                                .arg(QString::fromUtf8(NumberNames[k]), shown(nl.text)));
        }
        const qint32 kind = numbers[0];
        if (kind < 0 || kind > 2)
            return fail(i + 2, QStringLiteral("不明な種類「%1」です (0 フォルダ, 1 ファイル,"
                                              " 2 ごみ箱)。")
                                   .arg(kind));
        if (level > MaxProjectLevel)
            return fail(i + 5, QStringLiteral("階層が深すぎます (%1 段目。%2 段目までです)。")
                                   .arg(level + 1)
                                   .arg(MaxProjectLevel + 1));
        if (!previous && level != 0)
            return fail(i + 5, QStringLiteral("最初の項目が最上位にありません。"));

        ProjectNode* parent = holder;
        if (level > 0) {
            if (level > previousLevel) {
                for (int k = previousLevel + 1; k <= level; ++k)
                    parentFor[size_t(k)] = previous;
            }
            parent = parentFor[size_t(level)];
        }
        ProjectNode* node = ProjectBuilder::append(
            parent, ProjectBuilder::makeNode(decodeField(l[0].text, locale), kind, numbers[1],
                                             numbers[2], decodeField(l[3].text, locale)));
        if (level == 0) {
            parentFor[1] = node;
            topKindLines.push_back(i + 2);
        }
        ++out.nodeCount;
        out.lastItemNo = numbers[2];
        previous = node;
        previousLevel = level;
        i += LinesPerNode;
    }
    // One line left over is not a node; only an empty one is harmless.
    if (i < count && !stripTabs(lines[size_t(i)]).text.isEmpty())
        return fail(i + 1, QStringLiteral("%1 行目からの項目が %2 行目で途切れています"
                                          " (1 項目は 5 行です)。")
                               .arg(i + 1)
                               .arg(count));

    if (holder->childCount() == 0)
        return fail(1, QStringLiteral("項目がありません。"));
    if (holder->child(0)->kind() != qint32(NodeKind::Folder))
        return fail(topKindLines[0],
                    QStringLiteral("最初の項目 (プロジェクト) の種類が 0 ではありません。"));
    if (holder->childCount() < 2)
        return fail(std::max(count, 1), QStringLiteral("ごみ箱の項目がありません。"));
    if (holder->child(1)->kind() != qint32(NodeKind::Trash))
        return fail(topKindLines[1],
                    QStringLiteral("2 番目の最上位の項目 (ごみ箱) の種類が 2 ではありません。"));
    return out;
}

QByteArray projectBytes(const ProjectNode* holder)
{
    QByteArray out;
    out.reserve(ProjectBuilder::size(holder) * 64);
    const auto put = [&out](int level, QByteArrayView text) {
        for (int t = 0; t < level; ++t)
            out += '\t';
        out += text;
        out += "\r\n";
    };
    const std::function<void(const ProjectNode*, int)> write = [&](const ProjectNode* n,
                                                                   int level) {
        put(level, n->caption().toUtf8());
        put(level, QByteArray::number(n->kind()));
        put(level, QByteArray::number(n->selectedImageIndex()));
        put(level, n->path().toUtf8());
        put(level, QByteArray::number(n->itemNo()));
        for (int c = 0; c < n->childCount(); ++c)
            write(n->child(c), level + 1);
    };
    for (int c = 0; c < holder->childCount(); ++c)
        write(holder->child(c), 0);
    return out;
}

} // namespace Internal

using namespace Internal;

ProjectModel::LoadResult ProjectModel::load(const QString& fileName, const QString& locale)
{
    LoadResult r;
    auto model = std::make_unique<ProjectModel>();
    r.result = model->loadFromFile(fileName, locale);
    if (r.result.ok)
        r.model = std::move(model);
    return r;
}

ProjectResult ProjectModel::loadFromFile(const QString& fileName, const QString& locale)
{
    ProjectResult r;
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        r.ok = false;
        r.message = QStringLiteral("プロジェクトファイルを開けません。\n%1 (%2)")
                        .arg(QDir::toNativeSeparators(fileName), f.errorString());
        return r;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        r.ok = false;
        r.message = QStringLiteral("プロジェクトファイルを読み込めません。\n%1 (%2)")
                        .arg(QDir::toNativeSeparators(fileName), f.errorString());
        return r;
    }
    ParsedProject parsed = parseProjectBytes(bytes, locale.isEmpty() ? processLocale() : locale);
    if (parsed.errorLine > 0) {
        r.ok = false;
        r.line = parsed.errorLine;
        r.message =
            QStringLiteral("プロジェクトファイルが壊れているため開けません。\n%1\n%2 行目 : %3")
                .arg(QDir::toNativeSeparators(fileName))
                .arg(parsed.errorLine)
                .arg(parsed.error);
        return r;
    }
    takeForest(std::move(parsed.top), parsed.nodeCount);
    m_projectFileName = fileName;
    m_projectName = projectNameFor(fileName);
    setBookmarkFileName(fileName);
    m_itemCounter = parsed.lastItemNo;
    m_projectSaved = false; // so that the signal below is sent
    setProjectSaved(true);
    return r;
}

QByteArray ProjectModel::toBytes() const
{
    return projectBytes(m_top.get());
}

ProjectResult ProjectModel::saveToFile(const QString& fileName)
{
    ProjectResult r;
    const WriteResult w = writeFileAtomically(fileName, toBytes());
    if (!w.ok) {
        r.ok = false;
        // The write names the file or the folder that failed; the project's own path
        // comes first, so that the user knows which project was not saved.
        r.message = QStringLiteral("プロジェクトを保存できませんでした。\n%1\n%2")
                        .arg(QDir::toNativeSeparators(fileName), w.message);
        return r;
    }
    m_projectFileName = fileName;
    setProjectSaved(true);
    return r;
}

ProjectResult ProjectModel::saveAs(const QString& fileName)
{
    // The caption is part of the file, so the new name is taken before writing and
    // given back when the write fails.
    const QString oldName = m_projectName;
    const QString oldCaption = root()->caption();
    adoptProjectFileName(fileName);
    ProjectResult r = saveToFile(fileName);
    if (!r.ok) {
        m_projectName = oldName;
        setRootCaption(oldCaption);
    }
    return r;
}

} // namespace Zun
