// The project file: the bytes loaded into a model as the project window loads them, a few
// of the model's changes applied, and the file it saves loaded again.
#include "fuzzinput.h"

#include "projects/core/projectmodel.h"
#include "projects/core/projectmodel_p.h"

#include <QFile>

using namespace Zun;

namespace {

// Indexed by the low two bits of the options byte.
const char* const kLocales[] = {"ja_JP.UTF-8", "C", "ru_RU.UTF-8", "el_GR"};

// The byte-for-byte round trip at the end is checked only on saves that pass this test.
bool asciiOnly(const QByteArray& bytes)
{
    for (const char c : bytes)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

// Collects the nodes in forEachNode order and picks one modulo their count, so 5 nodes and pick 12
// give nodes[2]. An empty model gives null.
ProjectNode* nodeAtPosition(ProjectModel& model, quint8 pick)
{
    QList<ProjectNode*> nodes;
    model.forEachNode([&nodes](ProjectNode* n) { nodes.append(n); });
    return nodes.isEmpty() ? nullptr : nodes[pick % nodes.size()];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One scratch file per process, overwritten for each input.
    static const QString path = ZunFuzz::scratchDir() + QStringLiteral("/fuzz.zpr");

    ZunFuzz::Input in(data, size);
    // Bits 0–1 pick the locale and bits 2–4 the operation. Bit 5 (0x20) serves as a flag, and the
    // top three bits modulo 3 give a drop or duplicate mode.
    const quint8 options = in.byte();
    const quint8 pickA = in.byte();
    const quint8 pickB = in.byte();
    const QString locale = QLatin1String(kLocales[options % 4]);
    const QByteArray bytes = in.rest().toByteArray();

    const Internal::ParsedProject parsed = Internal::parseProjectBytes(bytes, locale);
    // Exactly one holds: a positive error line, or a parsed tree.
    ZunFuzz::check((parsed.errorLine > 0) != bool(parsed.top), "an error or a tree");
    {
        QFile f(path);
        // When the scratch file cannot be written, the input is skipped without a check.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(bytes);
    }
    ProjectModel::LoadResult loaded = ProjectModel::load(path, locale);
    // Loading from the file must succeed exactly when parsing the same bytes found no error.
    ZunFuzz::check(loaded.result.ok == (parsed.errorLine == 0), "model load agrees with parse");
    if (!loaded.model)
        return 0;
    ProjectModel& model = *loaded.model;
    ZunFuzz::check(model.nodeCount() == parsed.nodeCount, "node count");

    ProjectNode* a = nodeAtPosition(model, pickA);
    ProjectNode* b = nodeAtPosition(model, pickB);
    // Eight cases from bits 2–4, each applying one kind of change before the save.
    switch ((options >> 2) % 8) {
    case 0:
        model.sortChildren(model.root(), options & 0x20);
        break;
    case 1:
        if (a && b && model.canMove(a, b, DropMode((options >> 5) % 3)))
            model.move(a, b, DropMode((options >> 5) % 3));
        break;
    case 2:
        model.duplicate(a, DuplicateMode((options >> 5) % 3));
        break;
    case 3:
        // The node is moved out, then the trash is emptied, so the change reaches the saved tree.
        model.deleteItem(a);
        model.emptyTrash();
        break;
    case 4:
        model.maxItemNo();
        model.resetItemNumbers();
        break;
    case 5:
        if (a)
            model.moveAmongSiblings(a, options & 0x20);
        break;
    case 6:
        if (a) {
            model.findNodeByPath(a->path());
            model.findItemByPath(a->path());
            model.collectPathsContaining(a->caption());
        }
        break;
    default:
        // A fixed Windows-style path is added under the picked node, only when it accepts
        // children.
        if (a && model.canAddTo(a))
            model.addItem(a, QStringLiteral("C:\\x\\y.txt"), true);
        break;
    }

    // What a save writes must load again as the same tree.
    const QByteArray saved = model.toBytes();
    // Parsed with the same locale the project was loaded with.
    const Internal::ParsedProject again = Internal::parseProjectBytes(saved, locale);
    ZunFuzz::check(again.errorLine == 0, "a saved project loads again");
    ZunFuzz::check(again.nodeCount == model.nodeCount(), "a saved project keeps its nodes");
    // Non-ASCII saves are checked only for loading and node count, not for identical bytes.
    if (asciiOnly(saved))
        ZunFuzz::check(Internal::projectBytes(again.top.get()) == saved,
                       "a saved project reads back byte for byte");
    return 0;
}
