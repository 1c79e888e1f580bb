#include "documents/core/encodingdetect.h"

#include "documents/core/textcodec_p.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Zun {

using namespace Internal;

namespace {

// ---- character classes --------------------------------------------------------------

enum Class : quint8 {
    Ascii,   // printable ASCII, tab, line breaks, form feed
    Control, // other C0 and C1 controls, DEL
    Hiragana,
    Katakana,    // full width, with the prolonged sound mark
    Punct,       // Japanese punctuation and brackets (JIS row 1)
    KanjiCommon, // the few hundred kanji that make up most running text
    Kanji1,      // other kanji of JIS level 1
    Kanji2,      // JIS level 2 and the IBM extension of cp932
    FullAlnum,   // full-width digits and Latin letters
    Symbol,      // other JIS symbols, Greek, Cyrillic, box drawing, Latin-1 letters
    HalfKana,    // half-width katakana
    HalfPunct,   // half-width 。「」、・
    Rare,        // assigned but unusual in Japanese text: other CJK, JIS X 0212, Hangul...
    Bad,         // undecodable, unassigned, private use, noncharacters
    ClassCount
};

// Frequent kanji of Japanese prose, documentation and code comments.
constexpr const char16_t CommonKanji[] =
    u"日一人年大十二本中長出三時行見月後前生五間上東四今金九入学高円子外八六下来気小七山話女北"
    u"午百書先名川千水半男西電校語土木聞食車何南万毎白天母火右読友左休父雨会社者事自分国同発"
    u"動作用手方地業全部新場合目理的体定明問題意味以内言表実通知関思回持取使所家最開数変点物"
    u"文字列値型関返引処設初期化得成削除追加更示力果結要必現在由化度法連続情報画面版機能対象"
    u"構造指定義状態例外記録変換保存読込書式入出終了開始確認選択範囲検索置換登録表示編集削"
    u"無効有効正常異続次前後各種類番号単位複数個別全体以上以下未満場所方向位置先頭末尾空白"
    u"改行字句説明注意参照仕様準備完了失敗成功送受信接続切断待機起動停止再試実装定数変数関"
    u"係設計製品価格商販売購入注文支払契約利用者顧客企業会議資料報告書類提出担当部署職員"
    u"主要重視考性心界世界道知識経験技術研究開発教育学校先生徒勉強試験合格問答質疑応解決"
    u"原因理由結論意見感想気持楽悲嬉怒笑泣愛恋友達仲間家族親子兄弟姉妹夫妻祖父母孫"
    u"春夏秋冬朝昼夜晩今週先週来週毎日昨明後半分秒曜季節天候晴曇雪風暑寒暖涼温冷"
    u"駅道路線電鉄橋港空飛船乗降着停発車両運転走歩急止遠近広狭早遅速軽重強弱多少"
    u"町村市区県都府州島海湖池森林野原畑田園庭公店館院病薬医療治療健康体調症状"
    u"食飲料理肉魚野菜果物米麦茶酒水湯乳卵塩砂糖味甘辛苦酸香色赤青黄緑紫黒白"
    u"言葉文章段落題名作品小説物語詩歌映画音楽絵写真美術芸能放送番組新聞雑誌"
    u"見聞話語伝教習覚忘思考想信疑感動働休遊住歩走泳飛投打押引開閉入出立座寝起"
    u"高低長短大小新古若老良悪好嫌美醜易難簡単複雑正確誤違同異似等特別普通"
    u"私僕彼女我君皆誰何所時頃際間中内外上下左右前後横縦表裏面側辺周囲"
    u"数量額金銭円貨幣費料税率割倍半分割合計算測定比較増減加減乗除平均最大小";

// Tables from Unicode to class and from the double-byte codes of EUC-JP and cp932 to
// class, made once from ICU's own mappings so that the reading agrees with the decoder.
struct Tables {
    std::array<quint8, 65536> unicode{};
    // EUC-JP pairs A1..FE x A1..FE.
    std::array<std::array<quint8, 94>, 94> euc{};
    // cp932 lead bytes 81..9F, E0..FC (index), trail byte 00..FF.
    std::array<qint8, 256> sjisLead{};
    std::vector<std::array<quint8, 256>> sjis;
    // The class of every byte below 0x80 is Ascii exactly where isAsciiClass says so,
    // which lets the byte readers take runs of it at once.
    bool asciiByTable = false;
};

quint8 classOfUnassignedTable(char32_t c)
{
    if (c == '\t' || c == '\n' || c == '\r' || c == '\f' || (c >= 0x20 && c < 0x7F))
        return Ascii;
    if (c < 0x20 || (c >= 0x7F && c < 0xA0))
        return Control;
    if (c >= 0xFF61 && c <= 0xFF65)
        return HalfPunct;
    if (c >= 0xFF66 && c <= 0xFF9F)
        return HalfKana;
    if ((c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF3A) ||
        (c >= 0xFF41 && c <= 0xFF5A))
        return FullAlnum;
    if (c >= 0x3041 && c <= 0x309F)
        return Hiragana;
    if (c >= 0x30A0 && c <= 0x30FF)
        return Katakana;
    if (c >= 0x3000 && c <= 0x303F)
        return Punct;
    if (c >= 0xA0 && c <= 0x24F)
        return Symbol;
    const int8_t type = u_charType(UChar32(c));
    if (type == U_UNASSIGNED || type == U_PRIVATE_USE_CHAR || type == U_SURROGATE ||
        (c & 0xFFFE) == 0xFFFE)
        return Bad;
    return Rare;
}

quint8 classOfJisRow(int row, char16_t u)
{
    if (u == 0x30FC) // the prolonged sound mark sits in row 1 and belongs to katakana
        return Katakana;
    if (u == 0x3005) // the iteration mark: part of kanji words
        return Kanji1;
    switch (row) {
    case 1:
        return Punct;
    case 3:
        return FullAlnum;
    case 4:
        return Hiragana;
    case 5:
        return Katakana;
    default:
        break;
    }
    if (row >= 16 && row <= 47)
        return Kanji1;
    if (row >= 48)
        return Kanji2;
    return Symbol;
}

// The bytes below 0x80 that the class table puts in Ascii: printable ASCII, tab, line
// feed, form feed and carriage return.
constexpr bool isAsciiClass(uchar c)
{
    return (c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// One character of `bytes` through ICU; 0 when it does not decode to one BMP character.
char16_t decodeOne(UConverter* cnv, const char* bytes, int length)
{
    ucnv_resetToUnicode(cnv);
    UChar out[4];
    UErrorCode err = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(cnv, out, 4, bytes, length, &err);
    if (U_FAILURE(err) || n != 1 || U16_IS_SURROGATE(out[0]))
        return 0;
    return out[0];
}

std::unique_ptr<Tables> buildTables()
{
    auto t = std::make_unique<Tables>();
    for (char32_t c = 0; c < 0x10000; ++c)
        t->unicode[c] = classOfUnassignedTable(c);
    t->unicode[0xFEFF] = Bad; // a mark inside a text: a misaligned reading

    QString error;
    ConverterPtr euc = openConverter("EUC-JP", &error);
    ConverterPtr sjis = openConverter("windows-31j", &error);
    if (!euc || !sjis)
        return t;
    UErrorCode err = U_ZERO_ERROR;
    ucnv_setToUCallBack(euc.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    ucnv_setToUCallBack(sjis.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);

    // JIS X 0208 through EUC-JP: the row tells the class.
    std::array<bool, 65536> inJis{};
    for (int row = 1; row <= 94; ++row)
        for (int cell = 1; cell <= 94; ++cell) {
            const char pair[2] = {char(0xA0 + row), char(0xA0 + cell)};
            const char16_t u = decodeOne(euc.get(), pair, 2);
            if (u == 0) {
                t->euc[size_t(row - 1)][size_t(cell - 1)] = Bad;
                continue;
            }
            if (!inJis[u]) {
                inJis[u] = true;
                t->unicode[u] = classOfJisRow(row, u);
            }
        }
    for (const char16_t u : CommonKanji)
        if (u && inJis[u])
            t->unicode[u] = KanjiCommon;
    for (int row = 1; row <= 94; ++row)
        for (int cell = 1; cell <= 94; ++cell) {
            auto& slot = t->euc[size_t(row - 1)][size_t(cell - 1)];
            if (slot == Bad)
                continue;
            const char pair[2] = {char(0xA0 + row), char(0xA0 + cell)};
            slot = t->unicode[decodeOne(euc.get(), pair, 2)];
        }

    // cp932: the same characters, plus NEC and IBM extensions and user-defined codes.
    t->sjisLead.fill(-1);
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead >= 0xA0 && lead < 0xE0)
            continue;
        t->sjisLead[size_t(lead)] = qint8(t->sjis.size());
        auto& row = t->sjis.emplace_back();
        row.fill(Bad);
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F)
                continue;
            const char pair[2] = {char(lead), char(trail)};
            const char16_t u = decodeOne(sjis.get(), pair, 2);
            if (u == 0)
                continue;
            quint8 cls = t->unicode[u];
            if (cls == Rare && lead >= 0xED && u_hasBinaryProperty(u, UCHAR_IDEOGRAPHIC))
                cls = Kanji2; // NEC-selected and IBM extension kanji (髙, 﨑)
            row[size_t(trail)] = cls;
        }
    }
    t->asciiByTable = true;
    for (uchar c = 0; c < 0x80; ++c)
        t->asciiByTable &= (t->unicode[c] == Ascii) == isAsciiClass(c);
    return t;
}

