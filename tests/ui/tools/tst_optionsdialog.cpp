// The editor-option dialog opened from the Tools menu: what OK writes to the settings
// files and applies at once, what Cancel leaves alone, the language-group sequences over
// several showings against the files on disk, key capture and reading another file.
#include "config/core/cfgstore.h"
#include "tools/ui/zunDialogExec.h"
#include "tools/ui/zunEditerOption.h"
#include "tools/ui/zunFileDialog.h"
#include "zuninstall.h"
#include "zunmessages.h"
#include "zunfiles.h"
#include "zuntest.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>

using namespace Zun;

namespace {

using Act = std::function<void(TForm6ZunOption*)>;

// Opens the dialog through the menu handler; `act` plays the user and ends it.
void runDialog(TForm1Zunfor* form, const Act& act)
{
    // Set only when the hook saw the option dialog, so a menu handler that never opened it fails
    // the check below.
    bool shown = false;
    // The hook runs in place of exec. Any other dialog returns 0 untouched. The option dialog is
    // shown so that visibility and key events behave, act plays the user, and the dialog's result
    // becomes exec's value.
    setDialogExecHook([&](QDialog* d) {
        auto* dialog = qobject_cast<TForm6ZunOption*>(d);
        if (!dialog)
            return 0;
        shown = true;
        dialog->show();
        act(dialog);
        return dialog->result();
    });
    form->menuToolEditorOptionClick();
    // Cleared at once so that later dialogs in the test run normally.
    setDialogExecHook({});
    QVERIFY(shown);
}

// Every settings file and group file of the installation, as lines.
QMap<QString, QStringList> settingsFiles(const ZunTest::Installation& inst)
{
    // Keys are paths relative to the installation: the three fixed files plus every .zkw in ext,
    // in name order. A created or deleted group file therefore appears in or vanishes from the
    // map.
    QMap<QString, QStringList> out;
    for (const char* f : {"cfg/zunforo.zcf", "cfg/zunforo.zsc", "cfg/zunforo.zus"})
        out.insert(QLatin1String(f), cfgLinesFromBytes(inst.read(QLatin1String(f))));
    for (const QString& f : QDir(inst.path("ext")).entryList({"*.zkw"}, QDir::Files, QDir::Name))
        out.insert("ext/" + f, cfgLinesFromBytes(inst.read("ext/" + f)));
    return out;
}

// "file: -line, +line" for every file whose lines differ.
QStringList fileChanges(const QMap<QString, QStringList>& before,
                        const QMap<QString, QStringList>& after)
{
    QStringList out;
    // The sorted union of both key sets gives a stable order. A name present only before is
    // reported as removed, one present only after as new, and one present in both lists its
    // changed lines, e.g. cfg/zunforo.zcf: -width=2;, +width=8;.
    QStringList names = before.keys() + after.keys();
    names.removeDuplicates();
    names.sort();
    for (const QString& name : std::as_const(names)) {
        if (!after.contains(name)) {
            out << name + ": removed";
            continue;
        }
        if (!before.contains(name)) {
            out << name + ": new";
            continue;
        }
        const QStringList d = ZunTest::changedLines(before.value(name), after.value(name));
        if (!d.isEmpty())
            out << name + ": " + d.join(", ");
    }
    return out;
}

void selectGroup(TForm6ZunOption* d, const QString& name)
{
    // findText matches the whole entry, so a name that is only part of a group's name finds
    // nothing.
    const int i = d->ComboBoxExtSelect->findText(name);
    QVERIFY2(i >= 0, qPrintable(name));
    d->ComboBoxExtSelect->setCurrentIndex(i);
}

QRadioButton* radioItem(QGroupBox* group, int item)
{
    // Picks the radio button by its place among the group's children; value() yields null past the
    // end.
    return group->findChildren<QRadioButton*>().value(item);
}

} // namespace

