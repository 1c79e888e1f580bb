#include "search/core/infilesrun.h"

#include "documents/core/atomicwrite.h"
#include "documents/core/encoding.h"
#include "platform/fileattributes.h"
#include "platform/systemerror.h"
#include "projects/core/projectmodel.h"
#include "projects/core/projectrules.h"
#include "search/core/bytesearch.h"
#include "search/core/replaceundo.h"
#include "search/core/resultline.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <QThread>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace Zun {

namespace {

// Batches of pane lines: often enough that the pane moves along, seldom enough that
// 100 000 hits do not mean 100 000 repaints.
constexpr int kBatchLines = 2000;
// Folders held open for workers at once: a quarter of the descriptors the process may
// open, and no more than 256, so that files and the rest of the program still can.
int openFoldersMax()
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    return int(std::min<rlim_t>(limit.rlim_cur / 4, 256));
}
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

// No byte of the text can start a character beyond ASCII, nor switch to another character
// set: whatever encoding a file is read in, its text is the bytes as they are.
bool plainAscii(QByteArrayView bytes)
{
    const char* p = bytes.data();
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 w;
        std::memcpy(&w, p + i, 8);
        if (w & 0x8080808080808080ULL)
            return false;
    }
    for (; i < n; ++i)
        if (uchar(p[i]) >= 0x80)
            return false;
    return n == 0 || std::memchr(p, 0x1B, size_t(n)) == nullptr;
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

QStringList paneLinesOf(const QStringList& pieces)
{
    QStringList out = pieces.join(QString()).split(u'\n');
    out.removeLast(); // after the last line's end
    return out;
}

InFilesRun::InFilesRun(InFilesParams params, InFilesOutput output, const std::atomic_bool& stop)
    : m_p(std::move(params)), m_out(std::move(output)), m_stop(stop),
      m_search(m_p.findWord, m_p.options)
{
    // What every hit holds can be looked for in the bytes of a file before it is decoded:
    // most files of a tree hold no hit and are never decoded.
    if (m_search.isValid()) {
        const QString source =
            m_p.options.regExp ? m_p.findWord : QRegularExpression::escape(m_p.findWord);
        m_literals = requiredLiterals(source, !m_p.options.matchCase);
        m_literalsAscii = true;
        for (const QByteArray& a : std::as_const(m_literals.alternatives))
            for (char c : a)
                m_literalsAscii = m_literalsAscii && uchar(c) < 0x80;
    }
    if (!m_p.options.regExp && m_p.options.matchCase && !m_p.options.wholeWord)
        m_utf8Needle = m_p.findWord.toUtf8();
}

namespace {

constexpr qsizetype kLargestPiece = 16 * 1024;

} // namespace

char16_t* InFilesRun::FileResult::room(qsizetype size)
{
    if (m_end - m_at < size) {
        makePiece();
        QString& s = scratch ? *scratch : m_ownScratch;
        if (s.size() < size || s.size() < kLargestPiece)
            s.resize(std::max(size, kLargestPiece));
        m_begin = m_at = reinterpret_cast<char16_t*>(s.data());
        m_end = m_begin + s.size();
    }
    return m_at;
}

void InFilesRun::FileResult::makePiece()
{
    if (m_at != m_begin)
        lines.append(QString(reinterpret_cast<const QChar*>(m_begin), m_at - m_begin));
    m_at = m_begin;
}

// One pane line from `from` to `end`, which has room for its line end: an LF in it (a
// name, or the line of a file whose lines end with CR alone) would make two, and every
// later line would be counted one too early.
void InFilesRun::FileResult::written(char16_t* from, char16_t* end, bool mayHoldLf)
{
    if (mayHoldLf)
        std::replace(from, end, u'\n', u' ');
    *end++ = u'\n';
    m_at = end;
    ++lineCount;
}

void InFilesRun::FileResult::close()
{
    makePiece();
    m_begin = m_at = m_end = nullptr;
}

void InFilesRun::FileResult::add(const QString& line)
{
    char16_t* d = room(line.size() + 1);
    std::memcpy(d, line.utf16(), size_t(line.size()) * sizeof(char16_t));
    written(d, d + line.size(), true);
}

template <typename Text>
void InFilesRun::FileResult::addResult(const QString& path, int line, int column, Text text)
{
    char16_t* d = room(resultLineBound(path, text.size()) + 1);
    written(d, writeResultLine(d, path, line, column, text), resultsMayHoldLf);
}