const Tables& tables()
{
    static std::once_flag once;
    static std::unique_ptr<Tables> t;
    std::call_once(once, [] { t = buildTables(); });
    return *t;
}

// ---- the model ------------------------------------------------------------------------

// Probability of each class in Japanese text (prose and code together), how many
// characters share it, and how likely the next character stays in it. A run of
// half-width katakana is what tells Shift_JIS from EUC-JP, which reads the same bytes as
// random kanji: hence its high probability of staying.
struct ClassModel {
    double share;
    double members;
    double stay;
};
constexpr std::array<ClassModel, ClassCount> Model{{
    {0.30, 98, 0.85},    // Ascii
    {0.0001, 60, 0},     // Control
    {0.25, 86, 0.50},    // Hiragana
    {0.06, 90, 0.65},    // Katakana
    {0.07, 80, 0},       // Punct
    {0.14, 400, 0},      // KanjiCommon
    {0.08, 2600, 0},     // Kanji1
    {0.008, 3800, 0},    // Kanji2
    {0.01, 62, 0.6},     // FullAlnum
    {0.01, 400, 0},      // Symbol
    {0.005, 58, 0.80},   // HalfKana
    {0.002, 5, 0},       // HalfPunct
    {0.0005, 20000, 0},  // Rare
    {0.00001, 10000, 0}, // Bad
}};

