#include "runtime/CodePage.h"

#include "runtime/LineCount.h"

#include <array>

namespace {

// 0x80..0x9F; the open slots (0x81, 0x8D, 0x8F, 0x90, 0x9D) keep their own value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Returns -1 for a character with no byte.
int ToByte(char16_t u) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u) return 0x80 + i;
    return -1;
}

} // namespace

QString AnsiToQt(std::string_view bytes) {
    // Every byte but 0x80..0x9F is the character of the same value: Qt widens those, and the few
    // others are put right after.
    QString out = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QChar* p = out.data();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        auto b = static_cast<unsigned char>(bytes[i]);
        if (b >= 0x80 && b <= 0x9F) p[i] = QChar(kHigh[b - 0x80]);
    }
    return out;
}

QString AnsiLinesToQt(std::string_view bytes) {
    return AnsiToQt(WithBreaks(bytes, "\n"));
}

std::string QtToAnsi(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t u = text[i].unicode();
        int b = ToByte(u);
        if (b < 0) {
            // A surrogate pair is one character the user typed: one '?'.
            if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
            out.push_back('?');
        } else {
            out.push_back(static_cast<char>(b));
        }
    }
    return out;
}

bool FitsCodePage(const QString& text) {
    for (QChar c : text)
        if (ToByte(c.unicode()) < 0) return false;
    return true;
}

QString KeptInCodePage(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t u = text[i].unicode();
        if (ToByte(u) >= 0) {
            kept.append(QChar(u));
        } else if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i; // both halves of the one character
        }
    }
    return kept;
}
