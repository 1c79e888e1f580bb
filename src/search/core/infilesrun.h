#pragma once
// One find or replace run over many files: walks a folder (or takes a project subtree's
// files) while workers read, decode where needed and search the files already found with
// the document search's engine, and reports every line the result pane shows, in order.
// No widgets: the caller runs it on a worker thread and carries the lines to the pane.
#include "documents/core/encoding.h"
#include "search/core/requiredliterals.h"
#include "search/core/textsearch.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

namespace Zun {

class ProjectNode;
class ReplaceUndoStore;

// The item paths below `start`, as a run over a project looks at them: each child's own
// subtree first, then the child itself (the start node is never listed).
QStringList projectRunPaths(const ProjectNode& start);

enum class InFilesMode : int {
    FindInDirectory = 0,
    FindInProject = 1,
    ReplaceInDirectory = 2,
    ReplaceInProject = 3,
};

// Which file names a filter such as "*.cpp *.h" lets through. Patterns are separated by
// blanks, ";" or ","; they match the whole name without regard to case; "*.*" and "*"
// let every name through, also one without an extension. Executables and object files
// (".exe", ".o", ".obj", ...) are never searched.
class FileNameFilter {
public:
    explicit FileNameFilter(const QString& filter);
    bool accepts(QStringView fileName) const;

private:
    bool m_all = false;
    QList<QRegularExpression> m_patterns;
};

struct InFilesParams {
    InFilesMode mode = InFilesMode::FindInDirectory;
    bool descend = true;      // directory runs: into subfolders too
    QString directory;        // directory runs
    QStringList projectFiles; // project runs: the item paths of the subtree, in tree order
    QString filter;           // patterns, or one file's path when singleFile
    bool singleFile = false;
    QString findWord;
    QString replaceWord;
    SearchOptions options;
    QString locale;  // the encoding guess's fallback follows it
    int threads = 2; // files read and searched at once, besides the walk of the folders
    // Replace runs: each file's old bytes are kept here before it is rewritten; a file
    // whose old bytes cannot be kept is not rewritten. None: files are rewritten as is.
    std::shared_ptr<ReplaceUndoStore> undo;
};

struct InFilesOutcome {
    qsizetype totalHits = 0;
    int firstResultLine = -1; // pane lines of the results, counted from the run's first line
    int lastResultLine = -1;
    QStringList changedFiles; // replace runs: files written
    bool listedAny = false;
};

// Where a run's pane lines go, called on the thread that runs the run.
struct InFilesOutput {
    // Lines to add below the others, in order: `count` of them, each ending with '\n', in
    // pieces of whole lines (the pane takes a batch in one edit).
    std::function<void(const QStringList& pieces, int count)> add;
    // Line `index`, counted from the run's first line and already added, reads `text` from
    // now on. The count of files stands above the results and is known only when the walk
    // ends: with this it is said early and corrected, so that results need not wait for
    // the walk. Without it they do.
    std::function<void(int index, const QString& text)> change;
};

// A batch of `InFilesOutput::add` as a list of lines.
QStringList paneLinesOf(const QStringList& pieces);

class InFilesRun {
public:
    // `stop` is polled before every file and during searches.
    InFilesRun(InFilesParams params, InFilesOutput output, const std::atomic_bool& stop);

    // The whole run, from its first message to its summary.
    InFilesOutcome run();

    // The files a run looks at, in order (exposed for tests).
    QStringList candidateFiles();
    // Called by the walk before it lists a folder, on the walk's thread (for tests that
    // need the walk to be still going at some point).
    void setFolderHook(std::function<void(const QString&)> hook) { m_folderHook = std::move(hook); }

private:
    // What one file gave: its pane lines, in order, each ending with '\n', in pieces of a
    // bounded size (a file of many hits is not copied again and again as it grows). Lines
    // are written into a scratch string first, and each piece is made once, to its size.
    struct FileResult {
        QStringList lines;
        int lineCount = 0;
        qsizetype hits = 0;
        bool changed = false;
        // False when neither the path nor the lines' texts can hold an LF.
        bool resultsMayHoldLf = true;
        void add(const QString& line);
        // A result line, written straight into the last piece.
        template <typename Text>
        void addResult(const QString& path, int line, int column, Text text);
        // Makes the piece still in the scratch string; before `lines` is read.
        void close();
        // A worker's scratch string, kept from file to file; without one, an own one.
        QString* scratch = nullptr;

    private:
        // Room for `size` characters after what is written.
        char16_t* room(qsizetype size);
        void written(char16_t* from, char16_t* end, bool mayHoldLf);
        void makePiece();
        // The scratch string's characters, what is written of them and where they end.
        char16_t* m_begin = nullptr;
        char16_t* m_at = nullptr;
        char16_t* m_end = nullptr;
        QString m_ownScratch;
    };
    struct Worker;
    struct FolderHandle;
    // A folder's files as the walk lists them: their paths, and, when `folder` is open,
    // their names in it, by which workers open them without looking the whole path up.
    struct WalkedFiles {
        QStringList paths;
        QList<QByteArray> names;
        std::shared_ptr<FolderHandle> folder;
    };
    // What the walk meets, in order: files, and folders it cannot read (said in their place).
    struct WalkSink {
        std::function<void(WalkedFiles&)> files;
        std::function<void(const QString&)> message;
    };

    void say(const QString& line);
    void flush(bool force);
    // Depth first, each folder's entries in the order the file system gives them; `sink`
    // receives the files in that order, a folder's worth at a time. A subfolder is opened
    // by its name in the open folder `parent`, not by its whole path.
    void walk(const QString& folder, const FileNameFilter& filter, const WalkSink& sink,
              int parent = -1, const char* name = nullptr);
    void searchAll(bool project, bool replace);
    void processFile(const QString& path, bool project, bool replace, Worker& worker,
                     FileResult& out) const;
    void searchFile(const QString& path, Worker& worker, FileResult& out) const;
    void searchUtf8(const QString& path, QByteArrayView text, char separator,
                    FileResult& out) const;
    void replaceInFile(const QString& path, Worker& worker, FileResult& out) const;
    bool bytesRuleOut(QByteArrayView bytes) const;
    // Into worker.buffer; by name in worker.folder when the walk gave one.
    bool readFile(const QString& path, Worker& worker, FileResult& out) const;
    bool readDecoded(const QString& path, Worker& worker, DecodeResult& decoded,
                     FileResult& out) const;
    bool stopped() const { return m_stop.load(std::memory_order_relaxed); }

    InFilesParams m_p;
    InFilesOutput m_out;
    std::function<void(const QString&)> m_folderHook;
    const std::atomic_bool& m_stop;
    TextSearch m_search;
    RequiredLiterals m_literals; // what every hit holds, in UTF-8
    bool m_literalsAscii = false;
    QByteArray m_utf8Needle; // plain words that case decides: searched in UTF-8 bytes
    QStringList m_pending;   // lines said and not yet added, each ending with '\n'
    int m_pendingCount = 0;
    int m_lineCount = 0;
    qint64 m_lastFlush = 0;
    InFilesOutcome m_outcome;
    QSet<QPair<quint64, quint64>> m_visitedFolders;
    std::atomic_int m_openFolders{0}; // FolderHandles alive
    int m_openFoldersMax = 0;
};

} // namespace Zun
