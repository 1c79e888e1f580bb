#include "zuntest.h"

#include <QStandardPaths>
#include <QStringList>
#include <cstdio>
#include <memory>

#ifdef ZUN_TEST_GUI
#include <QApplication>
using ZunTestApp = QApplication;
#else
#include <QCoreApplication>
using ZunTestApp = QCoreApplication;
#endif

namespace ZunTest {
std::vector<Entry>& registry()
{
    static std::vector<Entry> r;
    return r;
}
QString dataDir() { return QStringLiteral(ZUN_TEST_DATA_DIR); }
} // namespace ZunTest

namespace {

// Qt Test options that take the next argument as their value: that value is not a
// function name, however it looks.
bool takesValue(const QByteArray& option)
{
    static const char* const withValue[] = {
        "-o",           "-eventdelay",   "-keydelay",   "-mousedelay", "-maxwarnings",
        "-perfcounter", "-minimumvalue", "-minimumtotal", "-iterations", "-median",
        "-repeat",      "-seed",         "-platform"};
    for (const char* o : withValue) {
        if (option == o)
            return true;
    }
    return false;
}

// One name from the command line: "function", "function:tag", "Class::function" or
// "Class::function:tag".
struct Selection {
    QByteArray className; // empty: any class
    QByteArray function;
    QByteArray argument; // what Qt Test gets: the name without the class
    bool matched = false;
};

Selection parseSelection(const QByteArray& arg)
{
    Selection s;
    s.argument = arg;
    const qsizetype scope = arg.indexOf("::");
    if (scope > 0) {
        s.className = arg.left(scope);
        s.argument = arg.mid(scope + 2);
    }
    const qsizetype tag = s.argument.indexOf(':');
    s.function = tag < 0 ? s.argument : s.argument.left(tag);
    return s;
}

bool hasSlot(const QMetaObject* meta, const QByteArray& function)
{
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod m = meta->method(i);
        if (m.methodType() == QMetaMethod::Slot && m.name() == function)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // Tests never touch a real user's settings or data folders.
    QStandardPaths::setTestModeEnabled(true);
    ZunTestApp app(argc, argv);
    // QApplication has taken its own options (-platform, -style ...) out of argv by now.

    QList<QByteArray> options;
    std::vector<Selection> selections;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg.startsWith('-')) {
            options << arg;
            if (takesValue(arg) && i + 1 < argc)
                options << QByteArray(argv[++i]);
        } else {
            selections.push_back(parseSelection(arg));
        }
    }

    // Qt Test ends the process on a function its class does not have, so each class
    // gets only the names it owns; a name that no class owns is refused up front.
    struct Run {
        const ZunTest::Entry* entry;
        QList<QByteArray> names;
    };
    std::vector<Run> runs;
    for (const auto& entry : ZunTest::registry()) {
        Run run{&entry, {}};
        for (auto& s : selections) {
            if (!s.className.isEmpty() && s.className != entry.meta->className())
                continue;
            if (hasSlot(entry.meta, s.function)) {
                run.names << s.argument;
                s.matched = true;
            }
        }
        if (selections.empty() || !run.names.isEmpty())
            runs.push_back(std::move(run));
    }
    bool unknown = false;
    for (const auto& s : selections) {
        if (!s.matched) {
            std::fprintf(stderr, "Unknown test function: '%s'.\n",
                         (s.className.isEmpty() ? s.function : s.className + "::" + s.function)
                             .constData());
            unknown = true;
        }
    }
    if (unknown) {
        std::fprintf(stderr, "Test classes in %s:", argv[0]);
        for (const auto& entry : ZunTest::registry())
            std::fprintf(stderr, " %s", entry.meta->className());
        std::fprintf(stderr, "\n(-functions lists the functions of each.)\n");
        return 2;
    }

    int failures = 0;
    for (const auto& run : runs) {
        QList<QByteArray> args = options;
        args << run.names;
        std::vector<char*> runArgv{argv[0]};
        for (auto& a : args)
            runArgv.push_back(a.data());
        std::unique_ptr<QObject> test(run.entry->make());
        failures += QTest::qExec(test.get(), int(runArgv.size()), runArgv.data());
    }
    return failures == 0 ? 0 : 1;
}