class TestOptionsDialog : public QObject {
    Q_OBJECT
    ZunTest::MessageBoxes m_boxes{ZunTest::MessageBoxes::Log::CaptionAndText};
    // Each entry is a box's caption and text joined by |, as the expected messages show.
    QStringList& m_messages = m_boxes.log;

private slots:
    // Test mode makes QStandardPaths return test locations instead of the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // The message log starts empty for every row.
    void init() { m_boxes.clear(); }
    void cleanup()
    {
        // Hooks are reset after every test, so a test that fails midway leaves none behind for the
        // next.
        setDialogExecHook({});
        TForm6ZunOption::setColourChooser({});
        setFileDialogHook({});
    }

    // One value changed on each page: OK writes exactly those changes and the window
    // and the open document take them at once; Cancel writes and changes nothing.
    void changeOnEveryPage_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void changeOnEveryPage()
    {
        QFETCH(bool, ok);
        ZunTest::OpenedPage page;
        QVERIFY(page.open("work/a.cpp", "int main() {}\r\n"));
        TForm1Zunfor* form = page.form.get();
        // Writes the current options first, so the before snapshot is the state the dialog starts
        // from.
        QVERIFY(form->procSaveAppOption());
        const auto before = settingsFiles(page.inst);
        const Settings settingsBefore = form->settings();
        // Every colour request answers 0x123456, which the group file stores as 5649426, i.e.
        // 0x56·65536 + 0x34·256 + 0x12, with blue in the high byte.
        TForm6ZunOption::setColourChooser([](const QColor&, const QString&) {
            return std::optional<QColor>(QColor(0x12, 0x34, 0x56));
        });

        runDialog(form, [&](TForm6ZunOption* d) {
            d->SpinEditGenFontSizeEditor->setValue(12);                 // 全般
            radioItem(d->RadioGroupEditTabWidth, 1)->click();           // 編集: 4
            radioItem(d->RadioGroupLayoutRightEdge, 2)->click();        // ﾚｲｱｳﾄ: 120
            // Flips output from 1 to 0 in the main file.
            d->CheckBoxColorGroupOut->click();                          // 表示色
            QCOMPARE(d->ComboBoxColorGroup->currentText(), "C/C++/C#"); // the document's set
            // A double click on row 0, column 2 asks the chooser, and the answer lands in c.zkw.
            d->StringGridColorGroupDblClick(0, 2);
            selectGroup(d, "Java"); // 拡張子
            auto* memo =
                d->PanelExtGroups->currentWidget()->findChild<QPlainTextEdit*>("MemoUsrKeyword");
            // The line break becomes a space and the trailing semicolon is dropped, giving
            // key=List Map; on disk and List Map in memory.
            memo->setPlainText("List\nMap;");
            d->ComboBoxSCKeyCategory->setCurrentIndex(4); // ｷｰｶｽﾀﾏｲｽﾞ
            d->ListBoxSCKeyAction->setCurrentRow(0);
            // The key is written to the shortcut file as Shift+Ctrl+K, though the field shows
            // Ctrl+Shift+K.
            QTest::keyClick(d->LabeledEditShortCut, Qt::Key_K,
                            Qt::ControlModifier | Qt::ShiftModifier);
            QCOMPARE(d->LabeledEditShortCut->text(), "Ctrl+Shift+K");
            d->ButtonRegistKey->click();
            d->ValueListUserText->setCurrentCell(3, 1); // 定型文
            d->MemoUserTextContents->setPlainText("hello\nworld");
            d->ButtonSetText->click();
            (ok ? d->ButtonOptOK : d->ButtonOptCancel)->click();
        });
        // No box may appear in either row.
        QCOMPARE(m_messages, QStringList());
        const QStringList changes = fileChanges(before, settingsFiles(page.inst));
        // After Cancel nothing changes on disk, and both the form's settings and the page keep tab
        // width 2.
        if (!ok) {
            QCOMPARE(changes, QStringList());
            QCOMPARE(form->settings().tabWidth, settingsBefore.tabWidth);
            QCOMPARE(page.edit->tabWidth(), 2);
            return;
        }
        // The tab width is stored as the width itself (2 to 4), while the right edge is stored as
        // its radio index in num (1 to 2).
        QCOMPARE(
            changes,
            (QStringList{"cfg/zunforo.zcf: -size=9;, -width=2;, -num=1;, -output=1;, +size=12;, "
                         "+width=4;, +num=2;, +output=0;",
                         "cfg/zunforo.zsc: -0=Unknown;, +0=Shift+Ctrl+K;",
                         "cfg/zunforo.zus: -3=;, +3=hello, +world;",
                         "ext/c.zkw: -edit_text_gen=1973790;, +edit_text_gen=5649426;",
                         "ext/java.zkw: -" + before.value("ext/java.zkw").filter("key=").last() +
                             ", +key=List Map;"}));
        // Applied at once.
        QCOMPARE(form->settings().tabWidth, 4);
        // The open page takes the new tab width, font size and right edge without being reopened.
        QCOMPARE(page.edit->tabWidth(), 4);
        QCOMPARE(page.edit->font().pointSize(), 12);
        QCOMPARE(page.edit->edgeColumn(), 120);
        // Category 4, row 0 is the editor-option command, so its menu action gets the new key.
        QCOMPARE(form->menuAction("menuToolEditorOption")->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
        QCOMPARE(form->userTexts().value(3), "hello\r\nworld");
        // Index 2 of the stock list is Java.
        QCOMPARE(form->extGroups().value(2).userKeywords, "List Map");
    }

    // Several showings in a row; each ends with OK or Cancel. After the last the group
    // folder and the window's groups hold exactly what the OKs asked for.
    void groupSequences_data()
    {
        QTest::addColumn<QStringList>("showings"); // "op,op|ok" or "op|cancel"
        QTest::addColumn<QStringList>("extChanges");
        QTest::addColumn<QStringList>("groups");
        // The seven groups of a fresh installation, in list order.
        const QStringList stock{"C/C++/C#", "Pascal/Delphi", "Java", "Visual Basic",
                                "HTML/XML", "SQL",           "PHP"};
        // An add followed by Cancel leaves no file behind, even after page switches.
        QTest::newRow("add, Cancel") << QStringList{"add:Rust|cancel"} << QStringList{} << stock;
        QTest::newRow("add, pages switched, Cancel")
            << QStringList{"add:Rust,page:0,page:4|cancel"} << QStringList{} << stock;
        QTest::newRow("add, OK") << QStringList{"add:Rust|ok"} << QStringList{"ext/Rust.zkw: new"}
                                 << stock + QStringList{"Rust"};
        // The later Cancel and the OK without ops must keep Java out of the list.
        QTest::newRow("delete, OK; Cancel; OK")
            << QStringList{"delete:Java|ok", "|cancel", "|ok"} << QStringList{}
            << QStringList{"C/C++/C#", "Pascal/Delphi", "Visual Basic", "HTML/XML", "SQL", "PHP"};
        // Renaming writes a file under the new name, drops sql.zkw and keeps the group in the same
        // place.
        QTest::newRow("rename, OK")
            << QStringList{"rename:SQL:MySQL|ok"}
            << QStringList{"ext/MySQL.zkw: new", "ext/sql.zkw: removed"}
            << QStringList{"C/C++/C#", "Pascal/Delphi", "Java", "Visual Basic",
                           "HTML/XML", "MySQL",         "PHP"};
        // Text in the name field alone, with no button pressed, changes nothing.
        QTest::newRow("name typed without rename, OK")
            << QStringList{"name:Other|ok"} << QStringList{} << stock;
        QTest::newRow("rename, Cancel")
            << QStringList{"rename:SQL:MySQL|cancel"} << QStringList{} << stock;
    }
    void groupSequences()
    {
        ZunTest::OpenedPage page;
        QVERIFY(page.open("work/a.sql", "select 1;\r\n"));
        TForm1Zunfor* form = page.form.get();
        QVERIFY(form->procSaveAppOption());
        const auto before = settingsFiles(page.inst);
        QFETCH(QStringList, showings);
        for (const QString& showing : showings) {
            // The part before | holds the comma-separated ops. An empty part yields no ops, so |ok
            // is a plain OK.
            const QStringList ops = showing.section('|', 0, 0).split(',', Qt::SkipEmptyParts);
            const bool ok = showing.section('|', 1) == "ok";
            runDialog(form, [&](TForm6ZunOption* d) {
                for (const QString& op : ops) {
                    const QStringList p = op.split(':');
                    if (p[0] == "add") {
                        d->LabeledEditExtGroup->setText(p[1]);
                        d->ButtonAddNewExtGroup->click();
                    } else if (p[0] == "rename") {
                        selectGroup(d, p[1]);
                        d->LabeledEditExtGroup->setText(p[2]);
                        d->ButtonChgExtGroupName->click();
                    } else if (p[0] == "delete") {
                        selectGroup(d, p[1]);
                        d->ButtonDeleteExtGroup->click();
                    } else if (p[0] == "name") {
                        d->LabeledEditExtGroup->setText(p[1]);
                    } else if (p[0] == "page") {
                        d->PageControlZunOption->setCurrentIndex(p[1].toInt());
                    }
                }
                // Cancel by Esc: the button is off after an add or a delete.
                if (ok)
                    d->ButtonOptOK->click();
                else
                    QTest::keyClick(d, Qt::Key_Escape);
            });
        }
        QCOMPARE(m_messages, QStringList());
        QStringList changes;
        // Each ext line is reduced to new, removed or changed, so rows need not spell out line
        // diffs.
        for (const QString& c : fileChanges(before, settingsFiles(page.inst)))
            if (c.startsWith("ext/"))
                changes << c.section(':', 0, 0) + ':' +
                               (c.endsWith(": new")       ? " new"
                                : c.endsWith(": removed") ? " removed"
                                                          : " changed");
        QCOMPARE(changes, ZUN_DATA(QStringList, extChanges));
        QStringList names;
        // Every group left in the form's list is checked against the file its path names.
        for (const ExtGroup& g : form->extGroups()) {
            names << g.name;
            // The file of every group names that group.
            QCOMPARE(CfgStore::getS(
                         cfgLinesFromBytes(page.inst.read("ext/" + QFileInfo(g.path).fileName())),
                         "extensionname", "name="),
                     g.name);
        }
        QCOMPARE(names, ZUN_DATA(QStringList, groups));
    }

    void groupNameRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // HTML is contained in HTML/XML and is refused as a duplicate; the expected string is
        // caption|text.
        QTest::newRow("part of a group's name")
            << "HTML"
            << "グループ名重複確認 : HTML|HTML: この名称は既に登録されています。";
        QTest::newRow("empty") << ""
                               << "グループ名確認|グループ名を入力して下さい。";
        // ../x would leave the ext folder; its file would land at the installation's top as x.zkw,
        // which is checked below.
        QTest::newRow("outside the folder")
            << "../x"
            << "グループ名確認 : ../x|../x: この名称はファイル名に使えません。\n"
               "/ \\ : * ? \" < > | ; と「..」、先頭の「.」は使えません。";
    }
    void groupNameRefused()
    {
        ZunTest::Installation inst;
        auto form = inst.start();
        QVERIFY(form->procSaveAppOption());
        const auto before = settingsFiles(inst);
        QFETCH(QString, name);
        runDialog(form.get(), [&](TForm6ZunOption* d) {
            d->LabeledEditExtGroup->setText(name);
            // The slot is called directly. Cancel must then still be enabled, because a refused
            // add changes nothing.
            d->ButtonAddNewExtGroupClick();
            QVERIFY(d->ButtonOptCancel->isEnabled());
            // OK afterwards must write nothing at all.
            d->ButtonOptOK->click();
        });
        QCOMPARE(m_messages, QStringList{ZUN_DATA(QString, message)});
        QCOMPARE(fileChanges(before, settingsFiles(inst)), QStringList());
        QVERIFY(!QFileInfo::exists(inst.path("x.zkw")));
    }