void InFilesRun::say(const QString& line)
{
    // A message holding CR LF is two pane lines, and so is one holding a word with a line
    // break.
    static const QRegularExpression lineBreak(QStringLiteral("\r?\n"));
    for (const QString& part : line.split(lineBreak)) {
        m_pending << part + u'\n';
        ++m_pendingCount;
        ++m_lineCount;
    }
    flush(false);
}

void InFilesRun::flush(bool force)
{
    if (m_pendingCount == 0)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (!force && m_pendingCount < kBatchLines && now - m_lastFlush < kBatchMs)
        return;
    m_lastFlush = now;
    m_out.add(m_pending, m_pendingCount);
    m_pending.clear();
    m_pendingCount = 0;
}

void InFilesRun::walk(const QString& folder, const FileNameFilter& filter, const WalkSink& sink,
                      int parent, const char* name)
{
    if (m_folderHook)
        m_folderHook(folder);
    const auto unreadable = [&](int error) {
        sink.message(QStringLiteral("このフォルダは読み込めません。::%1 (%2)")
                         .arg(folder, systemErrorText(error)));
    };
    const QByteArray native = name ? QByteArray() : QFile::encodeName(folder);
    const int fd = ::openat(name ? parent : AT_FDCWD, name ? name : native.constData(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return unreadable(errno);
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        // A link back to a folder already walked would walk it for ever.
        const auto id = qMakePair(quint64(st.st_dev), quint64(st.st_ino));
        if (m_visitedFolders.contains(id)) {
            ::close(fd);
            return;
        }
        m_visitedFolders.insert(id);
    }
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int error = errno;
        ::close(fd);
        return unreadable(error);
    }
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    WalkedFiles batch;
    // Workers open this folder's files by name while the walk goes on elsewhere, through a
    // handle of their own; a few hundred folders at most, so that files can still be opened.
    const auto startBatch = [&] {
        batch.paths.clear();
        batch.names.clear();
        batch.folder.reset();
        if (m_openFolders.load(std::memory_order_relaxed) < m_openFoldersMax) {
            const int copy = ::fcntl(::dirfd(dir), F_DUPFD_CLOEXEC, 0);
            if (copy >= 0)
                batch.folder = std::make_shared<FolderHandle>(copy, m_openFolders);
        }
    };
    startBatch();
    while (dirent* entry = ::readdir(dir)) {
        if (stopped())
            break;
        const char* entryName = entry->d_name;
        if (std::strcmp(entryName, ".") == 0 || std::strcmp(entryName, "..") == 0)
            continue;
        const QString fileName = QFile::decodeName(entryName);
        const QString path = prefix + fileName;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN || type == DT_LNK) {
            struct stat target {};
            if (::fstatat(::dirfd(dir), entryName, &target, 0) != 0)
                type = DT_REG; // a dangling link: reading it says why it failed
            else
                type = S_ISDIR(target.st_mode) ? DT_DIR : DT_REG;
        }
        if (type == DT_DIR) {
            if (m_p.descend) {
                if (!batch.paths.isEmpty()) {
                    sink.files(batch);
                    startBatch();
                }
                // The entry's name stays until this folder is read on.
                walk(path, filter, sink, ::dirfd(dir), entryName);
            }
        } else if (filter.accepts(fileName)) {
            batch.paths << path;
            if (batch.folder)
                batch.names << QByteArray(entryName);
        }
    }
    ::closedir(dir);
    if (!batch.paths.isEmpty())
        sink.files(batch);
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
        walk(m_p.directory, FileNameFilter(m_p.filter),
             {[&files](WalkedFiles& batch) { files << batch.paths; }, [](const QString&) {}});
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
        searchAll(project, replace);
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

bool InFilesRun::bytesRuleOut(QByteArrayView bytes) const
{
    if (!m_literals.known() || !asciiCompatible(bytes))
        return false;
    if (findLiteral(bytes, 0, m_literals) >= 0)
        return false;
    // ASCII literals are the same bytes in every encoding of ASCII-compatible files (a
    // Shift_JIS pair can hold one by chance: such files are decoded before the search).
    // Others are ruled out here only for text that no encoding reads beyond ASCII.
    return m_literalsAscii || plainAscii(bytes);
}