// The per-character terms are floats of magnitude between 1 and 32 (every class has at
// least five members and no probability above one), so each is a whole multiple of 2^-23.
// A reading adds at most HeadBytes + Slices * SliceBytes of them, so every partial sum
// is a whole multiple of 2^-23 below 2^22: exact in a double, whatever the order of the
// additions. The reading therefore adds them as integers in units of 2^-23 (cheaper, and
// a run of one class becomes one multiplication) and gives bit for bit the sum that
// adding the floats one by one in a double gives.
constexpr double LogUnit = 0x1p-23;

struct LogTable {
    // log P(class | previous class) as a float, in LogUnit.
    std::array<std::array<qint32, ClassCount>, ClassCount> units{};
};

constexpr bool sameGroup(int a, int b)
{
    // Half-width punctuation belongs to half-width runs.
    const auto group = [](int c) { return c == HalfPunct ? int(HalfKana) : c; };
    return group(a) == group(b);
}

const LogTable& logTable()
{
    static const LogTable table = [] {
        LogTable t;
        for (int prev = 0; prev < ClassCount; ++prev) {
            const ClassModel& p = Model[size_t(prev)];
            double rest = 0;
            for (int c = 0; c < ClassCount; ++c)
                if (!sameGroup(prev, c) || p.stay == 0)
                    rest += Model[size_t(c)].share;
            for (int c = 0; c < ClassCount; ++c) {
                const ClassModel& m = Model[size_t(c)];
                double prob;
                if (p.stay > 0 && sameGroup(prev, c)) {
                    double groupShare = 0;
                    for (int g = 0; g < ClassCount; ++g)
                        if (sameGroup(prev, g))
                            groupShare += Model[size_t(g)].share;
                    prob = p.stay * m.share / groupShare;
                } else {
                    prob = (p.stay > 0 ? 1 - p.stay : 1) * m.share / rest;
                }
                const float term = float(std::log(prob / m.members));
                const qint32 units = qint32(double(term) / LogUnit);
                Q_ASSERT_X(double(units) * LogUnit == double(term) && term < 0 && term > -32,
                           "logTable", "a term the integer sum cannot add exactly");
                t.units[size_t(prev)][size_t(c)] = units;
            }
        }
        return t;
    }();
    return table;
}

