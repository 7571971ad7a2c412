#pragma once
// A text that may not grow past a fixed number of bytes: once a piece would pass the bound,
// the text is cut back to its last line break and takes nothing more, so it never ends in a
// broken line.
#include <cstddef>
#include <string>
#include <string_view>

class CBoundedText {
public:
    explicit CBoundedText(size_t limit) : m_limit(limit) {}

    void Append(std::string_view piece) {
        if (m_full)
            return;
        if (m_text.size() + piece.size() <= m_limit) {
            m_text.append(piece);
            return;
        }
        const size_t lineEnd = m_text.rfind('\n');
        m_text.resize(lineEnd == std::string::npos ? 0 : lineEnd + 1);
        m_full = true;
    }
    // Appends another bounded text as far as it goes, piece by piece at its line breaks.
    void AppendLines(const CBoundedText& other) {
        std::string_view rest = other.m_text;
        while (!rest.empty() && !m_full) {
            const size_t end = rest.find('\n');
            const size_t n = end == std::string_view::npos ? rest.size() : end + 1;
            Append(rest.substr(0, n));
            rest.remove_prefix(n);
        }
    }

    const std::string& Text() const { return m_text; }
    bool IsFull() const { return m_full; }

private:
    std::string m_text;
    size_t m_limit;
    bool m_full = false;
};