struct InFilesRun::FolderHandle {
    FolderHandle(int descriptor, std::atomic_int& count) : fd(descriptor), open(count) { ++open; }
    ~FolderHandle()
    {
        ::close(fd);
        --open;
    }
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    const int fd;
    std::atomic_int& open;
};

struct InFilesRun::Worker {
    Worker(const InFilesParams& p)
        : search(p.findWord, p.options), bytes(search, p.findWord, p.options)
    {
    }
    TextSearch search; // one engine per thread
    ByteSearch bytes;
    QByteArray buffer; // each file is read into it in turn
    QString scratch;   // each file's result lines are written into it in turn
    // The file at hand's folder and name in it, when the walk gave them.
    std::shared_ptr<FolderHandle> folder;
    QByteArray name;
};

// The walk lists files on its own thread while the workers read and search them, out of
// order; their lines reach the pane in the order of the files, from this thread only, as
// soon as every file before them is done. The count of files comes before the results:
// when results are ready before the walk has ended, it is said as far as it goes and
// corrected when the walk ends.
void InFilesRun::searchAll(bool project, bool replace)
{
    // A file of the walk, or a folder it could not read (no file: its message is its line).
    struct Slot {
        QString path;
        FileResult result;
        bool file = true;
        bool done = false;
        // Dropped by the worker that takes the file, so that the folder closes once read.
        std::shared_ptr<FolderHandle> folder;
        QByteArray name;
    };
    std::mutex mutex;
    std::condition_variable workReady, paneWanted;
    // A deque: a slot stays where it is while the walk adds more.
    std::deque<Slot> entries;
    qsizetype listed = 0; // files among them
    bool walked = false;
    qsizetype next = 0, emitted = 0;
    // Workers run ahead of the pane by this many places at most, so that a slow file does
    // not let the lines of all the others pile up.
    constexpr qsizetype kAhead = 4096;
    const int workers = std::max(1, m_p.threads);
    int running = workers;
    // The pane's thread looks at finished files every few milliseconds rather than being
    // woken for each: a tree of small files would cost a thread switch per file.
    bool waitingForPane = false;

    const auto work = [&] {
        Worker worker(m_p);
        while (true) {
            qsizetype i;
            QString path;
            {
                std::unique_lock lock(mutex);
                workReady.wait(lock, [&] {
                    while (next < qsizetype(entries.size()) && !entries[size_t(next)].file)
                        ++next;
                    if (stopped() || (walked && next >= qsizetype(entries.size())))
                        return true;
                    if (next < qsizetype(entries.size()) && next < emitted + kAhead)
                        return true;
                    if (next >= emitted + kAhead && !waitingForPane) {
                        waitingForPane = true;
                        paneWanted.notify_one();
                    }
                    return false;
                });
                if (stopped() || next >= qsizetype(entries.size()))
                    break;
                i = next++;
                Slot& slot = entries[size_t(i)];
                path = slot.path;
                worker.folder = std::move(slot.folder);
                worker.name = std::move(slot.name);
            }
            FileResult r;
            r.scratch = &worker.scratch;
            processFile(path, project, replace, worker, r);
            worker.folder.reset();
            r.close();
            std::lock_guard lock(mutex);
            entries[size_t(i)].result = std::move(r);
            entries[size_t(i)].done = true;
        }
        std::lock_guard lock(mutex);
        --running;
        paneWanted.notify_one();
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < workers; ++t)
        threads.emplace_back(work);

    const WalkSink sink{
        [&](WalkedFiles& batch) {
            {
                std::lock_guard lock(mutex);
                const bool named = batch.folder != nullptr;
                for (qsizetype f = 0; f < batch.paths.size(); ++f)
                    entries.push_back({std::move(batch.paths[f]),
                                       {},
                                       true,
                                       false,
                                       named ? batch.folder : nullptr,
                                       named ? std::move(batch.names[f]) : QByteArray()});
                listed += batch.paths.size();
            }
            workReady.notify_all();
        },
        [&](const QString& message) {
            FileResult said;
            said.add(message);
            said.close();
            std::lock_guard lock(mutex);
            entries.push_back({QString(), std::move(said), false, true, nullptr, {}});
        }};
    const auto walkEnded = [&] {
        {
            std::lock_guard lock(mutex);
            walked = true;
        }
        workReady.notify_all();
        paneWanted.notify_one();
    };
    std::thread walker;
    if (m_p.singleFile || project) {
        WalkedFiles files{candidateFiles(), {}, nullptr};
        sink.files(files);
        walkEnded();
    } else {
        m_visitedFolders.clear();
        m_openFoldersMax = openFoldersMax();
        walker = std::thread([&] {
            walk(m_p.directory, FileNameFilter(m_p.filter), sink);
            walkEnded();
        });
    }

    const QString where =
        project ? QStringLiteral("プロジェクトで") : QStringLiteral("ディレクトリで");
    const auto countLine = [replace](qsizetype count) {
        return replace ? QStringLiteral("対象 : %1ファイル").arg(count)
                       : QStringLiteral("対象ファイル : %1").arg(count);
    };
    bool headerSaid = false;
    int countAt = -1; // the count's line, when it was said before the walk ended
    qsizetype countSaid = 0;
    qint64 countTime = 0;
    const auto sayHeader = [&](qsizetype count, bool final) {
        headerSaid = true;
        if (!replace) {
            if (!final)
                countAt = m_lineCount;
            say(countLine(count));
            if (count > 0)
                say(where + m_p.findWord + QStringLiteral("を検索しています。"));
        } else if (count > 0) {
            say(where + m_p.findWord + QStringLiteral("を") + m_p.replaceWord +
                QStringLiteral("に置換しています。"));
            if (!final)
                countAt = m_lineCount;
            say(countLine(count));
        }
        m_outcome.firstResultLine = m_lineCount;
        countSaid = count;
        if (!final) {
            // A later correction names a line the pane must already have.
            flush(true);
            countTime = QDateTime::currentMSecsSinceEpoch();
        }
    };
    const auto take = [&](Slot& slot) {
        FileResult& r = slot.result;
        m_lineCount += r.lineCount;
        m_pendingCount += r.lineCount;
        m_pending << r.lines;
        m_outcome.totalHits += r.hits;
        if (r.changed)
            m_outcome.changedFiles << slot.path;
        r = FileResult();
    };
    std::vector<Slot*> ready;
    while (true) {
        qsizetype upTo, count;
        bool walkDone, finished;
        ready.clear();
        {
            std::unique_lock lock(mutex);
            paneWanted.wait_for(lock, std::chrono::milliseconds(20),
                                [&] { return running == 0 || waitingForPane; });
            waitingForPane = false;
            upTo = emitted;
            // Addresses, taken here: the walk's additions move the deque's index, never
            // its elements.
            while (upTo < qsizetype(entries.size()) && entries[size_t(upTo)].done)
                ready.push_back(&entries[size_t(upTo++)]);
            count = listed;
            walkDone = walked;
            finished = running == 0 && walked && (upTo >= qsizetype(entries.size()) || stopped());
        }
        if (!headerSaid) {
            if (walkDone)
                sayHeader(count, true);
            else if (m_out.change && count > 0 && upTo > emitted)
                sayHeader(count, false);
        }
        if (headerSaid) {
            // These are finished: no worker touches them any more. They go out in batches, so
            // that a stop asked for while a batch is shown is seen before the next one.
            qsizetype taken = 0;
            for (Slot* slot : ready) {
                if (stopped() && !replace)
                    break;
                take(*slot);
                ++taken;
                flush(false);
            }
            flush(finished);
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            if (countAt >= 0 && count != countSaid && (walkDone || now - countTime >= kBatchMs)) {
                m_out.change(countAt, countLine(count));
                countSaid = count;
                countTime = now;
            }
            std::lock_guard lock(mutex);
            emitted += taken;
            workReady.notify_all();
        }
        if (finished)
            break;
    }
    workReady.notify_all();
    if (walker.joinable())
        walker.join();
    for (std::thread& t : threads)
        t.join();
    // After a stop a find ends with the files already shown, as a run of one file after
    // another would; a replace still names every file it rewrote, behind one that was not
    // finished too.
    if (replace)
        for (qsizetype i = emitted; i < qsizetype(entries.size()); ++i)
            if (entries[size_t(i)].done)
                take(entries[size_t(i)]);
    m_outcome.listedAny = listed > 0;
}