constexpr unsigned classMask(std::initializer_list<Class> classes)
{
    unsigned mask = 0;
    for (const Class c : classes)
        mask |= 1u << c;
    return mask;
}
constexpr unsigned HallmarkClasses = classMask({Hiragana, Katakana, Punct, KanjiCommon});
constexpr unsigned HalfWidthClasses = classMask({HalfKana, HalfPunct});
constexpr unsigned BadClasses = classMask({Bad, Control});

struct Scorer {
    const LogTable* log = &logTable();
    JapaneseReading r;
    qint64 sum = 0; // in LogUnit
    int prev = Ascii;
    // The reading may end once `sum` is below this: every term is negative, so the whole
    // sum would be below it too.
    qint64 stopBelow = std::numeric_limits<qint64>::min();
    bool stopped() const { return sum < stopBelow; }
    // Without branches: the class of the next character is as good as random to the
    // predictor in a wrong reading.
    void add(int cls)
    {
        sum += log->units[size_t(prev)][size_t(cls)];
        prev = cls;
        ++r.characters;
        r.nonAscii += cls != Ascii;
        r.hallmark += HallmarkClasses >> cls & 1;
        r.halfWidth += HalfWidthClasses >> cls & 1;
        r.bad += BadClasses >> cls & 1;
    }
    // `n` (> 0) characters of class Ascii.
    void addAsciiRun(qsizetype n)
    {
        sum += log->units[size_t(prev)][Ascii] + (n - 1) * qint64(log->units[Ascii][Ascii]);
        prev = Ascii;
        r.characters += n;
    }
    JapaneseReading result() const
    {
        JapaneseReading out = r;
        out.logLikelihood = double(sum) * LogUnit;
        return out;
    }
};

// End of the run of Ascii bytes from `i`.
qsizetype asciiRunEnd(const uchar* s, qsizetype i, qsizetype end)
{
#if defined(__SSE2__)
    // Signed comparisons: bytes from 0x80 are negative and fail the first test.
    const __m128i belowSpace = _mm_set1_epi8(0x1F), del = _mm_set1_epi8(0x7F);
    const __m128i tab = _mm_set1_epi8('\t'), lf = _mm_set1_epi8('\n'), ff = _mm_set1_epi8('\f'),
                  cr = _mm_set1_epi8('\r');
    while (end - i >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        __m128i ok = _mm_and_si128(_mm_cmpgt_epi8(v, belowSpace), _mm_cmplt_epi8(v, del));
        ok = _mm_or_si128(ok, _mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, lf)));
        ok = _mm_or_si128(ok, _mm_or_si128(_mm_cmpeq_epi8(v, ff), _mm_cmpeq_epi8(v, cr)));
        const unsigned stop = ~unsigned(_mm_movemask_epi8(ok)) & 0xFFFFu;
        if (stop)
            return i + std::countr_zero(stop);
        i += 16;
    }
#endif
    while (i < end && isAsciiClass(s[i]))
        ++i;
    return i;
}

// ---- sampling -------------------------------------------------------------------------

constexpr qsizetype HeadBytes = 64 * 1024;
constexpr qsizetype SliceBytes = 2 * 1024;
constexpr int Slices = 16;

struct Range {
    qsizetype begin, end;
};

// The whole run, or its head and slices spread over the rest.
std::vector<Range> sampleRanges(qsizetype n)
{
    if (n <= HeadBytes + Slices * SliceBytes)
        return {{0, n}};
    std::vector<Range> ranges{{0, HeadBytes}};
    const qsizetype step = (n - HeadBytes) / Slices;
    for (int i = 0; i < Slices; ++i) {
        const qsizetype b = HeadBytes + i * step;
        ranges.push_back({b, std::min(n, b + SliceBytes)});
    }
    return ranges;
}