    // Only a language group's own set can be edited; the built-in sets stay as they are.
    void colourCell_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<bool>("space"); // Space on the cell instead of a double click
        QTest::addColumn<bool>("asked");
        // Light and Navy are built-in sets and ask for nothing; Java and SQL are group sets and do
        // ask.
        QTest::newRow("built-in set") << "Light" << false << false;
        QTest::newRow("built-in set, Space") << "Navy" << true << false;
        QTest::newRow("group's set") << "Java" << false << true;
        QTest::newRow("group's set, Space") << "SQL" << true << true;
    }
    void colourCell()
    {
        ZunTest::Installation inst;
        auto form = inst.start();
        QStringList titles;
        TForm6ZunOption::setColourChooser([&titles](const QColor&, const QString& title) {
            titles << title;
            return std::optional<QColor>(Qt::red);
        });
        ColourRecord shown{};
        runDialog(form.get(), [&](TForm6ZunOption* d) {
            // Page 3 holds the colour grid. Row 7, column 2 is the cell whose chooser title the
            // group rows expect.
            d->PageControlZunOption->setCurrentIndex(3);
            d->ComboBoxColorGroup->setCurrentText(ZUN_DATA(QString, set));
            d->StringGridColorGroup->setCurrentCell(7, 2);
            if (ZUN_DATA(bool, space))
                QTest::keyClick(d->StringGridColorGroup, Qt::Key_Space);
            else
                d->StringGridColorGroupDblClick(7, 2);
            // Reads the column-2 background of every row before Cancel, so only what the grid
            // displays is checked.
            for (int row = 0; row < kColourCount; ++row)
                shown[row] = d->StringGridColorGroup->item(row, 2)->background().color().rgb();
            d->ButtonOptCancel->click();
        });
        QFETCH(bool, asked);
        // The chooser is asked once, titled with row 7's name, and only for group sets.
        QCOMPARE(titles, asked ? QStringList{"コメント"} : QStringList());
        QCOMPARE(QColor::fromRgb(QRgb(shown[7])) == QColor(Qt::red), asked);
    }

    void keyCapture_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("field");   // after the key, before 登録
        QTest::addColumn<QString>("message"); // after 登録; empty: none
        QTest::addColumn<QString>("listed");  // the command's line after 登録
        const int ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
        // The key is already taken by the save-as command and is matched whatever the modifier
        // order, so the command's line stays without a key.
        QTest::newRow("stored in another modifier order")
            << int(Qt::Key_A) << (ctrl | shift) << "Ctrl+Shift+A"
            << "ショートカットキー重複確認 : Ctrl+Shift+A|Ctrl+Shift+A: "
               "このキーは既に使用されています。\n"
               "(ファイル - 別名で保存)"
            << "エディタオプション   ";
        QTest::newRow("a free key is stored") << int(Qt::Key_F6) << ctrl << "Ctrl+F6"
                                              << ""
                                              << "エディタオプション   Ctrl+F6";
        // Ctrl alone leaves Ctrl+ in the field, and registering it is refused.
        QTest::newRow("modifier without a key")
            << int(Qt::Key_Control) << ctrl << "Ctrl+"
            << "ショートカットキー確認 : Ctrl+|Ctrl+: "
               "キーが指定されていません。修飾キーと一緒にキーを押して下さい。"
            << "エディタオプション   ";
        // F5 without a modifier is not captured. Registering the empty field leaves the line
        // blank, with no message.
        QTest::newRow("F5 alone leaves the field") << int(Qt::Key_F5) << 0 << ""
                                                   << ""
                                                   << "エディタオプション   ";
        // Ctrl+Tab is captured instead of moving focus; the field spells it Ctrl+TAB and the list
        // spells it Ctrl+Tab.
        QTest::newRow("Tab taken as a key") << int(Qt::Key_Tab) << ctrl << "Ctrl+TAB"
                                            << ""
                                            << "エディタオプション   Ctrl+Tab";
    }
    void keyCapture()
    {
        ZunTest::Installation inst;
        auto form = inst.start();
        runDialog(form.get(), [&](TForm6ZunOption* d) {
            // Page 5, category 4, row 0 is the editor-option command.
            d->PageControlZunOption->setCurrentIndex(5);
            d->ComboBoxSCKeyCategory->setCurrentIndex(4);
            d->ListBoxSCKeyAction->setCurrentRow(0);
            d->LabeledEditShortCut->setFocus();
            QTest::keyClick(d->LabeledEditShortCut, Qt::Key(ZUN_DATA(int, key)),
                            Qt::KeyboardModifiers(ZUN_DATA(int, modifiers)));
            QCOMPARE(d->LabeledEditShortCut->text(), ZUN_DATA(QString, field));
            QVERIFY(d->isVisible()); // no key reached the dialog's buttons
            d->ButtonRegistKey->click();
            QCOMPARE(d->ListBoxSCKeyAction->item(0)->text(), ZUN_DATA(QString, listed));
            d->ButtonOptCancel->click();
        });
        const QString message = ZUN_DATA(QString, message);
        QCOMPARE(m_messages, message.isEmpty() ? QStringList() : QStringList{message});
    }

    void enterAndEscape_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        // Enter in a keyword memo accepts the dialog, Esc in the shortcut field rejects it, and
        // the user-text memo keeps Enter as a line break.
        QTest::newRow("Enter in a keyword memo confirms")
            << "MemoSysKeyword" << int(Qt::Key_Return) << int(QDialog::Accepted);
        QTest::newRow("Esc in the shortcut field cancels")
            << "LabeledEditShortCut" << int(Qt::Key_Escape) << int(QDialog::Rejected);
        QTest::newRow("Enter in the user-text memo is a line break")
            << "MemoUserTextContents" << int(Qt::Key_Return) << -1;
    }
    void enterAndEscape()
    {
        ZunTest::Installation inst;
        auto form = inst.start();
        // Stays -2 only if the act never ran.
        int result = -2;
        runDialog(form.get(), [&](TForm6ZunOption* d) {
            // -1 marks a dialog the key left open; result() is read only once the key has closed
            // it.
            d->setResult(-1);
            QWidget* w = d->findChild<QWidget*>(ZUN_DATA(QString, widget));
            QVERIFY(w);
            QTest::keyClick(w, Qt::Key(ZUN_DATA(int, key)));
            result = d->isVisible() ? -1 : d->result();
            d->ButtonOptCancel->click();
        });
        QCOMPARE(result, ZUN_DATA(int, result));
    }

    // Another settings file: values the store cannot read, or the controls cannot show,
    // take the key's default, said once; nothing is written before OK.
    void readAnotherFile()
    {
        ZunTest::Installation inst;
        auto form = inst.start();
        QVERIFY(form->procSaveAppOption());
        // width=8 is a valid tab width, size=abc cannot be read, and num=7 lies past the
        // right-edge radios.
        QStringList other = defaultMainConfigLines();
        other[other.indexOf("width=2;")] = "width=8;";
        other[other.indexOf("size=9;")] = "size=abc;";
        other[other.indexOf("num=1;")] = "num=7;";
        inst.write("elsewhere/other.zcf", cfgBytesFromLines(other));
        setFileDialogHook([&](const FileDialogRequest& r) {
            FileDialogAnswer a;
            // Accepted only when the first filter offers .zcf files.
            a.accepted = r.filters.value(0).contains("*.zcf");
            a.files << inst.path("elsewhere/other.zcf");
            return a;
        });
        const auto before = settingsFiles(inst);
        runDialog(form.get(), [&](TForm6ZunOption* d) {
            // Set to 20 first, to show that reading replaces it with the default 9.
            d->SpinEditGenFontSizeEditor->setValue(20);
            d->ButtonOptRead->click();
            // width=8 shows as index 2 (index 1 is width 4 in changeOnEveryPage), while num=7
            // falls back to index 1.
            QCOMPARE(TForm6ZunOption::radioIndex(d->RadioGroupEditTabWidth), 2);
            QCOMPARE(d->SpinEditGenFontSizeEditor->value(), 9);
            QCOMPARE(TForm6ZunOption::radioIndex(d->RadioGroupLayoutRightEdge), 1);
            QCOMPARE(fileChanges(before, settingsFiles(inst)), QStringList());
            d->ButtonOptOK->click();
        });
        // A single box lists both bad values.
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages[0].contains("[edit font] size=abc") &&
                     m_messages[0].contains("[rightmergine] num=7"),
                 qPrintable(m_messages[0]));
        // After OK only width differs on disk, because size and num fall back to 9 and 1, their
        // previous values.
        QCOMPARE(fileChanges(before, settingsFiles(inst)),
                 QStringList{"cfg/zunforo.zcf: -width=2;, +width=8;"});
    }
};

ZUN_TEST(TestOptionsDialog)
#include "tst_optionsdialog.moc"
