#pragma once
// A shown main window in a temporary installation whose boxes, input boxes, file
// choosers and own dialogs are answered by the test, with helpers to build projects.
#include "projects/core/projectmodel.h"
#include "projects/ui/zunTreeView.h"
#include "tools/ui/zunDialogExec.h"
#include "tools/ui/zunFileDialog.h"
#include "tools/ui/zunInputBox.h"
#include "tools/ui/zunMessage.h"
#include "zuninstall.h"
#include "zunmessages.h"
#include "zuntest.h"

#include "documents/ui/zunAppPage.h"

#include <QAction>
#include <QMenu>
#include <optional>

namespace ProjectUi {

// One line per node: two blanks per level, then the caption.
inline QStringList shape(const Zun::ProjectModel& model)
{
    QStringList out;
    model.forEachNode(
        [&out](Zun::ProjectNode* n) { out << QString(n->level() * 2, u' ') + n->caption(); });
    return out;
}

inline Zun::ProjectNode* byCaption(const Zun::ProjectModel& model, const QString& caption)
{
    Zun::ProjectNode* found = nullptr;
    model.forEachNode([&](Zun::ProjectNode* n) {
        if (!found && n->caption() == caption)
            found = n;
    });
    return found;
}

struct Window {
    ZunTest::Installation inst;
    std::unique_ptr<TForm1Zunfor> form;
    // Boxes shown, as "caption|text", and the answers to give in order (when none is
    // queued: Yes if offered, else the first button).
    ZunTest::MessageBoxes boxes{ZunTest::firstOffered({QMessageBox::Yes, QMessageBox::Ok,
                                                       QMessageBox::No, QMessageBox::Cancel},
                                                      QMessageBox::Ok),
                                ZunTest::MessageBoxes::Log::CaptionAndText};
    QStringList& messages = boxes.log;
    QList<QMessageBox::StandardButton>& answers = boxes.answers;
    // File choosers: the requests seen and the answers to give (none queued: cancel).
    QList<Zun::FileDialogRequest> fileRequests;
    QList<Zun::FileDialogAnswer> files;
    QList<std::optional<QString>> inputs;
    // Our own modal dialogs: run on the shown dialog instead of exec().
    std::function<int(QDialog*)> dialog;

    Window()
    {
        Zun::setFileDialogHook([this](const Zun::FileDialogRequest& r) {
            fileRequests << r;
            return files.isEmpty() ? Zun::FileDialogAnswer{} : files.takeFirst();
        });
        Zun::setInputHook([this](const Zun::InputRequest&) {
            return inputs.isEmpty() ? std::optional<QString>() : inputs.takeFirst();
        });
        Zun::setDialogExecHook([this](QDialog* d) { return dialog ? dialog(d) : 0; });
        QDir(inst.path(".")).mkpath("prj");
        QDir(inst.path(".")).mkpath("work");
    }
    ~Window()
    {
        form.reset();
        Zun::setFileDialogHook({});
        Zun::setInputHook({});
        Zun::setDialogExecHook({});
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void start()
    {
        form = inst.start();
        form->resize(900, 600);
        ZunTest::showActive(form.get());
    }
    // A file under work/ with some bytes; returns its full path.
    QString file(const QString& rel, const QByteArray& bytes = "x\n")
    {
        const QString path = inst.path("work/" + rel);
        QDir().mkpath(QFileInfo(path).absolutePath());
        inst.write("work/" + rel, bytes);
        return path;
    }
    static Zun::FileDialogAnswer chosen(const QStringList& paths)
    {
        Zun::FileDialogAnswer a;
        a.accepted = true;
        a.files = paths;
        return a;
    }
    // Runs a command of the Project category as a menu click does.
    void run(const char* name)
    {
        QAction* a = form->menuAction(QLatin1String(name));
        QVERIFY2(a, name);
        a->trigger();
    }
    // Closing waits for the editors' background word collection.
    bool closeWhenIdle()
    {
        const auto edits = form->findChildren<TZunEdit*>();
        if (!QTest::qWaitFor([&] {
                return std::all_of(edits.begin(), edits.end(),
                                   [](TZunEdit* e) { return e->ThreadIdle.load(); });
            }))
            return false;
        return form->close();
    }
    TZunTree* tree() const { return form->currentProjectTree(); }
    Zun::ProjectModel* model() const { return form->currentProject(); }
    void select(const QString& caption)
    {
        Zun::ProjectNode* n = byCaption(*model(), caption);
        QVERIFY2(n, qPrintable(caption));
        tree()->selectNode(n);
    }
    // A new project: root { group { files... } }, trash.
    void newProjectWithGroup(const QString& group, const QStringList& filePaths)
    {
        run("menuProjectsMakePrj");
        Zun::ProjectModel* m = model();
        QVERIFY(m);
        Zun::ProjectNode* g = m->addGroup(m->root(), group);
        m->addFiles(g, filePaths);
        tree()->expandAll();
    }
};

} // namespace ProjectUi
