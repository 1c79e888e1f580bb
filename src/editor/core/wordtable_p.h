#pragma once
// Private to the scanner: the three word lists merged into one open-addressing hash table of
// upper-case byte strings, so an identifier costs one probe sequence and no allocation.
#include "editor/core/scanner.h"

#include <QByteArray>
#include <QStringList>
#include <cstring>
#include <vector>

namespace Zun::Internal {

// ASCII-only folding: identifiers are ASCII, and the lists are folded the same way.
inline constexpr std::array<unsigned char, 256> kUpper = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
    return t;
}();

QString asciiUpper(QString text);
QString asciiLower(QString text);

// Upper case, sorted without regard to case, duplicates and empty entries dropped.
QStringList normalizedWords(const QStringList& words);

class WordTable {
public:
    // The first list that holds a word decides its kind.
    WordTable(const QStringList& keyWords, const QStringList& constants,
              const QStringList& objects);

    // `text` is an identifier as written; it is folded while hashing and comparing.
    TokenKind find(const unsigned char* text, int length) const
    {
        if (length < m_minLength || length > m_maxLength)
            return TokenKind::Identifier;
        const quint32 h = hash(text, length);
        for (quint32 i = h & m_mask;; i = (i + 1) & m_mask) {
            const quint32 slot = m_slots[i];
            if (slot == 0)
                return TokenKind::Identifier;
            const Entry& e = m_entries[slot - 1];
            if (e.hash == h && e.length == length && equalFolded(e.offset, text, length))
                return e.kind;
        }
    }

private:
    struct Entry {
        quint32 hash;
        quint32 offset; // into m_bytes
        int length;
        TokenKind kind;
    };

    static quint32 hash(const unsigned char* text, int length)
    {
        quint32 h = 2166136261u; // FNV-1a
        for (int i = 0; i < length; ++i)
            h = (h ^ kUpper[text[i]]) * 16777619u;
        return h;
    }
    bool equalFolded(quint32 offset, const unsigned char* text, int length) const
    {
        const unsigned char* w =
            reinterpret_cast<const unsigned char*>(m_bytes.constData()) + offset;
        for (int i = 0; i < length; ++i)
            if (w[i] != kUpper[text[i]])
                return false;
        return true;
    }
    void add(const QString& word, TokenKind kind);

    QByteArray m_bytes;
    std::vector<Entry> m_entries;
    std::vector<quint32> m_slots; // entry index + 1; 0 is an empty slot
    quint32 m_mask = 0;
    int m_minLength = 1;
    int m_maxLength = 0;
};

} // namespace Zun::Internal
