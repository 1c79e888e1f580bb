/*
 * Tests the table that ties each config section and key to a Settings member, a type, a default
 * and an allowed range. It checks the table against the shipped default file line by line and each
 * entry's member and default against a fresh Settings. It then round-trips values through
 * writeDialogSettings, writeRunState, loadSettings and validateDialogSettings. Entries reach their
 * fields through member pointers, so one loop covers every flag, number and text field.
 */
#include "config/core/cfgstore.h"
#include "config/core/settingkeys.h"
#include "zuntest.h"

#include <QFile>
#include <QSet>

using namespace Zun;

namespace {

QStringList defaultFileLines()
{
    QFile f(ZunTest::dataDir() + QStringLiteral("/config/zunforo.zcf"));
    return f.open(QIODevice::ReadOnly) ? cfgLinesFromBytes(f.readAll()) : QStringList();
}

QString keyId(const QString& section, const QString& key)
{
    // Builds an id such as "[edit font] size=". The key keeps its '=' so it matches a file line up
    // to and including the line's first '='.
    return QLatin1Char('[') + section + QLatin1String("] ") + key;
}

// A value of every key the options dialog writes that differs from its default and is
// still one the dialog can show.
Settings changedDialogSettings()
{
    // Starting from the defaults means keys skipped below keep their default values.
    Settings s = loadSettings(defaultMainConfigLines());
    for (const SettingKey& k : settingKeys()) {
        if (!k.dialog)
            continue;
        switch (k.type) {
        case SettingType::Flag:
            // A default of 0 becomes true and any other default becomes false.
            s.*k.flag = k.defaultValue == 0;
            break;
        case SettingType::Number:
            // When only[0] is nonzero, the value is whichever of only[0] and only[1] is not the
            // default. Otherwise it is the end of the range that is not the default, so low 1,
            // high 10 and default 10 give 1.
            if (k.range.only[0] != 0)
                s.*k.number = k.range.only[0] == k.defaultValue ? k.range.only[1] : k.range.only[0];
            else
                s.*k.number = k.range.high == k.defaultValue ? k.range.low : k.range.high;
            break;
        case SettingType::Colour:
            // XOR with a nonzero constant always gives a value different from the default.
            s.*k.number = k.defaultValue ^ 0x123456;
            break;
        case SettingType::Text:
            // Appending the key name makes each text differ from the others and from its default.
            s.*k.text = QStringLiteral("Noto Sans Mono CJK JP ") + k.keyName();
            break;
        case SettingType::List:
        case SettingType::Paths:
            break;
        }
    }
    return s;
}

} // namespace

class TestSettingKeys : public QObject {
    Q_OBJECT
private slots:
    // The table and the file new users get agree: each keyed line of the default file has
    // one entry with the line's value as its default, and no entry is left over.
    void tableMatchesTheDefaultFile()
    {
        // The first pass gives every table entry an id, expanding each List entry into
        // kSettingListLength numbered keys. Paths entries are kept by section, since their lines
        // carry no key.
        const QStringList lines = defaultFileLines();
        QVERIFY(!lines.isEmpty());
        QHash<QString, const SettingKey*> byId;
        QHash<QString, const SettingKey*> pathsBySection;
        for (const SettingKey& k : settingKeys()) {
            if (k.type == SettingType::Paths) {
                pathsBySection.insert(k.sectionName(), &k);
                continue;
            }
            if (k.type == SettingType::List) {
                for (int n = 0; n < kSettingListLength; ++n) {
                    const QString id = keyId(k.sectionName(), k.listKey(n));
                    QVERIFY2(!byId.contains(id), qPrintable(id + " twice in the table"));
                    byId.insert(id, &k);
                }
                continue;
            }
            const QString id = keyId(k.sectionName(), k.keyName());
            QVERIFY2(!byId.contains(id), qPrintable(id + " twice in the table"));
            byId.insert(id, &k);
        }

        // The second pass walks the file and takes the section from each header; every other
        // non-empty line must end in ';'.
        QString section;
        QSet<QString> seen;
        QStringList paths;
        for (const QString& line : lines) {
            if (line.isEmpty())
                continue;
            if (line.startsWith(QLatin1Char('['))) {
                section = line.mid(1, line.size() - 2);
                continue;
            }
            QVERIFY2(line.endsWith(QLatin1Char(';')), qPrintable(line));
            const QString value = line.left(line.size() - 1);
            // Lines of a Paths section are collected whole, semicolons included, and compared
            // joined against that entry's default text below.
            if (pathsBySection.contains(section)) {
                paths << line;
                continue;
            }
            // The key runs through the first '=', so a line "k=a=b;" gives key "k=" and value
            // "a=b".
            const qsizetype eq = value.indexOf(QLatin1Char('='));
            QVERIFY2(eq > 0, qPrintable(line));
            const QString id = keyId(section, value.left(eq + 1));
            QVERIFY2(byId.contains(id), qPrintable(id + " is not in the table"));
            QVERIFY2(!seen.contains(id), qPrintable(id + " twice in the default file"));
            seen.insert(id);
            const SettingKey& k = *byId.value(id);
            const QString text = value.mid(eq + 1);
            // Numeric types compare their int default as decimal text, and List lines must be
            // empty in the default file.
            switch (k.type) {
            case SettingType::Flag:
            case SettingType::Number:
            case SettingType::Colour:
                QCOMPARE(text, QString::number(k.defaultValue));
                break;
            case SettingType::Text:
                QCOMPARE(text, QString::fromUtf8(k.defaultText));
                break;
            case SettingType::List:
                QCOMPARE(text, QString());
                break;
            case SettingType::Paths:
                break;
            }
        }
        // Every table id must also appear in the file, so neither side holds an entry the other
        // lacks.
        for (auto it = byId.cbegin(); it != byId.cend(); ++it)
            QVERIFY2(seen.contains(it.key()), qPrintable(it.key() + " is not in the default file"));
        QCOMPARE(pathsBySection.size(), 1);
        QCOMPARE(paths.join(QString()),
                 QString::fromUtf8(pathsBySection.cbegin().value()->defaultText));
        QCOMPARE(QString::fromUtf8(kDefaultFontName), defaultFontName());
    }

