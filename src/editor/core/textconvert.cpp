#include "editor/core/textconvert.h"

#include <QHash>

#include <array>
#include <utility>

namespace Zun {

namespace {

// Half-width side to full-width side, searched from the first pair: where a character
// stands on one side twice, the first pair decides (",", "." and "/" become 、。・ in full
// width; both 、 and ， become "," in half width, ー becomes "-").
constexpr std::array<std::pair<char16_t, char16_t>, 107> kSymbols{{
    {u',', u'、'},  {u'.', u'。'},  {u',', u'，'},  {u'.', u'．'},  {u'/', u'・'},
    {u':', u'：'},  {u';', u'；'},  {u'?', u'？'},  {u'!', u'！'},  {u'"', u'゛'},
    {u'"', u'゜'},  {u'`', u'´'},  {u'`', u'｀'},  {u'¨', u'¨'},  {u'^', u'＾'},
    {u'‾', u'￣'},  {u'_', u'＿'},  {u'ヽ', u'ヽ'}, {u'ヾ', u'ヾ'}, {u'ゝ', u'ゝ'},
    {u'ゞ', u'ゞ'}, {u'〃', u'〃'}, {u'仝', u'仝'}, {u'々', u'々'}, {u'〆', u'〆'},
    {u'〇', u'〇'}, {u'-', u'ー'},  {u'―', u'―'},  {u'‐', u'‐'},  {u'/', u'／'},
    {u'\\', u'＼'}, {u'~', u'～'},  {u'∥', u'∥'},  {u'|', u'｜'},  {u'…', u'…'},
    {u'‥', u'‥'},  {u'‘', u'‘'},  {u'’', u'’'},  {u'“', u'“'},  {u'”', u'”'},
    {u'(', u'（'},  {u')', u'）'},  {u'〔', u'〔'}, {u'〕', u'〕'}, {u'[', u'［'},
    {u']', u'］'},  {u'{', u'｛'},  {u'}', u'｝'},  {u'〈', u'〈'}, {u'〉', u'〉'},
    {u'《', u'《'}, {u'》', u'》'}, {u'「', u'「'}, {u'」', u'」'}, {u'『', u'『'},
    {u'』', u'』'}, {u'【', u'【'}, {u'】', u'】'}, {u'+', u'＋'},  {u'-', u'－'},
    {u'±', u'±'},  {u'×', u'×'},  {u'÷', u'÷'},  {u'=', u'＝'},  {u'≠', u'≠'},
    {u'<', u'＜'},  {u'>', u'＞'},  {u'≦', u'≦'},  {u'≧', u'≧'},  {u'∞', u'∞'},
    {u'∴', u'∴'},  {u'♂', u'♂'},  {u'♀', u'♀'},  {u'°', u'°'},  {u'′', u'′'},
    {u'″', u'″'},  {u'℃', u'℃'},  {u'\\', u'￥'}, {u'$', u'＄'},  {u'￠', u'￠'},
    {u'￡', u'￡'},  {u'%', u'％'},  {u'#', u'＃'},  {u'&', u'＆'},  {u'*', u'＊'},
    {u'@', u'＠'},  {u'§', u'§'},  {u'☆', u'☆'},  {u'★', u'★'},  {u'○', u'○'},
    {u'●', u'●'},  {u'◎', u'◎'},  {u'◇', u'◇'},  {u'◆', u'◆'},  {u'□', u'□'},
    {u'■', u'■'},  {u'△', u'△'},  {u'▲', u'▲'},  {u'▽', u'▽'},  {u'▼', u'▼'},
    {u'※', u'※'},  {u'〒', u'〒'}, {u'→', u'→'},  {u'←', u'←'},  {u'↑', u'↑'},
    {u'↓', u'↓'},  {u' ', u'\u3000'},
}};

// Half-width katakana and their full-width letters: every letter of the half-width block
// (U+FF66-U+FF9D) has one. The voiced and half-voiced letters are two half-width
// characters; ヴ, ヷ and ヺ are voiced letters too, as their half-width bases exist. The
// small ヵ ヶ ヮ, ヰ ヱ and ヸ ヹ have no half-width form and stay.
constexpr char16_t kHalfBasic[] = u"ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜｦﾝｧｨｩｪｫｯｬｭｮｰ";
constexpr char16_t kFullBasic[] = u"アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマ"
                                  u"ミムメモヤユヨラリルレロワヲンァィゥェォッャュョー";
constexpr char16_t kHalfVoicedBase[] = u"ｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾊﾋﾌﾍﾎｳﾜｦﾊﾋﾌﾍﾎ";
constexpr char16_t kFullVoiced[] = u"ガギグゲゴザジズゼゾダヂヅデドバビブベボヴヷヺパピプペポ";
constexpr char16_t kVoicedMark = u'ﾞ';
constexpr char16_t kHalfVoicedMark = u'ﾟ';
constexpr int kVoicedCount = 23; // the first 23 take ﾞ, the last 5 ﾟ
static_assert(std::size(kHalfBasic) == std::size(kFullBasic) && std::size(kHalfBasic) == 57);
static_assert(std::size(kHalfVoicedBase) == std::size(kFullVoiced) && std::size(kFullVoiced) == 29);
// The half-width punctuation before the letters (U+FF61-U+FF65) becomes full width; the
// way back is the symbol table's, which turns 。 into "." and keeps 「 as it is.
constexpr char16_t kHalfPunctuation[] = u"｡｢｣､･";
constexpr char16_t kFullPunctuation[] = u"。「」、・";

// The kana of the hiragana/katakana table: every hiragana of U+3041-U+3096 and the two
// iteration marks ゝ ゞ; the katakana is the hiragana + 0x60 for each of them. Katakana
// without a hiragana (ヷ ヸ ヹ ヺ, the small katakana of U+31F0-U+31FF) stay.
constexpr char16_t kHiragana[] =
    u"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん"
    u"がぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽぁぃぅぇぉっ"
    u"ゃゅょゎゐゑゔゕゖゝゞ";
constexpr char16_t kProlonged = u'ー';
static_assert(std::size(kHiragana) == 89); // 88 kana and the terminator; ー makes 89

struct WidthTables {
    QHash<char16_t, char16_t> symbolToFull; // first pair wins
    QHash<char16_t, char16_t> symbolToHalf; // first pair wins
    QHash<char16_t, char16_t> kanaToFull;   // one half-width character
    QHash<quint32, char16_t> voicedToFull;  // letter << 16 | mark
    QHash<char16_t, QString> kanaToHalf;    // one or two half-width characters
};

const WidthTables& widthTables()
{
    static const WidthTables t = [] {
        WidthTables w;
        for (const auto& [half, full] : kSymbols) {
            if (!w.symbolToFull.contains(half))
                w.symbolToFull.insert(half, full);
            if (!w.symbolToHalf.contains(full))
                w.symbolToHalf.insert(full, half);
        }
        for (size_t i = 0; kHalfPunctuation[i]; ++i)
            w.kanaToFull.insert(kHalfPunctuation[i], kFullPunctuation[i]);
        for (size_t i = 0; kHalfBasic[i]; ++i) {
            w.kanaToFull.insert(kHalfBasic[i], kFullBasic[i]);
            w.kanaToHalf.insert(kFullBasic[i], QString(QChar(kHalfBasic[i])));
        }
        for (int i = 0; kFullVoiced[i]; ++i) {
            const char16_t mark = i < kVoicedCount ? kVoicedMark : kHalfVoicedMark;
            w.voicedToFull.insert(quint32(kHalfVoicedBase[i]) << 16 | mark, kFullVoiced[i]);
            const QChar pair[] = {QChar(kHalfVoicedBase[i]), QChar(mark)};
            w.kanaToHalf.insert(kFullVoiced[i], QString(pair, 2));
        }
        return w;
    }();
    return t;
}

const QHash<char16_t, char16_t>& hiraganaToKatakana()
{
    static const QHash<char16_t, char16_t> t = [] {
        QHash<char16_t, char16_t> h;
        for (size_t i = 0; kHiragana[i]; ++i)
            h.insert(kHiragana[i], char16_t(kHiragana[i] + 0x60));
        h.insert(kProlonged, kProlonged);
        return h;
    }();
    return t;
}

const QHash<char16_t, char16_t>& katakanaToHiragana()
{
    static const QHash<char16_t, char16_t> t = [] {
        QHash<char16_t, char16_t> h;
        for (auto it = hiraganaToKatakana().cbegin(); it != hiraganaToKatakana().cend(); ++it)
            h.insert(it.value(), it.key());
        return h;
    }();
    return t;
}

QString mapEach(QStringView text, const QHash<char16_t, char16_t>& table)
{
    QString out(text.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (const QChar c : text)
        *d++ = QChar(table.value(c.unicode(), c.unicode()));
    return out;
}

} // namespace

QString toLowerAscii(QStringView text)
{
    QString out = text.toString();
    for (QChar& c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 0x20);
    return out;
}

QString toUpperLatinCyrillic(QStringView text)
{
    QString out = text.toString();
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7) ||
            (u >= 0x430 && u <= 0x44F))
            c = QChar(u - 0x20);
        else if (u == 0xFF) // ÿ
            c = QChar(0x178);
        else if (u >= 0x450 && u <= 0x45F)
            c = QChar(u - 0x50);
    }
    return out;
}