// A slice of a byte encoding starts after its first byte below 0x40, which is never the
// second byte of a pair in EUC-JP or cp932.
qsizetype resync(const uchar* s, qsizetype begin, qsizetype end)
{
    for (qsizetype i = begin; i < end; ++i)
        if (s[i] < 0x40)
            return i;
    return end;
}

// The byte at `i` is below 0x80: the same character in both byte encodings. The run scan
// pays only from a second Ascii byte on: runs of one are common (ASCII between the NULs
// of UTF-16, digits between kanji).
inline qsizetype readAscii(const Tables& t, const uchar* s, qsizetype i, qsizetype end, Scorer& sc)
{
    const quint8 cls = t.unicode[s[i]];
    if (cls != Ascii || !t.asciiByTable || end - i < 2 || !isAsciiClass(s[i + 1])) {
        sc.add(cls);
        return i + 1;
    }
    const qsizetype run = asciiRunEnd(s, i + 2, end);
    sc.addAsciiRun(run - i);
    return run;
}

// `cut`: the range ends inside the file, so a character it cuts short is not broken.
// The readers work on a copy of the scorer: through the reference, the compiler keeps its
// figures in memory and stores them at every character.
void readCp932(const uchar* s, qsizetype i, qsizetype end, bool cut, Scorer& scorer)
{
    Scorer sc = scorer;
    const Tables& t = tables();
    while (i < end && !sc.stopped()) {
        const uchar c = s[i];
        if (c < 0x80) {
            i = readAscii(t, s, i, end, sc);
        } else if (c >= 0xA1 && c <= 0xDF) {
            sc.add(c <= 0xA5 ? HalfPunct : HalfKana);
            ++i;
        } else if (const int row = t.sjisLead[c]; row >= 0 && end - i >= 2) {
            const quint8 cls = t.sjis[size_t(row)][s[i + 1]];
            sc.add(cls);
            i += cls == Bad ? 1 : 2;
        } else if (cut && end - i < 2) {
            break;
        } else {
            sc.add(Bad);
            ++i;
        }
    }
    scorer = sc;
}

void readEucJp(const uchar* s, qsizetype i, qsizetype end, bool cut, Scorer& scorer)
{
    Scorer sc = scorer;
    const Tables& t = tables();
    const auto high = [](uchar b) { return b >= 0xA1 && b <= 0xFE; };
    while (i < end && !sc.stopped()) {
        const uchar c = s[i];
        if (c < 0x80) {
            i = readAscii(t, s, i, end, sc);
        } else if (high(c) && end - i >= 2 && high(s[i + 1])) {
            sc.add(t.euc[size_t(c - 0xA1)][size_t(s[i + 1] - 0xA1)]);
            i += 2;
        } else if (c == 0x8E && end - i >= 2 && s[i + 1] >= 0xA1 && s[i + 1] <= 0xDF) {
            sc.add(s[i + 1] <= 0xA5 ? HalfPunct : HalfKana);
            i += 2;
        } else if (c == 0x8F && end - i >= 3 && high(s[i + 1]) && high(s[i + 2])) {
            sc.add(Rare); // JIS X 0212
            i += 3;
        } else if (cut && end - i < 3) {
            break;
        } else {
            sc.add(Bad);
            ++i;
        }
    }
    scorer = sc;
}

void readUtf16(const uchar* s, qsizetype i, qsizetype end, bool bigEndian, bool cut, Scorer& scorer)
{
    Scorer sc = scorer;
    const Tables& t = tables();
    const auto unit = [&](qsizetype k) {
        return char16_t(bigEndian ? s[k] << 8 | s[k + 1] : s[k + 1] << 8 | s[k]);
    };
    while (end - i >= 2 && !sc.stopped()) {
        const char16_t u = unit(i);
        i += 2;
        if (!U16_IS_SURROGATE(u)) {
            sc.add(t.unicode[u]);
        } else if (U16_IS_LEAD(u) && end - i >= 2 && U16_IS_TRAIL(unit(i))) {
            sc.add(Rare);
            i += 2;
        } else if (cut && end - i < 2) {
            break;
        } else {
            sc.add(Bad);
        }
    }
    scorer = sc;
}

