#pragma once
// A temporary installation for widget tests: bin/ (the program's folder), cfg/ and ext/
// with the stock group files. Files can be written and read relative to its root, lines
// of the main configuration changed, and main windows started on it.
#include "app/ui/zunMainForm.h"
#include "config/core/cfgstore.h"
#include "editor/ui/zunEditPage.h"

#include "zunfiles.h"
#include "zunpages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QtTest>
#include <memory>

namespace ZunTest {

class Installation {
public:
    Installation() { makeStockInstallation(m_dir.path()); }
    QString path(const QString& rel) const { return m_dir.filePath(rel); }
    QByteArray read(const QString& rel) const
    {
        QFile f(path(rel));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void write(const QString& rel, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(path(rel)).path());
        QFile f(path(rel));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    void replaceIn(const QString& rel, const QByteArray& from, const QByteArray& to) const
    {
        QByteArray bytes = read(rel);
        QVERIFY2(bytes.contains(from), from.constData());
        write(rel, bytes.replace(from, to));
    }
    // The default main configuration with some keyed lines replaced: {section, new line}.
    void writeConfig(const QList<std::pair<QString, QString>>& changes) const
    {
        QStringList cfg = Zun::defaultMainConfigLines();
        for (const auto& [section, line] : changes) {
            const int h = cfg.indexOf("[" + section + "]");
            QVERIFY2(h >= 0, qPrintable(section));
            const QString key = line.left(line.indexOf('=') + 1);
            int i = h + 1;
            while (i < cfg.size() && !cfg[i].startsWith(key))
                ++i;
            QVERIFY2(i < cfg.size(), qPrintable(line));
            cfg[i] = line;
        }
        write("cfg/zunforo.zcf", Zun::cfgBytesFromLines(cfg));
    }
    std::unique_ptr<TForm1Zunfor> start() const
    {
        TForm1Zunfor::Options o;
        o.programDir = path("bin");
        o.registerInstance = false;
        return std::make_unique<TForm1Zunfor>(o);
    }

private:
    QTemporaryDir m_dir;
};

// Shows a window and waits until it is the active one (focus tests need that).
inline void showActive(QWidget* w)
{
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
}

// A shown window with one file written, opened and focused in a text page.
struct OpenedPage {
    Installation inst;
    std::unique_ptr<TForm1Zunfor> form;
    TZunEdit* edit = nullptr;
    bool open(const QString& rel, const QByteArray& bytes)
    {
        inst.write(rel, bytes);
        form = inst.start();
        showActive(form.get());
        if (!form->procOpenFile(inst.path(rel)))
            return false;
        form->procRefresh();
        edit = ZunTest::focusedEdit(form);
        edit->setFocus();
        return QTest::qWaitFor([this] { return edit->hasFocus(); });
    }
};

} // namespace ZunTest
