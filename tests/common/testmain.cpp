#include "zuntest.h"

#include <QStandardPaths>
#include <memory>

#ifdef ZUN_TEST_GUI
#include <QApplication>
using ZunTestApp = QApplication;
#else
#include <QCoreApplication>
using ZunTestApp = QCoreApplication;
#endif

namespace ZunTest {
std::vector<Factory>& registry()
{
    static std::vector<Factory> r;
    return r;
}
QString dataDir() { return QStringLiteral(ZUN_TEST_DATA_DIR); }
} // namespace ZunTest

int main(int argc, char** argv)
{
    // Tests never touch a real user's settings or data folders.
    QStandardPaths::setTestModeEnabled(true);
    ZunTestApp app(argc, argv);
    int failures = 0;
    for (const auto& make : ZunTest::registry()) {
        std::unique_ptr<QObject> test(make());
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