Scorer readSample(QByteArrayView bytes, JapaneseCandidate candidate, qint64 stopBelow)
{
    const auto* s = reinterpret_cast<const uchar*>(bytes.data());
    Scorer sc;
    sc.stopBelow = stopBelow;
    for (const Range& r : sampleRanges(bytes.size())) {
        if (sc.stopped())
            break;
        qsizetype begin = r.begin;
        const bool cut = r.end < bytes.size();
        sc.prev = Ascii;
        switch (candidate) {
        case JapaneseCandidate::Cp932:
            readCp932(s, r.begin ? resync(s, begin, r.end) : 0, r.end, cut, sc);
            break;
        case JapaneseCandidate::EucJp:
            readEucJp(s, r.begin ? resync(s, begin, r.end) : 0, r.end, cut, sc);
            break;
        case JapaneseCandidate::Utf16Le:
        case JapaneseCandidate::Utf16Be:
            begin &= ~qsizetype(1);
            readUtf16(s, begin, r.end, candidate == JapaneseCandidate::Utf16Be, cut, sc);
            break;
        }
    }
    return sc;
}

} // namespace

namespace Internal {

JapaneseReading readAsJapanese(QByteArrayView bytes, JapaneseCandidate candidate)
{
    return readSample(bytes, candidate, std::numeric_limits<qint64>::min()).result();
}

} // namespace Internal

