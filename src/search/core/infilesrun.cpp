#include "search/core/infilesrun.h"

#include "documents/core/atomicwrite.h"
#include "documents/core/encoding.h"
#include "platform/fileattributes.h"
#include "platform/systemerror.h"
#include "projects/core/projectmodel.h"
#include "projects/core/projectrules.h"
#include "search/core/resultline.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <QThread>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>

namespace Zun {

namespace {

// Batches of pane lines: often enough that the pane moves along, seldom enough that
// 100 000 hits do not mean 100 000 repaints.
constexpr int kBatchLines = 2000;
constexpr qint64 kBatchMs = 100;

bool isBinaryExtension(QStringView name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return false;
    const QStringView ext = name.mid(dot);
    return ext.contains(QLatin1String(".exe"), Qt::CaseInsensitive) ||
           ext.startsWith(QLatin1String(".o"), Qt::CaseInsensitive);
}

QString fileNameOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

// UTF-16 files (with or without a mark) hold their ASCII with NUL bytes between: the
// byte test is no test there.
bool asciiCompatible(QByteArrayView bytes)
{
    if (bytes.size() >= 2 && ((uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE) ||
                              (uchar(bytes[0]) == 0xFE && uchar(bytes[1]) == 0xFF)))
        return false;
    // An empty file's view has no data pointer, which memchr must not be given.
    return bytes.isEmpty() ||
           std::memchr(bytes.data(), 0, size_t(qMin<qsizetype>(bytes.size(), 4096))) == nullptr;
}

bool containsBytes(QByteArrayView haystack, QByteArrayView needle)
{
    return ::memmem(haystack.data(), size_t(haystack.size()), needle.data(),
                    size_t(needle.size())) != nullptr;
}

// ASCII letters folded, block by block, so that a large file is never copied whole.
bool containsFolded(QByteArrayView haystack, QByteArrayView lowerNeedle)
{
    constexpr qsizetype block = 1 << 20;
    QByteArray buffer;
    for (qsizetype at = 0; at < haystack.size(); at += block) {
        const qsizetype length = qMin(haystack.size() - at, block + lowerNeedle.size() - 1);
        buffer.resize(length);
        const char* src = haystack.data() + at;
        char* dst = buffer.data();
        for (qsizetype i = 0; i < length; ++i) {
            const char c = src[i];
            dst[i] = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
        }
        if (containsBytes(buffer, lowerNeedle))
            return true;
        if (at + length >= haystack.size())
            break;
    }
    return false;
}

struct ReadResult {
    bool ok = false;
    QByteArray bytes;
    QString reason;
};

ReadResult readWhole(const QString& path)
{
    ReadResult r;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        r.reason = file.errorString();
        return r;
    }
    r.bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        r.reason = file.errorString();
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace

QStringList projectRunPaths(const ProjectNode& start)
{
    QStringList paths;
    const std::function<void(const ProjectNode&)> walk = [&](const ProjectNode& node) {
        for (int i = 0; i < node.childCount(); ++i) {
            const ProjectNode& child = *node.child(i);
            if (child.hasChildren())
                walk(child);
            if (!child.path().isEmpty())
                paths << localPathOf(child.path());
        }
    };
    walk(start);
    return paths;
}

FileNameFilter::FileNameFilter(const QString& filter)
{
    static const QRegularExpression separators(QStringLiteral("[\\s;,]+"));
    for (const QString& token : filter.split(separators, Qt::SkipEmptyParts)) {
        if (token == QLatin1String("*.*") || token == QLatin1String("*")) {
            m_all = true;
            continue;
        }
        // A token without wildcards names an extension or the end of a name (".pas").
        const QString pattern =
            token.contains(u'*') || token.contains(u'?') ? token : QLatin1Char('*') + token;
        m_patterns << QRegularExpression(
            QRegularExpression::wildcardToRegularExpression(
                pattern, QRegularExpression::DefaultWildcardConversion),
            QRegularExpression::CaseInsensitiveOption);
    }
}

bool FileNameFilter::accepts(QStringView fileName) const
{
    if (fileName.isEmpty() || isBinaryExtension(fileName))
        return false;
    if (m_all)
        return true;
    for (const QRegularExpression& re : m_patterns)
        if (re.match(fileName).hasMatch())
            return true;
    return false;
}

InFilesRun::InFilesRun(InFilesParams params, std::function<void(const QStringList&)> emitLines,
                       const std::atomic_bool& stop)
    : m_p(std::move(params)), m_emit(std::move(emitLines)), m_stop(stop),
      m_search(m_p.findWord, m_p.options)
{
    // Plain words can be looked for in the bytes of a file before it is decoded: most
    // files of a tree hold no hit and are never decoded.
    if (!m_p.options.regExp && !m_p.findWord.isEmpty()) {
        const QString& w = m_p.findWord;
        bool ascii = true;
        for (QChar c : w)
            ascii = ascii && c.unicode() < 0x80;
        m_prefilterAscii = ascii;
        m_prefilterFoldCase = !m_p.options.matchCase;
        if (ascii) {
            m_prefilter = (m_prefilterFoldCase ? w.toLower() : w).toLatin1();
        } else if (m_p.options.matchCase || w.toLower() == w.toUpper()) {
            m_prefilter = w.toUtf8(); // UTF-8 files only
            m_prefilterFoldCase = false;
        }
        if (m_p.options.matchCase && !m_p.options.wholeWord)
            m_utf8Needle = w.toUtf8();
    }
}

void InFilesRun::say(const QString& line)
{
    // A message holding CR LF is two pane lines.
    const QStringList parts = line.split(QStringLiteral("\r\n"));
    m_pending << parts;
    m_lineCount += int(parts.size());
    flush(false);
}

void InFilesRun::flush(bool force)
{
    if (m_pending.isEmpty())
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (!force && m_pending.size() < kBatchLines && now - m_lastFlush < kBatchMs)
        return;
    m_lastFlush = now;
    m_emit(m_pending);
    m_pending.clear();
}

void InFilesRun::listDirectory(const QString& folder, QStringList& out)
{
    const QByteArray native = QFile::encodeName(folder);
    struct stat st {};
    if (::stat(native.constData(), &st) == 0) {
        // A link back to a folder already walked would walk it for ever.
        const auto id = qMakePair(quint64(st.st_dev), quint64(st.st_ino));
        if (m_visitedFolders.contains(id))
            return;
        m_visitedFolders.insert(id);
    }
    DIR* dir = ::opendir(native.constData());
    if (!dir) {
        say(QStringLiteral("このフォルダは読み込めません。::%1 (%2)")
                .arg(folder, systemErrorText(errno)));
        return;
    }
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    const FileNameFilter filter(m_p.filter);
    while (dirent* entry = ::readdir(dir)) {
        if (stopped())
            break;
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        const QString fileName = QFile::decodeName(name);
        const QString path = prefix + fileName;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN || type == DT_LNK) {
            struct stat target {};
            if (::stat(QFile::encodeName(path).constData(), &target) != 0)
                type = DT_REG; // a dangling link: reading it says why it failed
            else
                type = S_ISDIR(target.st_mode) ? DT_DIR : DT_REG;
        }
        if (type == DT_DIR) {
            if (m_p.descend)
                listDirectory(path, out);
        } else if (filter.accepts(fileName)) {
            out << path;
        }
    }
    ::closedir(dir);
}

QStringList InFilesRun::candidateFiles()
{
    if (m_p.singleFile)
        return {m_p.filter};
    QStringList files;
    const bool project =
        m_p.mode == InFilesMode::FindInProject || m_p.mode == InFilesMode::ReplaceInProject;
    if (project) {
        const FileNameFilter filter(m_p.filter);
        for (const QString& path : m_p.projectFiles) {
            const QString name = fileNameOf(path);
            // Items without an extension are groups and folders, never searched.
            if (name.contains(u'.') && filter.accepts(name))
                files << path;
        }
    } else {
        m_visitedFolders.clear();
        listDirectory(m_p.directory, files);
    }
    return files;
}

InFilesOutcome InFilesRun::run()
{
    const bool project =
        m_p.mode == InFilesMode::FindInProject || m_p.mode == InFilesMode::ReplaceInProject;
    const bool replace =
        m_p.mode == InFilesMode::ReplaceInDirectory || m_p.mode == InFilesMode::ReplaceInProject;
    static const char* const titles[] = {"ディレクトリから検索", "プロジェクトから検索",
                                         "ディレクトリから検索置換", "プロジェクトから検索置換"};
    say(QString::fromUtf8(titles[int(m_p.mode)]));

    if (!m_search.isValid() || (replace && !m_search.replacementValid(m_p.replaceWord))) {
        say(QStringLiteral("パラメータに誤りがあります"));
    } else {
        say(QStringLiteral("ファイルを抽出しています。"));
        const QStringList files = candidateFiles();
        m_outcome.listedAny = !files.isEmpty();
        const QString where =
            project ? QStringLiteral("プロジェクトで") : QStringLiteral("ディレクトリで");
        if (!replace) {
            say(QStringLiteral("対象ファイル : %1").arg(files.size()));
            if (!files.isEmpty())
                say(where + m_p.findWord + QStringLiteral("を検索しています。"));
        } else if (!files.isEmpty()) {
            say(where + m_p.findWord + QStringLiteral("を") + m_p.replaceWord +
                QStringLiteral("に置換しています。"));
            say(QStringLiteral("対象 : %1ファイル").arg(files.size()));
        }
        m_outcome.firstResultLine = m_lineCount;
        processFiles(files, project, replace);
        if (stopped())
            say(QStringLiteral("終了コマンドが発行されました。"));
    }
    m_outcome.lastResultLine = m_lineCount - 1;
    const QString end = replace ? QStringLiteral("置換終了") : QStringLiteral("検索終了");
    if (m_lineCount > 4)
        say(QString::number(m_outcome.totalHits) +
            (replace ? QStringLiteral("件置換しました。") : QStringLiteral("件見つかりました。")) +
            QStringLiteral("\r\n") + end);
    else
        say(end);
    flush(true);
    return m_outcome;
}

namespace {

// Lines of a decoded text, walked forward: the 1-based number and the text of the line
// that holds a position. Lines end at `separator` (LF, or CR in a file of CR breaks); a
// CR before an LF belongs to the break.
class LineWalker {
public:
    LineWalker(QStringView text, char16_t separator) : m_text(text), m_separator(separator) {}
    void moveTo(qsizetype position)
    {
        if (m_end < 0)
            m_end = lineEnd(m_start);
        while (position > m_end && m_end < m_text.size()) {
            m_start = m_end + 1;
            ++m_line;
            m_end = lineEnd(m_start);
        }
    }
    int line() const { return m_line; }
    qsizetype start() const { return m_start; }
    QStringView text() const
    {
        qsizetype end = m_end;
        if (m_separator == u'\n' && end > m_start && m_text[end - 1] == u'\r')
            --end;
        return m_text.mid(m_start, end - m_start);
    }

private:
    qsizetype lineEnd(qsizetype from) const
    {
        const qsizetype at = m_text.indexOf(QChar(m_separator), from);
        return at < 0 ? m_text.size() : at;
    }
    QStringView m_text;
    char16_t m_separator;
    qsizetype m_start = 0, m_end = -1;
    int m_line = 1;
};

} // namespace

bool InFilesRun::prefilterRejects(QByteArrayView bytes) const
{
    if (m_prefilter.isEmpty() || !m_prefilterAscii || !asciiCompatible(bytes))
        return false;
    return !(m_prefilterFoldCase ? containsFolded(bytes, m_prefilter)
                                 : containsBytes(bytes, m_prefilter));
}

// Files are read, decoded and searched by a few workers at once; their lines reach the
// pane in the order of the files, from this thread only.
void InFilesRun::processFiles(const QStringList& files, bool project, bool replace)
{
    const int count = int(files.size());
    if (count == 0)
        return;
    // Workers run ahead of the pane by this many files at most, so that a slow file
    // does not let the lines of all the others pile up.
    constexpr int kAhead = 256;
    const int workers = qBound(1, QThread::idealThreadCount(), 4);
    std::vector<FileResult> results(static_cast<size_t>(count));
    std::vector<char> done(static_cast<size_t>(count), 0);
    std::mutex mutex;
    std::condition_variable fileDone, paneMoved;
    int next = 0, emitted = 0, running = workers;

    const auto work = [&] {
        const TextSearch search(m_p.findWord, m_p.options); // one engine per thread
        while (true) {
            int i;
            {
                std::unique_lock lock(mutex);
                paneMoved.wait(lock, [&] { return next < emitted + kAhead || stopped(); });
                if (stopped() || next >= count)
                    break;
                i = next++;
            }
            processFile(files[i], project, replace, search, results[size_t(i)]);
            std::lock_guard lock(mutex);
            done[size_t(i)] = 1;
            if (i == emitted) // the pane waits for this one; the others can wait
                fileDone.notify_one();
        }
        std::lock_guard lock(mutex);
        --running;
        fileDone.notify_one();
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < workers; ++t)
        threads.emplace_back(work);

    while (true) {
        int upTo;
        {
            std::unique_lock lock(mutex);
            fileDone.wait_for(lock, std::chrono::milliseconds(50), [&] {
                return (emitted < count && done[size_t(emitted)]) || running == 0;
            });
            upTo = emitted;
            while (upTo < count && done[size_t(upTo)])
                ++upTo;
        }
        for (int i = emitted; i < upTo; ++i) {
            FileResult& r = results[size_t(i)];
            m_pending << r.lines;
            m_lineCount += int(r.lines.size());
            m_outcome.totalHits += r.hits;
            if (r.changed)
                m_outcome.changedFiles << files[i];
            r = FileResult();
        }
        flush(false);
        {
            std::lock_guard lock(mutex);
            emitted = upTo;
            paneMoved.notify_all();
            if (running == 0 && (emitted >= count || stopped()))
                break;
        }
    }
    paneMoved.notify_all();
    for (std::thread& t : threads)
        t.join();
    // Files finished after a stop, behind one that was not, still show what they did.
    for (int i = emitted; i < count; ++i) {
        if (!done[size_t(i)])
            continue;
        FileResult& r = results[size_t(i)];
        m_pending << r.lines;
        m_lineCount += int(r.lines.size());
        m_outcome.totalHits += r.hits;
        if (r.changed)
            m_outcome.changedFiles << files[i];
    }
}

void InFilesRun::processFile(const QString& path, bool project, bool replace,
                             const TextSearch& search, FileResult& out) const
{
    if (project && !QFileInfo(path).isFile()) {
        out.lines << QStringLiteral("このファイルは存在しません。::") + path;
        return;
    }
    replace ? replaceInFile(path, search, out) : searchFile(path, search, out);
}

// The file's text, unless it cannot hold a hit (the bytes rule it out) or cannot be read,
// which `out` then says.
bool InFilesRun::readDecoded(const QString& path, DecodeResult& decoded, FileResult& out) const
{
    ReadResult read = readWhole(path);
    if (!read.ok) {
        out.lines
            << QStringLiteral("ファイルを読み込めませんでした。::%1 (%2)").arg(path, read.reason);
        return false;
    }
    if (prefilterRejects(read.bytes))
        return false;
    decoded = decodeFileBytes(std::move(read.bytes), m_p.locale);
    if (!decoded.ok) {
        out.lines << QStringLiteral("ファイルを読み込めませんでした。::%1 (%2)")
                         .arg(path, decoded.message);
        return false;
    }
    return true;
}

void InFilesRun::searchFile(const QString& path, const TextSearch& search, FileResult& out) const
{
    DecodeResult decoded;
    if (!readDecoded(path, decoded, out))
        return;
    if (!m_prefilter.isEmpty() && !m_prefilterAscii &&
        (decoded.encoding == QLatin1String("utf8") ||
         decoded.encoding == QLatin1String("utf8bom")) &&
        !containsBytes(decoded.text, m_prefilter))
        return;
    const char separator = decoded.lineEnding == QLatin1String("CR") ? '\r' : '\n';
    if (!m_utf8Needle.isEmpty()) {
        searchUtf8(path, decoded.text, separator, out);
        return;
    }
    const QString text = QString::fromUtf8(decoded.text);
    decoded.text.clear();
    LineWalker lines(text, char16_t(separator));
    search.findAll(text, 0, [&](const SearchMatch& m) {
        if (stopped())
            return false;
        lines.moveTo(m.start);
        ++out.hits;
        out.lines << formatResultLine(path, lines.line(), int(m.start - lines.start()) + 1,
                                      lines.text());
        return true;
    });
}

// A word that case decides exactly is found in the decoded UTF-8 bytes themselves (UTF-8
// never matches inside a character); only the lines of hits become strings.
void InFilesRun::searchUtf8(const QString& path, const QByteArray& text, char separator,
                            FileResult& out) const
{
    const char* const begin = text.constData();
    const char* const end = begin + text.size();
    const char* counted = begin; // lines are counted up to here
    const char* lineStart = begin;
    int line = 1;
    const size_t needle = size_t(m_utf8Needle.size());
    for (const char* at = begin; at < end;) {
        const char* hit = static_cast<const char*>(
            ::memmem(at, size_t(end - at), m_utf8Needle.constData(), needle));
        if (!hit || stopped())
            return;
        for (const char* p = counted;
             (p = static_cast<const char*>(std::memchr(p, separator, size_t(hit - p))));) {
            ++line;
            lineStart = ++p;
        }
        counted = hit;
        const char* lineEnd =
            static_cast<const char*>(std::memchr(hit, separator, size_t(end - hit)));
        if (!lineEnd)
            lineEnd = end;
        const char* textEnd = lineEnd;
        if (separator == '\n' && textEnd > lineStart && textEnd[-1] == '\r')
            --textEnd;
        // Columns count UTF-16 units, as the editor's and the decoded text's do.
        int column = 1;
        for (const char* p = lineStart; p < hit; ++p) {
            const uchar c = uchar(*p);
            if ((c & 0xC0) != 0x80)
                column += c >= 0xF0 ? 2 : 1;
        }
        ++out.hits;
        out.lines << formatResultLine(path, line, column,
                                      QByteArrayView(lineStart, textEnd - lineStart));
        at = hit + needle;
    }
}

void InFilesRun::replaceInFile(const QString& path, const TextSearch& search, FileResult& out) const
{
    // Files the user may not change are passed over.
    if (fileIsReadOnly(path) || fileIsHidden(path))
        return;
    DecodeResult decoded;
    if (!readDecoded(path, decoded, out))
        return;
    const QString text = QString::fromUtf8(decoded.text);
    const bool cr = decoded.lineEnding == QLatin1String("CR");
    // A replacement's own line breaks follow the file's.
    QString replacement = m_p.replaceWord;
    if (replacement.contains(u'\n')) {
        const QString lineBreak = cr ? QStringLiteral("\r")
                                  : decoded.lineEnding == QLatin1String("CRLF")
                                      ? QStringLiteral("\r\n")
                                      : QStringLiteral("\n");
        replacement.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        replacement.replace(u'\n', lineBreak);
    }
    SearchMatch first;
    search.findAll(text, 0, [&first](const SearchMatch& m) {
        first = m;
        return false;
    });
    if (!first.found() || stopped())
        return;
    const TextSearch::Replaced r = search.replaceAll(text, 0, replacement);
    if (r.count == 0)
        return;
    // Bytes the file could not decode would be written back as U+FFFD: leave such a
    // file alone.
    if (decoded.invalidBytes > 0) {
        out.lines << QStringLiteral("文字コードを判別できないため置換しませんでした。::") + path;
        return;
    }
    const EncodeResult encoded = convertEncoding(r.text.toUtf8(), u"utf8", decoded.encoding);
    if (!encoded.ok) {
        out.lines << QStringLiteral("置換後の文字をこのファイルの文字コードで保存できないため書き込"
                                    "みませんでした。::") +
                         path;
        return;
    }
    const WriteResult written = writeFileAtomically(path, encoded.bytes);
    if (!written.ok) {
        out.lines << QStringLiteral("書き込めませんでした。::") + written.message;
        return;
    }
    out.hits = r.count;
    out.changed = true;
    LineWalker lines(r.text, cr ? u'\r' : u'\n');
    lines.moveTo(first.start);
    out.lines << formatResultLine(path, lines.line(), int(first.start - lines.start()) + 1,
                                  lines.text());
}

} // namespace Zun
