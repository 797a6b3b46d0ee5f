// Short strings, the letter helpers, the code page and the error type.

#include "runtime/CodePage.h"
#include "runtime/Errors.h"
#include "runtime/ShortString.h"
#include "runtime/Strings.h"
#include "tests/TestSupport.h"

#include <cctype>
#include <gtest/gtest.h>
#include <string>

namespace {

std::string Repeat(char c, std::size_t n) {
    return std::string(n, c);
}

// --- short strings

TEST(PlatformShortString, AssignmentKeepsTheFirst255Characters) {
    std::string text = Repeat('a', 254) + "bcd";
    ShortString s(text);
    EXPECT_EQ(s.size(), 255u);
    EXPECT_EQ(s.str(), text.substr(0, 255));

    ShortString exact(Repeat('x', 255));
    EXPECT_EQ(exact.size(), 255u);
    EXPECT_EQ(ShortString(std::string(256, 'y')).str(), Repeat('y', 255));
    EXPECT_EQ(ShortString("").size(), 0u);
}

TEST(PlatformShortString, JoiningKeepsTheFirst255Characters) {
    ShortString left(Repeat('a', 200));
    ShortString joined = left + Repeat('b', 100);
    EXPECT_EQ(joined.str(), Repeat('a', 200) + Repeat('b', 55));

    ShortString front = Repeat('c', 250) + ShortString("defghij");
    EXPECT_EQ(front.str(), Repeat('c', 250) + "defgh");

    ShortString full(Repeat('z', 255));
    full += 'q';
    full.push_back('r');
    full += "more";
    EXPECT_EQ(full.str(), Repeat('z', 255));

    ShortString grow(Repeat('m', 254));
    grow = grow + ' ' + "WORD" + ' ';
    EXPECT_EQ(grow.str(), Repeat('m', 254) + " ");
}

TEST(PlatformShortString, HoldsEveryByteValue) {
    std::string bytes;
    for (int b = 0; b < 255; ++b) bytes.push_back(static_cast<char>(b));
    ShortString s(std::string_view(bytes.data(), bytes.size()));
    EXPECT_EQ(s.size(), 255u);
    EXPECT_EQ(s.str(), bytes);
    EXPECT_EQ(s, std::string_view(bytes));
}

struct FoldCase {
    const char* input;
    const char* lower;
    const char* upper;
};
void PrintTo(const FoldCase& c, std::ostream* os) {
    *os << Printable(c.input);
}

class PlatformLetterFold : public ::testing::TestWithParam<FoldCase> {};

TEST_P(PlatformLetterFold, OnlyAsciiLettersFold) {
    const FoldCase& c = GetParam();
    EXPECT_EQ(LowerLetters(c.input).str(), c.lower);
    EXPECT_EQ(UpperLetters(c.input).str(), c.upper);
}

// The neighbours of the letter ranges (@ [ ` {) and the accented letters of the code page stay.
INSTANTIATE_TEST_SUITE_P(Table, PlatformLetterFold,
                         ::testing::Values(FoldCase{"", "", ""},
                                           FoldCase{"Ice Cream", "ice cream", "ICE CREAM"},
                                           FoldCase{"AZaz", "azaz", "AZAZ"}, FoldCase{"@[`{", "@[`{", "@[`{"},
                                           FoldCase{"caf\xE9", "caf\xE9", "CAF\xE9"},
                                           FoldCase{"CAF\xC9", "caf\xC9", "CAF\xC9"},
                                           FoldCase{"\x8A\x9A\xFF", "\x8A\x9A\xFF", "\x8A\x9A\xFF"},
                                           FoldCase{"x1_Y2", "x1_y2", "X1_Y2"}));

struct TrimCase {
    std::string input;
    std::string expected;
};
void PrintTo(const TrimCase& c, std::ostream* os) {
    *os << Printable(c.input);
}

class PlatformTrimLower : public ::testing::TestWithParam<TrimCase> {};

TEST_P(PlatformTrimLower, TrimsBlanksOnlyThenLowers) {
    EXPECT_EQ(TrimLower(GetParam().input).str(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, PlatformTrimLower,
                         ::testing::Values(TrimCase{"", ""}, TrimCase{"     ", ""}, TrimCase{" ", ""},
                                           TrimCase{"  Noun  ", "noun"},
                                           TrimCase{"  Ice  Cream ", "ice  cream"}, TrimCase{"\t", "\t"},
                                           TrimCase{" \tNoun\t ", "\tnoun\t"},
                                           TrimCase{"\xA0X\xA0", "\xA0x\xA0"}, TrimCase{"ABC", "abc"}));

TEST(PlatformTrimLower, LongTextIsTrimmedBeforeItIsCut) {
    // 300 blanks then a word: trimming comes first, so the word survives.
    EXPECT_EQ(TrimLower(Repeat(' ', 300) + "Word").str(), "word");
}

struct SameCase {
    const char* a;
    const char* b;
    bool same;
};
void PrintTo(const SameCase& c, std::ostream* os) {
    *os << Printable(c.a) << "_vs_" << Printable(c.b);
}

class PlatformSameText : public ::testing::TestWithParam<SameCase> {};

TEST_P(PlatformSameText, FoldsOnlyAsciiLettersAndNeedsTheSameLength) {
    const SameCase& c = GetParam();
    EXPECT_EQ(SameText(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(SameText(c.b, c.a), c.same);
}

INSTANTIATE_TEST_SUITE_P(Table, PlatformSameText,
                         ::testing::Values(SameCase{"", "", true}, SameCase{"noun", "NOUN", true},
                                           SameCase{"No Un", "nO uN", true}, SameCase{"noun", "nouns", false},
                                           SameCase{"noun ", "noun", false},
                                           SameCase{"caf\xE9", "CAF\xC9", false},
                                           SameCase{"caf\xE9", "CAF\xE9", true}, SameCase{"@", "`", false},
                                           SameCase{"[", "{", false}, SameCase{"a\tb", "A\tB", true}));

TEST(PlatformCompareText, FoldsBeforeComparingBytesAsUnsigned) {
    EXPECT_EQ(CompareText("apple", "APPLE"), 0);
    EXPECT_LT(CompareText("ab", "abc"), 0);
    EXPECT_GT(CompareText("abc", "ab"), 0);
    // '[' (0x5B) comes before 'z' once Z is folded, though it follows 'Z' as a plain byte.
    EXPECT_LT(CompareText("[x", "Zoo"), 0);
    EXPECT_LT(CompareText("_", "a"), 0);
    // Bytes above 0x7F sort after the letters, not before them.
    EXPECT_GT(CompareText("\xE9", "z"), 0);
    EXPECT_LT(CompareText("z", "\x80"), 0);
}

TEST(PlatformHasNonBlank, OnlyTheBlankCharacterIsBlank) {
    EXPECT_FALSE(HasNonBlank(""));
    EXPECT_FALSE(HasNonBlank("    "));
    EXPECT_TRUE(HasNonBlank(" \t "));
    EXPECT_TRUE(HasNonBlank("  x"));
}

// --- code page

TEST(PlatformCodePage, EveryByteRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    QString unicode = AnsiToQt(all);
    ASSERT_EQ(unicode.size(), 256);
    EXPECT_TRUE(FitsCodePage(unicode));
    EXPECT_EQ(QtToAnsi(unicode), all);
}

// Long texts are looked at eight bytes at a time: each byte at each place of such a word, among
// letters, is the character it is alone.
TEST(PlatformCodePage, EveryByteAtEveryPlaceOfAWordMapsAsAlone) {
    for (int b = 0; b < 256; ++b) {
        const QString alone = AnsiToQt(std::string(1, static_cast<char>(b)));
        for (std::size_t at = 0; at < 17; ++at) {
            std::string text(17, 'a');
            text[at] = static_cast<char>(b);
            QString unicode = AnsiToQt(text);
            ASSERT_EQ(unicode.size(), 17);
            EXPECT_EQ(unicode[static_cast<qsizetype>(at)], alone[0]) << std::hex << b << " at " << at;
            EXPECT_EQ(unicode.count(QLatin1Char('a')), b == 'a' ? 17 : 16) << std::hex << b;
        }
    }
}

TEST(PlatformCodePage, MapsTheWindowsCharacters) {
    struct {
        unsigned char byte;
        char16_t unicode;
    } const table[] = {
        {0x41, u'A'},
        {0x80, 0x20AC},
        {0x82, 0x201A},
        {0x8A, 0x0160},
        {0x8C, 0x0152},
        {0x93, 0x201C},
        {0x99, 0x2122},
        {0x9F, 0x0178},
        {0xA0, 0x00A0},
        {0xE9, 0x00E9},
        {0xFF, 0x00FF},
        {0x00, 0x0000},
        // The five bytes the code page leaves open become the C1 controls of the same value.
        {0x81, 0x0081},
        {0x8D, 0x008D},
        {0x8F, 0x008F},
        {0x90, 0x0090},
        {0x9D, 0x009D},
    };
    for (const auto& row : table) {
        std::string byte(1, static_cast<char>(row.byte));
        QString text = AnsiToQt(byte);
        ASSERT_EQ(text.size(), 1);
        EXPECT_EQ(text[0].unicode(), row.unicode) << std::hex << int(row.byte);
        EXPECT_EQ(QtToAnsi(QString(QChar(row.unicode))), byte) << std::hex << int(row.byte);
    }
}

TEST(PlatformCodePage, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    EXPECT_EQ(QtToAnsi(QStringLiteral("a\u4E2Db")), "a?b");
    // The C1 controls that 1252 gives a printable meaning have no byte of their own.
    EXPECT_EQ(QtToAnsi(QString(QChar(char16_t(0x0080)))), "?");
    EXPECT_EQ(QtToAnsi(QString(QChar(char16_t(0x009F)))), "?");
    // A character beyond the basic plane is one character: one question mark.
    EXPECT_EQ(QtToAnsi(QString::fromUtf8("x\xF0\x9F\x98\x80y")), "x?y");
    EXPECT_EQ(QtToAnsi(QStringLiteral("\u20AC5")), "\x80"
                                                   "5");
    EXPECT_FALSE(FitsCodePage(QStringLiteral("\u4E2D")));
    EXPECT_FALSE(FitsCodePage(QString(QChar(char16_t(0x0080)))));
    EXPECT_TRUE(FitsCodePage(QStringLiteral("\u20AC\u0160\u00E9")));
}

TEST(PlatformCodePage, KeptInCodePageLeavesOutWhatItCannotHold) {
    const struct {
        QString text, kept;
    } rows[] = {
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QStringLiteral("a\u4E2Db"), QStringLiteral("ab")},
        {QStringLiteral("\u20AC\u0160\u00E9\u00FF"), QStringLiteral("\u20AC\u0160\u00E9\u00FF")},
        {QString(QChar(char16_t(0x0080))), QString()},
        // Both halves of a character beyond the basic plane go, and nothing of it stays.
        {QString::fromUtf8("x\xF0\x9F\x98\x80y"), QStringLiteral("xy")},
        {QString(QChar(char16_t(0xD800))) + QStringLiteral("z"), QStringLiteral("z")},
        {QString(), QString()},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(KeptInCodePage(row.text), row.kept) << row.text.toStdString();
        EXPECT_TRUE(FitsCodePage(KeptInCodePage(row.text)));
    }
}

// --- errors

TEST(PlatformRaiseError, PutsTheFileNameInPlaceOfThePlaceholder) {
    try {
        RaiseError("Cannot open file %s", "STORY.DAT");
        FAIL() << "no error raised";
    } catch (const EPlatformError& e) {
        EXPECT_STREQ(e.what(), "Cannot open file STORY.DAT");
    }
    try {
        RaiseError("Cannot create file %s", "a%sb");
        FAIL() << "no error raised";
    } catch (const EPlatformError& e) {
        EXPECT_STREQ(e.what(), "Cannot create file a%sb");
    }
    EXPECT_THROW(RaiseError("Unable to insert a line"), EPlatformError);
    try {
        RaiseError("Unable to insert a line");
    } catch (const EPlatformError& e) {
        EXPECT_STREQ(e.what(), "Unable to insert a line");
    }
}

// --- breaks made over

// The breaks of a text made the separator, a byte at a time: CR LF is one break, a lone CR or LF
// one each.
std::string RebrokenSlowly(std::string_view text, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            out += text[i];
            continue;
        }
        out += separator;
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    return out;
}

// Every text of up to seven bytes over a letter, CR, LF and NUL: the breaks made over, the pieces
// split and joined again, and the text for a box, each as a byte-at-a-time reading has them.
TEST(PlatformBreaks, MadeOverInOnePassAsThePiecesJoined) {
    const char alphabet[] = {'a', '\r', '\n', '\0'};
    std::vector<std::string> texts{""};
    for (std::size_t from = 0; texts[from].size() < 7; ++from)
        for (char c : alphabet) texts.push_back(texts[from] + c);
    for (const std::string& text : texts) {
        for (std::string_view separator : {"\r\n", "\n", ""}) {
            ASSERT_EQ(WithBreaks(text, separator), RebrokenSlowly(text, separator)) << Printable(text);
            ASSERT_EQ(JoinWithBreaks(SplitAtBreaks(text), separator), RebrokenSlowly(text, separator))
                << Printable(text);
        }
        ASSERT_EQ(AnsiLinesToQt(text), AnsiToQt(RebrokenSlowly(text, "\n"))) << Printable(text);
    }
    // The same texts among letters, at each place of the eight bytes looked at together.
    for (std::size_t lead : {1u, 5u, 8u, 13u}) {
        for (const std::string& inner : texts) {
            if (inner.size() > 6) continue;
            std::string text = std::string(lead, 'a') + inner + std::string(9, 'b');
            for (std::string_view separator : {"\r\n", "\n"})
                ASSERT_EQ(WithBreaks(text, separator), RebrokenSlowly(text, separator)) << Printable(text);
            ASSERT_EQ(JoinWithBreaks(SplitAtBreaks(text), "\n"), RebrokenSlowly(text, "\n"))
                << Printable(text);
        }
    }
    // Bytes of the code page's upper half on either side of a break.
    EXPECT_EQ(AnsiLinesToQt("\x80\r\n\xe9\r\x9f"), QString::fromUtf8("\u20ac\n\u00e9\n\u0178"));
}

} // namespace