void InFilesRun::processFile(const QString& path, bool project, bool replace, Worker& worker,
                             FileResult& out) const
{
    if (project && !QFileInfo(path).isFile()) {
        out.add(QStringLiteral("このファイルは存在しません。::") + path);
        return;
    }
    replace ? replaceInFile(path, worker, out) : searchFile(path, worker, out);
}

bool InFilesRun::readFile(const QString& path, Worker& worker, FileResult& out) const
{
    QByteArray& buffer = worker.buffer;
    const auto failed = [&](int error) {
        out.add(QStringLiteral("ファイルを読み込めませんでした。::%1 (%2)")
                    .arg(path, systemErrorText(error)));
        return false;
    };
    // Without O_NONBLOCK a pipe without a writer would hold the worker in open() for ever,
    // past any stop.
    constexpr int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
    const int fd = worker.folder ? ::openat(worker.folder->fd, worker.name.constData(), flags)
                                 : ::open(QFile::encodeName(path).constData(), flags);
    if (fd < 0)
        return failed(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return failed(error);
    }
    // Pipes, sockets and devices hold no text of a file, and some never end.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        buffer.clear();
        return true;
    }
    // The size is a first guess: a file that grows while it is read is read to its end.
    qsizetype size = qsizetype(st.st_size);
    qsizetype have = 0;
    buffer.resize(size + 1);
    while (true) {
        if (have == buffer.size())
            buffer.resize(std::max<qsizetype>(buffer.size() * 2, 64 * 1024));
        const qsizetype wanted = buffer.size() - have;
        const ssize_t got = ::read(fd, buffer.data() + have, size_t(wanted));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            return failed(error);
        }
        have += got;
        // A regular file reads short only at its end: no second call to learn that.
        if (got < wanted)
            break;
    }
    ::close(fd);
    buffer.resize(have);
    return true;
}

