// Document model of the editor.
#pragma once
#include <string>
#include <vector>

#define DOC_API

namespace doc
{
// Buffer holds the text as a vector of line strings, which lineCount() and line() read.
class Buffer
{
public:
    Buffer();
    explicit Buffer(const std::string& text);
    int lineCount() const;
    // at() throws std::out_of_range for an index outside 0 to lineCount() minus 1.
    std::string line(int index) const { return m_lines.at(index); }

public slots:
    void reload();

private:
    struct Mark
    {
        int line;
    };
    std::vector<std::string> m_lines;
    int m_revision = 0;
};
}

Buffer::Buffer() {}

Buffer::Buffer(const std::string& text)
{
    split(text);
}

int Buffer::lineCount() const
{
    return static_cast<int>(m_lines.size());
}

void Buffer::reload()
{
#define RELOAD_LIMIT 4
    // Calls tryLoad() up to 4 times and stops at the first success; if all fail, nothing is
    // reported.
    for (int i = 0; i < RELOAD_LIMIT; ++i) {
        if (tryLoad())
            break;
    }
}

static void helper(int a,
                   int b)
{
}

int View::width() const
{
    return 80;
}