    // Each setting is loaded from one key, and the defaults the table gives are those a
    // Settings starts with and those the dialog accepts.
    void defaultsAreInRangeAndOwned()
    {
        // A default-constructed Settings, whose member values must equal the table's defaults.
        const Settings fresh;
        QSet<const void*> fields;
        for (const SettingKey& k : settingKeys()) {
            const QString id = keyId(k.sectionName(), k.keyName());
            // Counts the member pointers set on the entry. More than one would let a key load into
            // two fields, and an entry that is read must own one unless it is a Paths entry.
            const int owners = int(k.flag != nullptr) + int(k.number != nullptr) +
                               int(k.text != nullptr) + int(k.list != nullptr);
            QVERIFY2(owners <= 1, qPrintable(id));
            QVERIFY2(owners == 1 || !k.read || k.type == SettingType::Paths, qPrintable(id));
            QVERIFY2(k.range.contains(k.defaultValue), qPrintable(id));
            // A limited range is only allowed on entries with a number member.
            QVERIFY2(!k.range.limited() || k.number, qPrintable(id));
            if (k.flag) {
                // settingKey maps a member pointer back to its entry, and it must return this very
                // entry.
                QCOMPARE(&settingKey(k.flag), &k);
                QCOMPARE(fresh.*k.flag, k.defaultValue != 0);
                QVERIFY(k.type == SettingType::Flag);
            }
            if (k.number) {
                QCOMPARE(&settingKey(k.number), &k);
                QCOMPARE(fresh.*k.number, k.defaultValue);
                QVERIFY(k.type == SettingType::Number || k.type == SettingType::Colour);
            }
            if (k.text) {
                QCOMPARE(&settingKey(k.text), &k);
                QVERIFY(k.type == SettingType::Text);
            }
            if (k.list) {
                QCOMPARE(&settingKey(k.list), &k);
                QVERIFY(k.type == SettingType::List);
            }
        }
    }

    // What the dialog writes reads back the same, into the lines of exactly its keys.
    void dialogValuesRoundTrip()
    {
        const QStringList before = defaultMainConfigLines();
        const Settings changed = changedDialogSettings();
        QStringList cfg = before;
        writeDialogSettings(cfg, changed);
        // Writing dialog values must neither add nor remove lines.
        QCOMPARE(cfg.size(), before.size());

        // Neither loading nor validation may report damage, so every chosen value is one the
        // dialog accepts.
        QList<CfgDamage> damage;
        const Settings read = loadSettings(cfg, &damage);
        QVERIFY(damage.isEmpty());
        Settings checked = read;
        validateDialogSettings(checked, &damage);
        QVERIFY(damage.isEmpty());

        QSet<QString> written;
        for (const SettingKey& k : settingKeys()) {
            if (!k.dialog)
                continue;
            const QString id = keyId(k.sectionName(), k.keyName());
            written.insert(id);
            if (k.flag)
                QVERIFY2(read.*k.flag == changed.*k.flag, qPrintable(id));
            if (k.number)
                QVERIFY2(read.*k.number == changed.*k.number, qPrintable(id));
            if (k.text)
                QVERIFY2(read.*k.text == changed.*k.text, qPrintable(id));
        }
        // Compares the lists line by line, taking the section from the old lines. Each changed
        // line must belong to a dialog key and is removed from written once found, so each dialog
        // key must change exactly one line.
        QString section;
        for (int i = 0; i < cfg.size(); ++i) {
            if (before[i].startsWith(QLatin1Char('[')))
                section = before[i].mid(1, before[i].size() - 2);
            if (cfg[i] == before[i])
                continue;
            // The id comes from the old line up to its first '=', since the new line holds the new
            // value.
            const QString id = keyId(section, before[i].left(before[i].indexOf('=') + 1));
            QVERIFY2(written.contains(id), qPrintable(id + " changed: " + cfg[i]));
            written.remove(id);
        }
        QVERIFY2(written.isEmpty(), qPrintable(QStringList(written.values()).join(", ")));
    }