namespace {

// ---- ISO-2022-JP ----------------------------------------------------------------------

// Strict: 7-bit, only the escape sequences of ISO-2022-JP (and the half-width katakana set
// that Windows writes), pairs of 21..7E in the double-byte sets, at least one such pair.
bool isIso2022Jp(QByteArrayView bytes)
{
    const auto* s = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype n = bytes.size();
    // An empty file's view has no data pointer, which memchr must not be given.
    if (n == 0 || !std::memchr(s, 0x1B, size_t(n)))
        return false;
    enum class Set { Ascii, Double, Half } set = Set::Ascii;
    qsizetype pairs = 0;
    for (qsizetype i = 0; i < n;) {
        const uchar c = s[i];
        if (c >= 0x80 || c == 0x0E || c == 0x0F || c == 0)
            return false;
        if (c == 0x1B) {
            const QByteArrayView rest = bytes.sliced(i + 1);
            if (rest.startsWith("(B") || rest.startsWith("(J")) {
                set = Set::Ascii;
                i += 3;
            } else if (rest.startsWith("(I")) {
                set = Set::Half;
                i += 3;
            } else if (rest.startsWith("$@") || rest.startsWith("$B")) {
                set = Set::Double;
                i += 3;
            } else if (rest.startsWith("&@\x1B$B")) {
                set = Set::Double;
                i += 6;
            } else {
                return false;
            }
            continue;
        }
        if (set == Set::Double && c != '\r' && c != '\n') {
            if (n - i < 2 || c < 0x21 || c > 0x7E || s[i + 1] < 0x21 || s[i + 1] > 0x7E)
                return false;
            ++pairs;
            i += 2;
            continue;
        }
        if (set == Set::Half && c != '\r' && c != '\n' && (c < 0x21 || c > 0x5F))
            return false;
        ++i;
    }
    return pairs > 0;
}

// ---- UTF-16 by its NUL bytes --------------------------------------------------------

QString utf16ByNuls(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    if (n < 8 || n % 2 != 0)
        return {};
    const auto* s = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype head = std::min(n, HeadBytes);
    if (!std::memchr(s, 0, size_t(head)))
        return {};
    qsizetype zeros[2] = {0, 0};
    for (qsizetype i = 0; i < head; ++i)
        zeros[i & 1] += s[i] == 0;
    const qsizetype units = head / 2;
    // ASCII leaves its NUL on the high side: odd offsets in LE, even in BE. U+3000 and
    // a few kanji (一 is U+4E00) put some on the other side.
    for (const bool bigEndian : {false, true}) {
        const qsizetype high = zeros[bigEndian ? 0 : 1], low = zeros[bigEndian ? 1 : 0];
        if (high * 8 < units || low * 4 > high)
            continue;
        const JapaneseReading r = readAsJapanese(bytes, bigEndian ? JapaneseCandidate::Utf16Be
                                                                  : JapaneseCandidate::Utf16Le);
        if (r.bad * 100 <= r.characters)
            return QStringLiteral("UTF-16%1").arg(bigEndian ? u"BE" : u"LE");
    }
    return {};
}

// ---- single-byte pages through ICU's detector ----------------------------------------

struct DetectorCloser {
    void operator()(UCharsetDetector* d) const { ucsdet_close(d); }
};

struct PageOfCharset {
    const char* charset; // as ICU's detector names it
    const char* page;    // the table's page that reads the same bytes the same way
};
constexpr PageOfCharset CharsetPages[] = {
    {"ISO-8859-1", "cp1252"},   {"windows-1252", "cp1252"}, {"ISO-8859-2", "iso88592"},
    {"windows-1250", "cp1250"}, {"windows-1251", "cp1251"}, {"ISO-8859-7", "cp1253"},
    {"windows-1253", "cp1253"}, {"ISO-8859-9", "cp1254"},   {"windows-1254", "cp1254"},
    {"ISO-8859-8", "cp1255"},   {"ISO-8859-8-I", "cp1255"}, {"windows-1255", "cp1255"},
    {"ISO-8859-6", "cp1256"},   {"windows-1256", "cp1256"},
};

// Pages that read a text of the same languages: a switch between them is no correction.
int family(QStringView page)
{
    static constexpr const char* Families[][3] = {
        {"iso88591", "iso885915", "cp1252"}, {"iso88592", "cp1250", nullptr},
        {"cp1251", nullptr, nullptr},        {"cp1253", nullptr, nullptr},
        {"cp1254", nullptr, nullptr},        {"cp1255", nullptr, nullptr},
        {"cp1256", nullptr, nullptr},        {"cp1257", nullptr, nullptr},
        {"cp1258", nullptr, nullptr},        {"cp437", nullptr, nullptr},
        {"cp874", nullptr, nullptr},         {"cp932", nullptr, nullptr},
    };
    const QString shortName = canonicalEncoding(page);
    for (int f = 0; f < int(std::size(Families)); ++f)
        for (const char* p : Families[f])
            if (p && shortName == QLatin1StringView(p))
                return f;
    return -1;
}

// True when every high byte present decodes to the same character in both converters.
bool sameReading(const char* charset, const char* page, QByteArrayView sample)
{
    std::array<bool, 128> present{};
    for (const char c : sample)
        if (uchar(c) >= 0x80)
            present[uchar(c) - 0x80] = true;
    QString error;
    const EncodingEntry* entry = findEncoding(QString::fromLatin1(page));
    ConverterPtr a = openConverter(charset, &error);
    ConverterPtr b = entry ? openConverter(entry->icuName, &error) : nullptr;
    if (!a || !b)
        return false;
    for (int i = 0; i < 128; ++i) {
        if (!present[size_t(i)])
            continue;
        const char byte = char(0x80 + i);
        if (decodeOne(a.get(), &byte, 1) != decodeOne(b.get(), &byte, 1))
            return false;
    }
    return true;
}

// The single-byte page ICU's detector sees with some confidence; empty otherwise.
constexpr int32_t MinSingleByteConfidence = 40;

// Fewer bytes above ASCII than this say too little about a language to leave the locale.
constexpr qsizetype MinSingleByteEvidence = 8;

QString singleBytePage(QByteArrayView bytes)
{
    const QByteArrayView sample = bytes.first(std::min(bytes.size(), HeadBytes));
    if (std::count_if(sample.begin(), sample.end(), [](char c) { return uchar(c) >= 0x80; }) <
        MinSingleByteEvidence)
        return {};
    UErrorCode err = U_ZERO_ERROR;
    std::unique_ptr<UCharsetDetector, DetectorCloser> det(ucsdet_open(&err));
    if (U_FAILURE(err))
        return {};
    ucsdet_setText(det.get(), sample.data(), int32_t(sample.size()), &err);
    int32_t count = 0;
    const UCharsetMatch** matches = ucsdet_detectAll(det.get(), &count, &err);
    if (U_FAILURE(err))
        return {};
    for (int32_t i = 0; i < count; ++i) {
        const int32_t confidence = ucsdet_getConfidence(matches[i], &err);
        const char* name = ucsdet_getName(matches[i], &err);
        if (U_FAILURE(err) || confidence < MinSingleByteConfidence)
            return {};
        for (const PageOfCharset& cp : CharsetPages)
            if (std::strcmp(cp.charset, name) == 0 && sameReading(name, cp.page, sample))
                return QString::fromLatin1(cp.page);
    }
    return {};
}

// ---- the decision ----------------------------------------------------------------------

struct Scored {
    JapaneseCandidate candidate;
    JapaneseReading reading;
};

QString nameOf(JapaneseCandidate c)
{
    switch (c) {
    case JapaneseCandidate::Cp932:
        return QStringLiteral("cp932");
    case JapaneseCandidate::EucJp:
        return QStringLiteral("EUC-JP");
    case JapaneseCandidate::Utf16Le:
        return QStringLiteral("UTF-16LE");
    case JapaneseCandidate::Utf16Be:
        return QStringLiteral("UTF-16BE");
    }
    return {};
}

// Fewer Japanese characters than this is weak evidence, whatever they look like.
constexpr qsizetype MinJapaneseCharacters = 3;
// How much likelier (natural log) the best reading must be than the next one.
constexpr double MinMargin = 6.0;
constexpr qint64 MarginInUnits = qint64(MinMargin / LogUnit);
static_assert(double(MarginInUnits) * LogUnit == MinMargin);

bool readsAsJapanese(const JapaneseReading& r)
{
    if (r.nonAscii < MinJapaneseCharacters)
        return false;
    if (r.bad * 100 > r.nonAscii) // a stray broken byte is tolerated, not more
        return false;
    return r.hallmark * 10 >= r.nonAscii * 3 || r.halfWidth * 10 >= r.nonAscii * 8;
}

} // namespace

