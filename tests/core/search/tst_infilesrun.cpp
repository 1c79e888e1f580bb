// Runs in files: which files are looked at, the pane's lines, stopping, and replacing
// that keeps every file's encoding and line breaks.
#include "documents/core/encoding.h"
#include "projects/core/projectmodel.h"
#include "search/core/infilesrun.h"
#include "zunfiles.h"
#include "zuntest.h"

#include <QTemporaryDir>

#include <QElapsedTimer>

#include <condition_variable>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Zun;

namespace {

struct Ran {
    QStringList lines;
    InFilesOutcome outcome;
};

Ran runIn(InFilesParams p, std::atomic_bool* stop = nullptr,
          const std::function<void(const QStringList&, std::atomic_bool&)>& watch = {})
{
    std::atomic_bool own{false};
    std::atomic_bool& flag = stop ? *stop : own;
    Ran ran;
    if (p.locale.isEmpty())
        p.locale = QStringLiteral("ja_JP.UTF-8");
    InFilesRun run(std::move(p),
                   {[&](const QStringList& batch, int count) {
                        const QStringList lines = paneLinesOf(batch);
                        QCOMPARE(lines.size(), count);
                        ran.lines << lines;
                        if (watch)
                            watch(ran.lines, flag);
                    },
                    [&](int index, const QString& text) {
                        QVERIFY(index >= 0 && index < ran.lines.size());
                        ran.lines[index] = text;
                    }},
                   flag);
    ran.outcome = run.run();
    return ran;
}

InFilesParams findIn(const QString& directory, const QString& word, const QString& filter = "*.*")
{
    InFilesParams p;
    p.mode = InFilesMode::FindInDirectory;
    p.directory = directory;
    p.filter = filter;
    p.findWord = word;
    return p;
}

// The files below `folder` as the file system lists them, depth first.
void readdirOrder(const QString& folder, QStringList& out)
{
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    QVERIFY(dir);
    while (dirent* e = ::readdir(dir)) {
        const QString name = QFile::decodeName(e->d_name);
        if (name == "." || name == "..")
            continue;
        const QString path = folder + "/" + name;
        if (QFileInfo(path).isDir())
            readdirOrder(path, out);
        else
            out << path;
    }
    ::closedir(dir);
}

QStringList hitFiles(const Ran& ran)
{
    QStringList files;
    for (int i = ran.outcome.firstResultLine; i <= ran.outcome.lastResultLine; ++i) {
        const QString file = ran.lines[i].section(" (", 0, 0);
        if (files.isEmpty() || files.last() != file)
            files << file;
    }
    return files;
}

} // namespace