    // The run state written at every save is what the next start reads.
    void runStateRoundTrip()
    {
        QStringList cfg = defaultMainConfigLines();
        RunState st;
        st.height = 720;
        st.width = 1280;
        st.top = 40;
        st.left = 60;
        st.editPaneWidth = 900;
        st.projectPaneWidth = 210;
        st.projectPaneShown = true;
        st.outputPaneHeight = 160;
        st.outputPaneShown = true;
        st.fileHistory = {"/home/u/one.c", "/home/u/two.c"};
        st.projectHistory = {"/home/u/p.zpr"};
        st.lastPageIndex = 1;
        // One page entry; its three numbers are written after the path as "[1,12,3]", as lastFiles
        // shows below.
        st.pages = {PageEntry{true, "/home/u/one.c", 1, 12, 3}};
        st.projectFiles = {"/home/u/p.zpr"};
        writeRunState(cfg, st);
        QCOMPARE(cfg.size(), defaultMainConfigLines().size());

        const Settings s = loadSettings(cfg);
        QCOMPARE(s.formHeight, 720);
        QCOMPARE(s.formWidth, 1280);
        QCOMPARE(s.formTop, 40);
        QCOMPARE(s.formLeft, 60);
        QCOMPARE(s.editPaneWidth, 900);
        QCOMPARE(s.projectPaneWidth, 210);
        QVERIFY(s.projectPaneShown);
        QCOMPARE(s.outputPaneHeight, 160);
        QVERIFY(!s.outputPaneShown); // written, but the area always starts hidden
        // The raw line shows that show= was written as true even though the loaded field is false.
        QVERIFY(CfgStore::getB(cfg, "output dim", "show="));
        QCOMPARE(s.fileHistory, st.fileHistory);
        QCOMPARE(s.projectHistory, st.projectHistory);
        QCOMPARE(s.lastPageIndex, 1);
        QCOMPARE(s.lastFiles, QStringList{"/home/u/one.c[1,12,3]"});
        QCOMPARE(s.lastProjects, st.projectFiles);
    }

    // Every value the dialog cannot show falls back to its key's default and is named.
    void outOfRangeTakesTheDefault_data()
    {
        // Makes one row for each dialog key with a limited range. Keys with choices get only[0] +
        // 1, which the row name treats as falling between choices; the others get one below low
        // and one above high.
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("value");
        const auto keys = settingKeys();
        for (int i = 0; i < int(keys.size()); ++i) {
            const SettingKey& k = keys[i];
            if (!k.dialog || !k.range.limited())
                continue;
            const QString name = k.sectionName() + QLatin1Char(' ') + k.keyName();
            if (k.range.only[0] != 0) {
                QTest::newRow(qPrintable(name + " between choices")) << i << k.range.only[0] + 1;
                continue;
            }
            QTest::newRow(qPrintable(name + " below")) << i << k.range.low - 1;
            QTest::newRow(qPrintable(name + " above")) << i << k.range.high + 1;
        }
    }
    void outOfRangeTakesTheDefault()
    {
        QFETCH(int, entry);
        QFETCH(int, value);
        const SettingKey& k = settingKeys()[entry];
        Settings s;
        // Only this field is out of range, so validation must reset it to the default and report
        // exactly one damage naming the key's section, key and the written value as text.
        s.*k.number = value;
        QList<CfgDamage> damage;
        validateDialogSettings(s, &damage);
        QCOMPARE(s.*k.number, k.defaultValue);
        QCOMPARE(damage.size(), 1);
        QCOMPARE(damage[0].section, k.sectionName());
        QCOMPARE(damage[0].key, k.keyName());
        QCOMPARE(damage[0].value, QString::number(value));
    }
};

ZUN_TEST(TestSettingKeys)
#include "tst_settingkeys.moc"
