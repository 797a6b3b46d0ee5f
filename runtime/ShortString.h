#pragma once
// The program's text type: up to 255 single-byte characters in the Windows-1252 code page.
// Anything that would make a text longer keeps its first 255 characters, silently.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

class ShortString {
public:
    static constexpr std::size_t MaxLength = 255;

    ShortString() = default;
    // A copy takes the characters held, not the whole room.
    ShortString(const ShortString& other) : m_length(other.m_length) {
        std::memcpy(m_data, other.m_data, m_length);
    }
    ShortString& operator=(const ShortString& other) {
        m_length = other.m_length;
        std::memmove(m_data, other.m_data, m_length);
        return *this;
    }
    ShortString(const char* text) { Assign(std::string_view(text)); }
    ShortString(std::string_view text) { Assign(text); }
    ShortString(const std::string& text) { Assign(std::string_view(text)); }

    std::size_t size() const { return m_length; }
    std::size_t length() const { return m_length; }
    bool empty() const { return m_length == 0; }
    const char* data() const { return m_data; }
    char operator[](std::size_t i) const { return m_data[i]; }
    char& operator[](std::size_t i) { return m_data[i]; }

    std::string_view view() const { return {m_data, m_length}; }
    std::string str() const { return std::string(m_data, m_length); }
    operator std::string_view() const { return view(); }

    void clear() { m_length = 0; }

    // Appends one character; a full text drops it.
    void push_back(char c) {
        if (m_length < MaxLength) m_data[m_length++] = c;
    }

    ShortString& operator+=(std::string_view more) {
        std::size_t room = MaxLength - m_length;
        std::size_t n = more.size() < room ? more.size() : room;
        std::memcpy(m_data + m_length, more.data(), n);
        m_length = static_cast<std::uint8_t>(m_length + n);
        return *this;
    }
    ShortString& operator+=(char c) {
        push_back(c);
        return *this;
    }

    friend ShortString operator+(ShortString a, std::string_view b) { return a += b; }
    friend ShortString operator+(ShortString a, const char* b) { return a += std::string_view(b); }
    friend ShortString operator+(ShortString a, char b) { return a += b; }
    friend ShortString operator+(std::string_view a, const ShortString& b) {
        return ShortString(a) += b.view();
    }
    friend ShortString operator+(const char* a, const ShortString& b) { return ShortString(a) += b.view(); }

    friend bool operator==(const ShortString& a, const ShortString& b) { return a.view() == b.view(); }
    friend bool operator==(const ShortString& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const ShortString& a, const char* b) { return a.view() == std::string_view(b); }

private:
    void Assign(std::string_view text) {
        m_length = static_cast<std::uint8_t>(text.size() < MaxLength ? text.size() : MaxLength);
        // An empty view may have no data at all.
        if (m_length != 0) std::memcpy(m_data, text.data(), m_length);
    }

    std::uint8_t m_length = 0;
    // Only the first m_length characters are ever read: the room is not cleared first.
    char m_data[MaxLength];
};

// A-Z become a-z; every other byte stays.
ShortString LowerLetters(std::string_view text);
// a-z become A-Z; every other byte stays.
ShortString UpperLetters(std::string_view text);
// The text without the blanks (code 32 only) at either end.
std::string_view TrimBlanks(std::string_view text);
// Blanks (code 32 only) off both ends, then LowerLetters.
ShortString TrimLower(std::string_view text);
// Equal when the lengths match and the bytes match once A-Z are folded to a-z.
bool SameText(std::string_view a, std::string_view b);
// Orders texts with A-Z folded to a-z, byte by byte (as unsigned); the shorter prefix first.
int CompareText(std::string_view a, std::string_view b);
// True when TrimLower would leave something, i.e. the text holds a character other than a blank.
bool HasNonBlank(std::string_view text);

inline char FoldLetter(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}