// The file's text, unless it cannot hold a hit (the bytes rule it out) or cannot be read,
// which `out` then says.
bool InFilesRun::readDecoded(const QString& path, Worker& worker, DecodeResult& decoded,
                             FileResult& out) const
{
    if (!readFile(path, worker, out) || bytesRuleOut(worker.buffer))
        return false;
    decoded = decodeFileBytes(worker.buffer, m_p.locale);
    if (!decoded.ok) {
        out.add(
            QStringLiteral("ファイルを読み込めませんでした。::%1 (%2)").arg(path, decoded.message));
        return false;
    }
    return true;
}

namespace {

// Lines of UTF-8 text walked forward as LineWalker walks decoded text; columns count UTF-16
// units, as the editor's do.
class ByteLineWalker {
public:
    ByteLineWalker(QByteArrayView text, char separator) : m_text(text), m_separator(separator) {}
    void moveTo(qsizetype at)
    {
        const char* begin = m_text.data();
        if (at > m_counted) {
            const qsizetype breaks = countByte(begin + m_counted, at - m_counted, m_separator);
            if (breaks > 0) {
                m_line += int(breaks);
                m_start = static_cast<const char*>(
                              ::memrchr(begin + m_counted, m_separator, size_t(at - m_counted))) -
                          begin + 1;
            }
            m_counted = at;
        }
        m_at = at;
    }
    int line() const { return m_line; }
    int column() const
    {
        int column = 1;
        for (qsizetype i = m_start; i < m_at; ++i) {
            const uchar c = uchar(m_text[i]);
            if ((c & 0xC0) != 0x80)
                column += c >= 0xF0 ? 2 : 1;
        }
        return column;
    }
    QByteArrayView text() const
    {
        const char* begin = m_text.data();
        const qsizetype from = std::min(m_at, m_text.size());
        const void* hit = from < m_text.size()
                              ? std::memchr(begin + from, m_separator, size_t(m_text.size() - from))
                              : nullptr;
        qsizetype end = hit ? static_cast<const char*>(hit) - begin : m_text.size();
        if (m_separator == '\n' && end > m_start && m_text[end - 1] == '\r')
            --end;
        return m_text.sliced(m_start, end - m_start);
    }

private:
    QByteArrayView m_text;
    char m_separator;
    qsizetype m_counted = 0, m_start = 0, m_at = 0;
    int m_line = 1;
};

} // namespace