class TestInFilesRun : public QObject {
    Q_OBJECT
private slots:
    void filter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("extension") << "*.txt"
                                   << "a.txt" << true;
        QTest::newRow("extension in capitals") << "*.txt"
                                               << "b.TXT" << true;
        QTest::newRow("no extension") << "*.txt"
                                      << "c" << false;
        QTest::newRow("a longer extension is another one") << "*.cpp"
                                                           << "a.c" << false;
        QTest::newRow("several patterns") << "*.pas *.pp"
                                          << "u.pp" << true;
        QTest::newRow("separated by semicolons") << "*.h;*.c"
                                                 << "m.c" << true;
        QTest::newRow("name pattern") << "test*.c"
                                      << "testmain.c" << true;
        QTest::newRow("name pattern, other name") << "test*.c"
                                                  << "main.c" << false;
        QTest::newRow("all") << "*.*"
                             << "Makefile" << true;
        QTest::newRow("all, executable") << "*.*"
                                         << "tool.exe" << false;
        QTest::newRow("all, object file") << "*.*"
                                          << "main.o" << false;
        QTest::newRow("all, object file of another kind") << "*.*"
                                                          << "main.obj" << false;
        QTest::newRow("named executable") << "*.exe"
                                          << "tool.exe" << false;
        QTest::newRow("bare extension") << ".pas"
                                        << "unit1.pas" << true;
    }
    void filter()
    {
        QFETCH(QString, filter);
        QFETCH(QString, name);
        QTEST(FileNameFilter(filter).accepts(name), "accepted");
    }

    // The pane's lines of a run, exactly; columns count UTF-16 units of the line. Words
    // that case decides are found in the UTF-8 bytes, others in the decoded text: both
    // give the same lines.
    void paneLines_data()
    {
        QTest::addColumn<bool>("matchCase");
        QTest::newRow("case decides") << true;
        QTest::newRow("any case") << false;
    }
    void paneLines()
    {
        QTemporaryDir dir;
        ZunTest::putFile(dir.filePath("a.txt"), "foo\n値 foo foo\r\n\xF0\x9F\x98\x80"
                                                "foo\r\n");
        ZunTest::putFile(dir.filePath("b.cpp"), "foo\n");
        InFilesParams p = findIn(dir.path(), "foo", "*.txt");
        p.options.matchCase = ZUN_DATA(bool, matchCase);
        const Ran ran = runIn(p);
        const QString a = dir.filePath("a.txt");
        QCOMPARE(ran.lines,
                 (QStringList{"ディレクトリから検索", "ファイルを抽出しています。",
                              "対象ファイル : 1", "ディレクトリでfooを検索しています。",
                              a + " (1,1):foo", a + " (2,3):値 foo foo", a + " (2,7):値 foo foo",
                              a + " (3,3):😀foo", "4件見つかりました。", "検索終了"}));
        QCOMPARE(ran.outcome.firstResultLine, 4);
        QCOMPARE(ran.outcome.lastResultLine, 7);

        const Ran none = runIn(findIn(dir.path(), "foo", "*.none"));
        QCOMPARE(none.lines, (QStringList{"ディレクトリから検索", "ファイルを抽出しています。",
                                          "対象ファイル : 0", "検索終了"}));
    }

    // Subfolders, files in every encoding, case and whole words; a folder link back up
    // the tree is walked once.
    void walkAndDecode()
    {
        QTemporaryDir dir;
        ZunTest::putFile(dir.filePath("sjis.txt"), QByteArray("\x8c\x9f\x8d\xf5 Word\r\n"));
        ZunTest::putFile(dir.filePath("sub/bom.txt"), "\xEF\xBB\xBFword\n");
        ZunTest::putFile(dir.filePath("sub/deep/u16.txt"),
                         QByteArray("\xFF\xFEw\0o\0r\0d\0\n\0", 12));
        ZunTest::putFile(dir.filePath("sub/deep/words.txt"), "words\n");
        QCOMPARE(::symlink("..", QFile::encodeName(dir.filePath("sub/deep/up")).constData()), 0);
        InFilesParams p = findIn(dir.path(), "word");
        p.options.wholeWord = true;
        Ran ran = runIn(p);
        QStringList hits =
            ran.lines.mid(ran.outcome.firstResultLine,
                          ran.outcome.lastResultLine - ran.outcome.firstResultLine + 1);
        hits.sort();
        QCOMPARE(hits, (QStringList{dir.filePath("sjis.txt") + " (1,4):検索 Word",
                                    dir.filePath("sub/bom.txt") + " (1,1):word",
                                    dir.filePath("sub/deep/u16.txt") + " (1,1):word"}));
        QVERIFY(ran.lines.contains("対象ファイル : 4"));

        p.options.matchCase = true;
        p.descend = false;
        ran = runIn(p);
        QVERIFY(ran.lines.contains("対象ファイル : 1"));
        QCOMPARE(ran.outcome.totalHits, 0);
    }

    // A stop ends the run before the next file, and the summary still comes.
    void stopDuringARun()
    {
        QTemporaryDir dir;
        for (int i = 0; i < 20; ++i)
            ZunTest::putFile(dir.filePath(QStringLiteral("%1.txt").arg(i)),
                             QByteArray("x\n").repeated(500));
        std::atomic_bool stop{false};
        // The first lines reach the pane before any file is read: stop right there.
        const Ran ran = runIn(findIn(dir.path(), "x"), &stop,
                              [](const QStringList&, std::atomic_bool& flag) { flag = true; });
        QCOMPARE(ran.outcome.totalHits, 0);
        QCOMPARE(ran.lines,
                 (QStringList{"ディレクトリから検索", "ファイルを抽出しています。",
                              "対象ファイル : 0", "終了コマンドが発行されました。", "検索終了"}));
    }

    // Results come in the order the walk meets the files, whatever order the workers
    // finish them in: depth first, each folder as the file system lists it.
    void resultsInWalkOrder_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("one worker") << 1;
        QTest::newRow("more workers than cores") << 4;
    }
    void resultsInWalkOrder()
    {
        QFETCH(int, threads);
        QTemporaryDir dir;
        // Names made in falling order, folders among files, one file much larger than the
        // others so that it finishes last.
        const QStringList names{"zeta", "omega", "kappa", "delta", "beta", "alpha"};
        for (const QString& folder : names) {
            for (const QString& file : names)
                ZunTest::putFile(dir.filePath(folder + "/" + file + ".c"),
                                 file == "kappa" ? QByteArray("x hit\n").repeated(20000)
                                                 : QByteArray("hit\n"));
            ZunTest::putFile(dir.filePath(folder + ".txt"), "hit\n");
        }
        QStringList expected;
        readdirOrder(dir.path(), expected);
        QStringList sorted = expected;
        sorted.sort();
        QVERIFY2(expected != sorted, "the file system lists these names in name order");
        InFilesParams p = findIn(dir.path(), "hit");
        p.options.matchCase = true;
        p.threads = threads;
        QCOMPARE(hitFiles(runIn(p)), expected);
        p.options.regExp = true;
        p.findWord = "h\\w+";
        QCOMPARE(hitFiles(runIn(p)), expected);
    }

    // Results reach the pane while the walk still goes, in walk order, below a count of
    // files that is corrected once the walk has ended. The walk is held before its last
    // folder until a result has arrived.
    void resultsBeforeTheWalkEnds()
    {
        QTemporaryDir dir;
        for (int i = 0; i < 5; ++i)
            ZunTest::putFile(dir.filePath(QStringLiteral("d%1/hit.txt").arg(i)), "hit\n");
        QStringList files;
        readdirOrder(dir.path(), files);
        const QString lastFolder = QFileInfo(files.last()).path();

        std::mutex mutex;
        std::condition_variable arrived;
        bool resultSeen = false, heldUntilSeen = false;
        QString countWhileHeld;
        std::atomic_bool stop{false};
        QStringList lines;
        InFilesRun run(findIn(dir.path(), "hit"),
                       {[&](const QStringList& batch, int) {
                            lines << paneLinesOf(batch);
                            std::lock_guard lock(mutex);
                            if (!resultSeen && batch.join(QString()).contains(" (1,1):hit")) {
                                resultSeen = true;
                                countWhileHeld = lines.value(2);
                                arrived.notify_all();
                            }
                        },
                        [&](int index, const QString& text) { lines[index] = text; }},
                       stop);
        run.setFolderHook([&](const QString& folder) {
            if (folder != lastFolder)
                return;
            std::unique_lock lock(mutex);
            heldUntilSeen =
                arrived.wait_for(lock, std::chrono::seconds(10), [&] { return resultSeen; });
        });
        const InFilesOutcome outcome = run.run();
        QVERIFY2(heldUntilSeen, "no result arrived while the walk was held");
        QCOMPARE(countWhileHeld, QStringLiteral("対象ファイル : 4"));
        QCOMPARE(lines.mid(0, 4),
                 (QStringList{"ディレクトリから検索", "ファイルを抽出しています。",
                              "対象ファイル : 5", "ディレクトリでhitを検索しています。"}));
        QCOMPARE(outcome.firstResultLine, 4);
        QStringList results;
        for (const QString& file : files)
            results << file + " (1,1):hit";
        QCOMPARE(lines.mid(4, 5), results);
        QCOMPARE(lines.mid(9), (QStringList{"5件見つかりました。", "検索終了"}));
    }

    // A stop in the middle of a large run ends it within a second, with its summary.
    void stopOnALargeTree()
    {
        QTemporaryDir dir;
        const QByteArray hits = QByteArray("hit hit hit\n").repeated(20000);
        for (int i = 0; i < 300; ++i)
            ZunTest::putFile(dir.filePath(QStringLiteral("d%1/f%2.txt").arg(i % 7).arg(i)), hits);
        for (const bool regExp : {false, true}) {
            std::atomic_bool stop{false};
            QElapsedTimer sinceStop;
            InFilesParams p = findIn(dir.path(), regExp ? "h\\w+" : "hit");
            p.options.regExp = regExp;
            const Ran ran = runIn(p, &stop, [&](const QStringList& lines, std::atomic_bool& flag) {
                if (!flag && lines.size() > 100) {
                    flag = true;
                    sinceStop.start();
                }
            });
            QVERIFY(sinceStop.isValid());
            QVERIFY2(sinceStop.elapsed() < 1000, qPrintable(QString::number(sinceStop.elapsed())));
            QVERIFY(ran.lines.contains("終了コマンドが発行されました。"));
            QVERIFY(ran.outcome.totalHits < 300 * 60000);
            QCOMPARE(ran.lines.last(), QStringLiteral("検索終了"));
        }
    }

    // Files of 7-bit bytes are taken as UTF-8 without a guess, unless something in them can
    // make the guess say otherwise.
    void sevenBitFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("result"); // the text after the path; empty: no hit
        const EncodeResult jis = convertEncoding("検索 hit\n", u"utf8", u"iso2022jp");
        QVERIFY(jis.ok);
        QTest::newRow("plain") << QByteArray("a\n  hit\n") << " (2,3):  hit";
        QTest::newRow("ESC: ISO-2022-JP") << jis.bytes << " (1,4):検索 hit";
        QTest::newRow("NUL: UTF-16 without a mark")
            << QByteArray("h\0i\0t\0 \0x\0\n\0", 12) << " (1,1):hit x";
        QTest::newRow("a leading directive")
            << QByteArray("{%encoding ucs2le}\r\nhit\r\n") << QString();
        QTest::newRow("a brace that is no directive") << QByteArray("{x}\nhit\n") << " (2,1):hit";
    }
    void sevenBitFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, result);
        QTemporaryDir dir;
        ZunTest::putFile(dir.filePath("a.txt"), bytes);
        const Ran ran = runIn(findIn(dir.path(), "hit"));
        if (result.isEmpty()) {
            QCOMPARE(ran.outcome.totalHits, 0);
        } else {
            QCOMPARE(ran.outcome.totalHits, 1);
            QCOMPARE(ran.lines[ran.outcome.firstResultLine], dir.filePath("a.txt") + result);
        }
    }

    // A stopped replace still names every file it rewrote and counts its hits, so that open
    // pages of them are offered a reload.
    void stoppedReplaceNamesEveryRewrittenFile()
    {
        QTemporaryDir dir;
        QStringList files;
        for (int i = 0; i < 200; ++i) {
            files << dir.filePath(QStringLiteral("d%1/f%2.txt").arg(i % 5).arg(i));
            ZunTest::putFile(files.last(), QByteArray("old old\n").repeated(3000));
        }
        std::atomic_bool stop{false};
        InFilesParams p = findIn(dir.path(), "old");
        p.mode = InFilesMode::ReplaceInDirectory;
        p.replaceWord = "new";
        const Ran ran = runIn(p, &stop, [](const QStringList& lines, std::atomic_bool& flag) {
            if (lines.size() > 5)
                flag = true;
        });
        QVERIFY(ran.lines.contains("終了コマンドが発行されました。"));
        QStringList rewritten;
        for (const QString& file : files)
            if (ZunTest::fileContents(file).startsWith("new"))
                rewritten << file;
        QVERIFY(!rewritten.isEmpty());
        QVERIFY(rewritten.size() < files.size());
        QStringList named = ran.outcome.changedFiles;
        named.sort();
        rewritten.sort();
        QCOMPARE(named, rewritten);
        QCOMPARE(ran.outcome.totalHits, qsizetype(rewritten.size()) * 6000);
    }

    // The second byte of a Shift_JIS character can be an ASCII letter ("ア" is 83 41, "A"):
    // an ASCII word found in the bytes of such a file is no hit until the text says so.
    void shiftJisSecondBytes_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("regExp");
        QTest::addColumn<bool>("matchCase");
        QTest::newRow("plain, exact case") << "AB" << false << true;
        QTest::newRow("plain, either case") << "ab" << false << false;
        QTest::newRow("regular expression") << "A[B-C]" << true << true;
    }
    void shiftJisSecondBytes()
    {
        QFETCH(QString, word);
        QFETCH(bool, regExp);
        QFETCH(bool, matchCase);
        QTemporaryDir dir;
        // "アB" holds the bytes of "AB" but not the word.
        const EncodeResult sjis = convertEncoding(
            QByteArray("アウトプットの確認です。アB\r\nアウトプットの確認です。アB\r\nAB アB\r\n"),
            u"utf8", u"cp932");
        QVERIFY(sjis.ok);
        QCOMPARE(sjis.bytes.count("AB"), 4);
        ZunTest::putFile(dir.filePath("a.txt"), sjis.bytes);
        InFilesParams p = findIn(dir.path(), word);
        p.options.regExp = regExp;
        p.options.matchCase = matchCase;
        const Ran ran = runIn(p);
        QCOMPARE(ran.outcome.totalHits, 1);
        QCOMPARE(ran.lines[ran.outcome.firstResultLine], dir.filePath("a.txt") + " (3,1):AB アB");
    }

    // Case-blind, "k" and "s" also match the Kelvin sign and the long s: a file holding
    // only those is not passed over because its bytes lack the ASCII letters.
    void caseBlindPartnersBeyondAscii_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("regExp");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("long s, plain") << "size" << false << QByteArray("int \xC5\xBFize;\n");
        QTest::newRow("Kelvin sign, regular expression") << "ke." << true << QByteArray("a \xE2\x84\xAA" "ey\n");
        QTest::newRow("long s, regular expression") << "siz." << true << QByteArray("int \xC5\xBFize;\n");
    }
    void caseBlindPartnersBeyondAscii()
    {
        QFETCH(QString, word);
        QFETCH(bool, regExp);
        QFETCH(QByteArray, text);
        QTemporaryDir dir;
        ZunTest::putFile(dir.filePath("a.c"), text);
        InFilesParams p = findIn(dir.path(), word);
        p.options.regExp = regExp;
        const Ran ran = runIn(p);
        QCOMPARE(ran.outcome.totalHits, 1);
    }

    void badPatternSearchesNothing()
    {
        QTemporaryDir dir;
        ZunTest::putFile(dir.filePath("a.txt"), "a(\n");
        InFilesParams p = findIn(dir.path(), "a(");
        p.options.regExp = true;
        const Ran ran = runIn(p);
        QCOMPARE(ran.lines,
                 (QStringList{"ディレクトリから検索", "パラメータに誤りがあります", "検索終了"}));
    }

    // Regular expressions take each file's line breaks as line ends: finds report the
    // line, replacements leave every break whole.
    void regExpOverLineBreaks_data()
    {
        QTest::addColumn<QByteArray>("lineBreak");
        QTest::newRow("CR LF") << QByteArray("\r\n");
        QTest::newRow("LF") << QByteArray("\n");
        QTest::newRow("CR") << QByteArray("\r");
    }
    void regExpOverLineBreaks()
    {
        QFETCH(QByteArray, lineBreak);
        const QByteArray n = lineBreak;
        QTemporaryDir dir;
        const QString a = dir.filePath("a.txt");
        ZunTest::putFile(a, "ab" + n + "cb" + n);
        InFilesParams p = findIn(dir.path(), "b$");
        p.options.regExp = p.options.multiLine = true;
        QCOMPARE(runIn(p).lines.mid(4, 2), (QStringList{a + " (1,2):ab", a + " (2,2):cb"}));

        p.mode = InFilesMode::ReplaceInDirectory;
        p.findWord = QStringLiteral("(.*)");
        p.replaceWord = QStringLiteral("<$1>");
        QCOMPARE(runIn(p).outcome.totalHits, 3);
        QCOMPARE(ZunTest::fileContents(a), "<ab>" + n + "<cb>" + n + "<>");
        p.findWord = QStringLiteral("\\s");
        p.replaceWord = QStringLiteral("_");
        runIn(p);
        QCOMPARE(ZunTest::fileContents(a), QByteArray("<ab>_<cb>_<>"));
    }

    // A file or folder that cannot be read is named, and the run goes on.
    void unreadableEntriesAreReported()
    {
        QTemporaryDir dir;
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
        ZunTest::putFile(dir.filePath("ok.txt"), "hit\n");
        QCOMPARE(::symlink("gone.txt", QFile::encodeName(dir.filePath("dangling.txt")).constData()),
                 0);
        Ran ran = runIn(findIn(dir.path(), "hit"));
        QCOMPARE(ran.outcome.totalHits, 1);
        QVERIFY(std::any_of(ran.lines.begin(), ran.lines.end(), [&](const QString& l) {
            return l.startsWith("ファイルを読み込めませんでした。::" +
                                dir.filePath("dangling.txt"));
        }));
        QCOMPARE(ran.lines.last(), QStringLiteral("検索終了"));

        ZunTest::putFile(dir.filePath("locked/in.txt"), "hit\n");
        QCOMPARE(::chmod(QFile::encodeName(dir.filePath("locked")).constData(), 0), 0);
        const QString path = dir.path();
        QVERIFY(ZunTest::asUnprivileged([&path] {
            const Ran r = runIn(findIn(path, "hit"));
            return r.outcome.totalHits == 1 &&
                   std::any_of(r.lines.begin(), r.lines.end(), [&](const QString& l) {
                       return l.startsWith("このフォルダは読み込めません。::" + path + "/locked");
                   });
        }));
        QCOMPARE(::chmod(QFile::encodeName(dir.filePath("locked")).constData(), 0700), 0);
    }

    // Workers open files by name in folders the walk keeps open. The walk keeps no more of
    // them than leaves the rest of the program room to open files, with few descriptors
    // allowed too, and every file is still read.
    void foldersKeptOpenLeaveRoom()
    {
        QTemporaryDir dir;
        for (int i = 0; i < 300; ++i)
            ZunTest::putFile(dir.filePath(QStringLiteral("d%1/f.txt").arg(i)), "hit\n");
        // The first file takes the worker a while (it is decoded whole), so that the walk
        // has opened every folder it may before its last one.
        QStringList files;
        readdirOrder(dir.path(), files);
        const EncodeResult slow = convertEncoding(
            QByteArray("hit\n") + QString("アイウエオ漢字\n").repeated(1 << 20).toUtf8(), u"utf8",
            u"cp932");
        QVERIFY(slow.ok);
        ZunTest::putFile(files.first(), slow.bytes);
        const QString lastFolder = QFileInfo(files.last()).path();

        struct rlimit saved {};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
        struct rlimit few = saved;
        few.rlim_cur = 128;
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &few), 0);
        InFilesParams p = findIn(dir.path(), "hit");
        p.threads = 1;
        p.locale = QStringLiteral("ja_JP.UTF-8");
        std::atomic_bool stop{false};
        QStringList lines;
        InFilesRun run(p, {[&](const QStringList& batch, int) { lines << paneLinesOf(batch); }, {}},
                       stop);
        int opened = 0;
        run.setFolderHook([&](const QString& folder) {
            if (folder != lastFolder)
                return;
            std::vector<int> fds;
            for (int i = 0; i < 32; ++i)
                if (const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC); fd >= 0)
                    fds.push_back(fd);
            opened = int(fds.size());
            for (const int fd : fds)
                ::close(fd);
        });
        const InFilesOutcome outcome = run.run();
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &saved), 0);
        QCOMPARE(opened, 32);
        QCOMPARE(outcome.totalHits, 300);
        QVERIFY(!lines.join('\n').contains("ファイルを読み込めませんでした"));
    }

    // A pipe among the files holds no text: the run passes it and ends, though nothing
    // ever writes to it.
    void pipesAreNoText()
    {
        QTemporaryDir dir;
        ZunTest::putFile(dir.filePath("a.txt"), "hit\n");
        const QByteArray fifo = QFile::encodeName(dir.filePath("pipe.txt"));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        // Should a reader wait for a writer, one comes after a while, so that the test fails
        // instead of hanging.
        std::atomic_bool done{false}, unblocked{false};
        std::thread watchdog([&] {
            for (int i = 0; i < 100 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (done)
                return;
            unblocked = true;
            const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        });
        const Ran ran = runIn(findIn(dir.path(), "hit"));
        done = true;
        watchdog.join();
        QVERIFY(!unblocked);
        QCOMPARE(ran.outcome.totalHits, 1);
        QVERIFY(ran.lines.contains("対象ファイル : 2"));
    }

    // Replacing keeps each file's encoding, mark and line breaks; files without a match
    // are not touched; a file that cannot hold the new text is left as it was.
    void replaceKeepsEachFile()
    {
        QTemporaryDir dir;
        const QByteArray sjis("\x8c\x9f\x8d\xf5 old\r\nold\r\n");
        ZunTest::putFile(dir.filePath("sjis.txt"), sjis);
        ZunTest::putFile(dir.filePath("bom.txt"), "\xEF\xBB\xBFold\nx\n");
        ZunTest::putFile(dir.filePath("u16.txt"), QByteArray("\xFF\xFEo\0l\0d\0\r\0\n\0", 12));
        ZunTest::putFile(dir.filePath("cr.txt"), "a\rold\r");
        ZunTest::putFile(dir.filePath("none.txt"), "nothing\n");
        ZunTest::putFile(dir.filePath("lossy.txt"), sjis);
        InFilesParams p = findIn(dir.path(), "old", "*.txt");
        p.mode = InFilesMode::ReplaceInDirectory;
        p.replaceWord = QStringLiteral("新\nnew");
        Ran ran = runIn(p);
        QCOMPARE(ZunTest::fileContents(dir.filePath("sjis.txt")),
                 QByteArray("\x8c\x9f\x8d\xf5 \x90\x56\r\nnew\r\n\x90\x56\r\nnew\r\n"));
        QCOMPARE(ZunTest::fileContents(dir.filePath("bom.txt")),
                 QByteArray("\xEF\xBB\xBF\xE6\x96\xB0\nnew\nx\n"));
        QCOMPARE(ZunTest::fileContents(dir.filePath("u16.txt")),
                 QByteArray("\xFF\xFE\xB0\x65\r\0\n\0n\0e\0w\0\r\0\n\0", 18));
        QCOMPARE(ZunTest::fileContents(dir.filePath("cr.txt")),
                 QByteArray("a\r\xE6\x96\xB0\rnew\r"));
        QCOMPARE(ZunTest::fileContents(dir.filePath("none.txt")), QByteArray("nothing\n"));
        QCOMPARE(ran.outcome.totalHits, 7);
        QCOMPARE(ran.outcome.changedFiles.size(), 5);
        QVERIFY(ran.lines.contains(dir.filePath("sjis.txt") + " (1,4):検索 新"));
        QVERIFY(ran.lines.contains("対象 : 6ファイル"));
        QCOMPARE(ran.lines.mid(ran.lines.size() - 2),
                 (QStringList{"7件置換しました。", "置換終了"}));

        // An emoji has no Shift_JIS code.
        ZunTest::putFile(dir.filePath("lossy.txt"), sjis);
        p.findWord = QStringLiteral("new");
        p.replaceWord = QStringLiteral("😀");
        p.filter = dir.filePath("sjis.txt");
        p.singleFile = true;
        const QByteArray before = ZunTest::fileContents(dir.filePath("sjis.txt"));
        ran = runIn(p);
        QCOMPARE(ZunTest::fileContents(dir.filePath("sjis.txt")), before);
        QVERIFY(ran.lines.contains(
            "置換後の文字をこのファイルの文字コードで保存できないため書き込みませんでした。::" +
            dir.filePath("sjis.txt")));
    }

    // A project run looks at the file items of a subtree, each group's items before the
    // group's own entry; a missing file is named and the run goes on.
    void projectRun()
    {
        QTemporaryDir dir;
        ZunTest::putFile(dir.filePath("a.txt"), "hit\n");
        ZunTest::putFile(dir.filePath("b.txt"), "hit\n");
        ProjectModel project;
        ProjectNode* group = project.addGroup(project.root(), QStringLiteral("グループ"));
        ProjectNode* inner = project.addGroup(group, QStringLiteral("内側"));
        project.addItem(inner, dir.filePath("a.txt"), true);
        project.addItem(group, dir.filePath("gone.txt"), true);
        project.addItem(project.root(), dir.filePath("b.txt").replace('/', '\\'), true);
        QCOMPARE(projectRunPaths(*group),
                 (QStringList{dir.filePath("a.txt"), "内側", dir.filePath("gone.txt")}));

        InFilesParams p;
        p.mode = InFilesMode::FindInProject;
        p.projectFiles = projectRunPaths(*project.root());
        p.filter = QStringLiteral("*.*");
        p.findWord = QStringLiteral("hit");
        const Ran ran = runIn(p);
        QCOMPARE(ran.lines.mid(0, 4),
                 (QStringList{"プロジェクトから検索", "ファイルを抽出しています。",
                              "対象ファイル : 3", "プロジェクトでhitを検索しています。"}));
        QCOMPARE(ran.lines.mid(4, 3),
                 (QStringList{dir.filePath("a.txt") + " (1,1):hit",
                              "このファイルは存在しません。::" + dir.filePath("gone.txt"),
                              dir.filePath("b.txt") + " (1,1):hit"}));
    }
};

ZUN_TEST(TestInFilesRun)
#include "tst_infilesrun.moc"
