/*
 * Builds the scanner's word table. Each word is folded to ASCII upper case and stored as UTF-8 in
 * one byte buffer, with one entry per distinct word. The entry's index plus one goes into a slot
 * array searched by linear probing. The file also holds the ASCII case helpers and the normalizing
 * of word lists. The constructor adds keywords, then constants, then objects, so a word found in
 * an earlier list keeps that list's kind.
 */
#include "editor/core/wordtable_p.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace Zun::Internal {

QString asciiUpper(QString text)
{
    for (QChar& c : text)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return text;
}

QString asciiLower(QString text)
{
    for (QChar& c : text)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return text;
}

QStringList normalizedWords(const QStringList& words)
{
    QStringList out;
    out.reserve(words.size());
    for (const QString& w : words)
        if (!w.isEmpty())
            out.append(asciiUpper(w));
    // Sorting and unique use the same case-insensitive comparison, so words that differ only in
    // case sit next to each other and all but the first are removed; after asciiUpper only
    // non-ASCII letters can still differ in case.
    std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    out.erase(std::unique(out.begin(), out.end(),
                          [](const QString& a, const QString& b) {
                              return QString::compare(a, b, Qt::CaseInsensitive) == 0;
                          }),
              out.end());
    return out;
}

WordTable::WordTable(const QStringList& keyWords, const QStringList& constants,
                     const QStringList& objects)
{
    const qsizetype total = keyWords.size() + constants.size() + objects.size();
    // At most half full, so probe sequences stay short.
    const auto size = std::bit_ceil(static_cast<quint32>(std::max<qsizetype>(8, total * 2)));
    m_slots.assign(size, 0);
    m_mask = size - 1;
    m_entries.reserve(total);
    // Starts at the maximum so the first word lowers it; with no word added, min stays above max
    // and find rejects every length without hashing.
    m_minLength = std::numeric_limits<int>::max();
    for (const QString& w : keyWords)
        add(w, TokenKind::Key);
    for (const QString& w : constants)
        add(w, TokenKind::Constant);
    for (const QString& w : objects)
        add(w, TokenKind::Object);
}

void WordTable::add(const QString& word, TokenKind kind)
{
    const QByteArray bytes = asciiUpper(word).toUtf8();
    const auto* text = reinterpret_cast<const unsigned char*>(bytes.constData());
    const int length = static_cast<int>(bytes.size());
    if (length == 0)
        return;
    const quint32 h = hash(text, length);
    quint32 i = h & m_mask;
    // Probing wraps through the mask and ends at the first empty slot, which is where a new word
    // goes.
    for (; m_slots[i] != 0; i = (i + 1) & m_mask) {
        const Entry& e = m_entries[m_slots[i] - 1];
        if (e.hash == h && e.length == length && equalFolded(e.offset, text, length))
            return; // an earlier list already holds it
    }
    // The offset is the buffer size before appending, so it marks where this word's bytes begin;
    // the slot then holds the new size, index plus one, because 0 means empty.
    m_entries.push_back({h, static_cast<quint32>(m_bytes.size()), length, kind});
    m_bytes.append(bytes);
    m_slots[i] = static_cast<quint32>(m_entries.size());
    m_minLength = std::min(m_minLength, length);
    m_maxLength = std::max(m_maxLength, length);
}

} // namespace Zun::Internal