void InFilesRun::searchFile(const QString& path, Worker& worker, FileResult& out) const
{
    if (!readFile(path, worker, out) || bytesRuleOut(worker.buffer))
        return;
    // UTF-8 as it stands is searched where it lies; other files are decoded first. The
    // guess names an encoding from a mark, a leading "{%encoding" line, NUL or ESC bytes
    // or bytes beyond ASCII; text with none of them is UTF-8 to it, and most of a source
    // tree is such text: no need to ask.
    QByteArray decoded;
    QByteArrayView text = worker.buffer;
    const bool plain = sevenBitText(worker.buffer) && !worker.buffer.startsWith('{');
    if (const QString encoding = plain ? QString() : guessEncoding(worker.buffer, m_p.locale);
        !plain && encoding != QLatin1String("utf8")) {
        // Guessed once: the guess reads a legacy file through several encodings.
        DecodeResult d = decodeFileBytesAs(worker.buffer, encoding);
        if (!d.ok) {
            out.add(
                QStringLiteral("ファイルを読み込めませんでした。::%1 (%2)").arg(path, d.message));
            return;
        }
        decoded = std::move(d.text);
        text = decoded;
    }
    if (m_literals.known() && findLiteral(text, 0, m_literals) < 0)
        return;
    const char separator = detectLineEnding(text) == QLatin1String("CR") ? '\r' : '\n';
    // Lines that end at LF hold none.
    out.resultsMayHoldLf = separator == '\r' || path.contains(u'\n');
    if (!m_utf8Needle.isEmpty()) {
        searchUtf8(path, text, separator, out);
        return;
    }
    if (worker.bytes.isValid()) {
        ByteLineWalker lines(text, separator);
        worker.bytes.forEachMatch(
            text,
            [&](qsizetype start, qsizetype) {
                lines.moveTo(start);
                ++out.hits;
                out.addResult(path, lines.line(), lines.column(), lines.text());
                return true;
            },
            &m_stop);
        return;
    }
    const QString string = QString::fromUtf8(text);
    decoded.clear();
    LineWalker lines(string, char16_t(separator));
    worker.search.findAll(string, 0, [&](const SearchMatch& m) {
        if (stopped())
            return false;
        lines.moveTo(m.start);
        ++out.hits;
        out.addResult(path, lines.line(), int(m.start - lines.start()) + 1, lines.text());
        return true;
    });
}

// A word that case decides exactly is found in the decoded UTF-8 bytes themselves (UTF-8
// never matches inside a character); only the lines of hits become strings.
void InFilesRun::searchUtf8(const QString& path, QByteArrayView text, char separator,
                            FileResult& out) const
{
    ByteLineWalker lines(text, separator);
    const qsizetype needle = m_utf8Needle.size();
    for (qsizetype at = 0; at + needle <= text.size();) {
        const char* found = findBytes(text.data() + at, size_t(text.size() - at),
                                      m_utf8Needle.constData(), size_t(needle));
        if (!found || stopped())
            return;
        const qsizetype hit = found - text.data();
        lines.moveTo(hit);
        ++out.hits;
        out.addResult(path, lines.line(), lines.column(), lines.text());
        at = hit + needle;
    }
}

void InFilesRun::replaceInFile(const QString& path, Worker& worker, FileResult& out) const
{
    const TextSearch& search = worker.search;
    // Files the user may not change are passed over.
    if (fileIsReadOnly(path) || fileIsHidden(path))
        return;
    DecodeResult decoded;
    if (!readDecoded(path, worker, decoded, out))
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
        out.add(QStringLiteral("文字コードを判別できないため置換しませんでした。::") + path);
        return;
    }
    const EncodeResult encoded = convertEncoding(r.text.toUtf8(), u"utf8", decoded.encoding);
    if (!encoded.ok) {
        out.add(QStringLiteral("置換後の文字をこのファイルの文字コードで保存できないため書き込"
                               "みませんでした。::") +
                path);
        return;
    }
    // worker.buffer still holds the file's bytes as read, before decoding.
    ReplaceUndoStore::Kept kept;
    if (m_p.undo) {
        kept = m_p.undo->keep(path, worker.buffer, encoded.bytes);
        if (!kept.ok()) {
            out.add(kept.message);
            return;
        }
    }
    const WriteResult written = writeFileAtomically(path, encoded.bytes);
    if (!written.ok) {
        if (m_p.undo)
            m_p.undo->forget(kept.id);
        out.add(QStringLiteral("書き込めませんでした。::") + written.message);
        return;
    }
    out.hits = r.count;
    out.changed = true;
    LineWalker lines(r.text, cr ? u'\r' : u'\n');
    lines.moveTo(first.start);
    out.addResult(path, lines.line(), int(first.start - lines.start()) + 1, lines.text());
}

} // namespace Zun