QString toFullWidth(QStringView text)
{
    const WidthTables& t = widthTables();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) {
            out += QChar(c + 0xFEE0);
        } else if (const auto s = t.symbolToFull.constFind(c); s != t.symbolToFull.cend()) {
            out += QChar(*s);
        } else if (const auto k = t.kanaToFull.constFind(c); k != t.kanaToFull.cend()) {
            // A letter and its mark are one full-width letter where the table has it.
            if (i + 1 < text.size()) {
                const auto v = t.voicedToFull.constFind(quint32(c) << 16 | text[i + 1].unicode());
                if (v != t.voicedToFull.cend()) {
                    out += QChar(*v);
                    ++i;
                    continue;
                }
            }
            out += QChar(*k);
        } else {
            out += QChar(c);
        }
    }
    return out;
}

QString toHalfWidth(QStringView text)
{
    const WidthTables& t = widthTables();
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c >= 0x20 && c <= 0x7E)
            out += ch;
        else if ((c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A) ||
                 (c >= 0xFF10 && c <= 0xFF19))
            out += QChar(c - 0xFEE0);
        else if (const auto s = t.symbolToHalf.constFind(c); s != t.symbolToHalf.cend())
            out += QChar(*s);
        else if (const auto k = t.kanaToHalf.constFind(c); k != t.kanaToHalf.cend())
            out += *k;
        else
            out += ch;
    }
    return out;
}

QString toKatakana(QStringView text) { return mapEach(text, hiraganaToKatakana()); }

QString toHiragana(QStringView text) { return mapEach(text, katakanaToHiragana()); }

} // namespace Zun