QString detectBeforeUtf8(QByteArrayView bytes)
{
    if (isIso2022Jp(bytes))
        return QStringLiteral("ISO-2022-JP");
    return utf16ByNuls(bytes);
}

QString detectLegacyEncoding(QByteArrayView bytes, QStringView fallback)
{
    // A reading that falls MinMargin below one read to its end can be neither the best
    // nor a second close enough to matter, whatever the rest of it: it stops there, and
    // its figures of the part it read keep it below the best by more than the margin, so
    // the order of the two that decide stays what the whole readings give. cp932 is read
    // first and never stopped: the fallback's test below needs its count of faults.
    std::vector<Scored> scored;
    qint64 stopBelow = std::numeric_limits<qint64>::min();
    for (const JapaneseCandidate c : {JapaneseCandidate::Cp932, JapaneseCandidate::EucJp,
                                      JapaneseCandidate::Utf16Le, JapaneseCandidate::Utf16Be}) {
        if ((c == JapaneseCandidate::Utf16Le || c == JapaneseCandidate::Utf16Be) &&
            bytes.size() % 2 != 0)
            continue;
        const Scorer sc = readSample(bytes, c, stopBelow);
        scored.push_back({c, sc.result()});
        if (!sc.stopped())
            stopBelow = std::max(stopBelow, sc.sum - MarginInUnits);
    }
    std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) {
        return a.reading.logLikelihood > b.reading.logLikelihood;
    });
    const Scored& best = scored.front();
    const bool fallbackIsCp932 = canonicalEncoding(fallback) == u"cp932";
    if (readsAsJapanese(best.reading)) {
        const double margin = best.reading.logLikelihood - scored[1].reading.logLikelihood;
        if (margin >= MinMargin)
            return best.candidate == JapaneseCandidate::Cp932 && fallbackIsCp932
                       ? QString()
                       : nameOf(best.candidate);
        // Two readings come close: the locale's page decides when it is one of them.
        if (fallbackIsCp932 && (best.candidate == JapaneseCandidate::Cp932 ||
                                scored[1].candidate == JapaneseCandidate::Cp932))
            return {};
        return nameOf(best.candidate);
    }
    // Not Japanese in any reading: perhaps a single-byte page. A page of the fallback's
    // own languages is no correction of it; nor is any page for bytes that cp932, the
    // fallback, reads without a fault (short Japanese names, symbols, level-2 kanji).
    if (fallbackIsCp932) {
        const auto cp932 = std::find_if(scored.begin(), scored.end(), [](const Scored& s) {
            return s.candidate == JapaneseCandidate::Cp932;
        });
        if (cp932->reading.bad == 0)
            return {};
    }
    const QString page = singleBytePage(bytes);
    if (page.isEmpty() || family(page) == family(fallback))
        return {};
    return page;
}

} // namespace Zun
