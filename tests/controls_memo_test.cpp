// The multi-line text box: lines as displayed, whole text, files, read-only switch.

#include "controls/Forms.h"
#include "controls/Memo.h"
#include "runtime/CodePage.h"
#include "runtime/Errors.h"
#include "tests/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <cctype>
#include <gtest/gtest.h>

namespace {

// Checks the TMemo text box from outside, mostly through a form that each test's fixture builds
// afresh. Tests put text in by SetText, Lines().Add, a file or key presses, then compare two views
// of it: Text(), the stored bytes with CR LF breaks, and Lines(), the lines as wrapped to the box.
// LinesOnScreen reads the wrapping from Qt's own layout, which gives the memo's line count
// something independent to agree with. File tests turn thrown errors into strings with Message and
// then check that the memo or the file on disk was left as it was.
const TFontDesign kSystemFont{"System", 13, clWindowText, false};

// A window with one memo placed and styled like the main window's story box.
class PlatformMemo : public ::testing::Test {
protected:
    PlatformMemo() {
        // In the order the program's windows use: the window's font first, then its controls.
        form.ApplyFormDesign(
            {-1, -1, 642, 456, false, "Memo", clDefault, &kSystemFont, TBorderStyle::Sizeable});
        // The form hands back the pointer and the tests never delete it. The width of 600 set next
        // is the one that later tests return to after resizing.
        memo = form.Add<TMemo>();
        form.ApplyLayout({{memo, 17, 83, 600, 294, "", false, 0, clDefault, nullptr, doVScroll}});
    }

    // Runs the action and gives back the error's text, so one EXPECT_EQ can check both that it
    // failed and how. Only EPlatformError is caught; an exception of another type goes on to the
    // test framework and fails the test.
    std::string Message(const std::function<void()>& action) {
        try {
            action();
        } catch (const EPlatformError& e) {
            return e.what();
        }
        // A fixed phrase rather than an empty string, so that success cannot be mistaken for an
        // error without a message.
        return "(no error)";
    }

    TForm form;
    TMemo* memo = nullptr;
};

// The lines as the shown box has really laid them out.
std::vector<std::string> LinesOnScreen(TMemo& memo) {
    auto* doc = memo.Editor()->document();
    // A QPlainTextEdit's document has this layout class, and ensureBlockLayout below is one of its
    // own methods, hence the cast.
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(doc->documentLayout());
    std::vector<std::string> lines;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        // This layout works out blocks lazily. Without the call, a block that has not been painted
        // yet, such as one below the visible part, could report no lines.
        layout->ensureBlockLayout(block);
        QTextLayout* tl = block.layout();
        for (int i = 0; i < tl->lineCount(); ++i) {
            QTextLine line = tl->lineAt(i);
            // A line's start counts from the beginning of its block, not of the document, so the
            // piece is cut from the block's own text. It is turned back into code page bytes to
            // compare with what the memo returns.
            lines.push_back(QtToAnsi(block.text().mid(line.textStart(), line.textLength())));
        }
    }
    return lines;
}

std::vector<std::string> AllLines(const TMemo& memo) {
    return memo.Lines().GetAll();
}

// Words of many lengths, so that the breaks fall in many different places.
std::string Prose(int words, unsigned seed) {
    // The starred words and the one with a byte above 0x7F put punctuation and a non-ASCII letter
    // next to possible break points.
    static const char* const kWords[] = {"a",      "bought", "Sam",  "liked", "to",      "extraordinarily",
                                         "*noun*", "jump.",  "went", "home",  "CAF\xC9", "the",
                                         "W",      "mm",     "i",    "quiet", "*Verb*",  "everything,"};
    std::string text;
    for (int i = 0; i < words; ++i) {
        // The seed is a by-value copy and unsigned arithmetic wraps, so the same arguments give
        // the same text on every run. Seed 1 becomes 1103527590, whose upper 16 bits are 16838;
        // modulo the 18 words that is 8, so Prose(120, 1) starts with "went".
        seed = seed * 1103515245u + 12345u;
        if (i) text += ' ';
        text += kWords[(seed >> 16) % (sizeof kWords / sizeof kWords[0])];
    }
    return text;
}

// Prose with tabs in it, whose stops depend on where a line starts.
std::string TabbedProse(int words, unsigned seed) {
    std::string text = Prose(words, seed);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The generator steps for every character, not only at spaces. About one space in three
        // becomes a tab, one for one, so the length stays that of the prose.
        seed = seed * 1103515245u + 12345u;
        if (text[i] == ' ' && (seed >> 16) % 3 == 0) text[i] = '\t';
    }
    return text;
}

// Each text strains the wrapping in its own way: tab stops, empty paragraphs and a final break,
// 500 letters with nowhere to break, a run of 150 spaces, and a 90-letter word between ordinary
// ones.
std::vector<std::string> WrapTexts() {
    return {
        TabbedProse(150, 31),
        TabbedProse(80, 32) + "\r\n" + TabbedProse(80, 33),
        Prose(120, 1),
        Prose(60, 2) + "\r\n\r\n" + Prose(45, 3) + "\r\n",
        std::string(500, 'm'),
        "Sam bought a *noun*." + std::string(150, ' ') + "He liked to *verb*.",
        "col\tumn\ttab\tbed\ttext\tthat\tgoes\ton\tand\ton\tand\ton\tand\ton\tand\ton\tand\ton\tand\ton",
        Prose(30, 4) + "\r\n" + std::string(90, 'W') + " " + Prose(30, 5),
    };
}

// Runs every text at three widths, 24 rounds in all, and expects the lines counted while hidden to
// be exactly those Qt lays out once the box is on screen.
TEST_F(PlatformMemo, HiddenLinesAreTheLinesTheShownBoxDisplays) {
    for (int width : {600, 544, 211})
        for (const std::string& text : WrapTexts()) {
            memo->SetBounds(17, 83, width, 294);
            memo->SetText(text);
            // Read before Show, so the result cannot come from a box already on screen. Moving
            // this below the show would leave the hidden case untested.
            std::vector<std::string> hidden = AllLines(*memo);
            int hiddenCount = memo->Lines().Count();

            memo->Show();
            form.Window()->show();
            // The viewport has its final size only once the window is really up, and the width
            // check below depends on that.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Window()));
            auto* editor = memo->Editor();
            // The document keeps its margin on the left and on the right, so the room for text is
            // the viewport less twice the margin. If WrapWidth differed, the breaks could differ
            // too.
            EXPECT_EQ(editor->viewport()->width() - 2 * editor->document()->documentMargin(),
                      memo->WrapWidth());
            std::vector<std::string> shown = LinesOnScreen(*memo);
            // A text ending in a line break shows an empty last line, which is not counted.
            if (!shown.empty() && shown.back().empty()) shown.pop_back();

            EXPECT_EQ(hiddenCount, static_cast<int>(shown.size())) << width << ": " << text;
            EXPECT_EQ(hidden, shown) << width << ": " << text;
            // Asked again while shown, the memo must give the same lines as before.
            EXPECT_EQ(AllLines(*memo), hidden) << "shown and hidden differ: " << text;

            // Hides both again so that the next round starts from a hidden box.
            form.Window()->hide();
            memo->Hide();
        }
}

// Joining the display lines with nothing between them must give the text back, so spaces at a
// break stay in a line and no character is lost. This works while each display line is within the
// 255 characters that Get returns.
TEST_F(PlatformMemo, ALongLineIsSeveralDisplayLinesThatJoinToIt) {
    std::string text = Prose(200, 9);
    memo->SetText(text);
    int count = memo->Lines().Count();
    EXPECT_GT(count, 3);
    std::string joined;
    for (int i = 0; i < count; ++i) {
        ShortString line = memo->Lines().Get(i);
        EXPECT_FALSE(line.empty());
        joined += line.view();
    }
    EXPECT_EQ(joined, text);
    // The stored text itself is not broken.
    EXPECT_EQ(memo->Text(), text);
}

TEST_F(PlatformMemo, LinesFollowTheBoxWidthAndFont) {
    memo->SetText(Prose(150, 11));
    int at600 = memo->Lines().Count();
    memo->SetBounds(17, 83, 300, 294);
    int at300 = memo->Lines().Count();
    EXPECT_GT(at300, at600);
    // Going back to the first width must give the first count, so no lines from the narrow layout
    // may linger.
    memo->SetBounds(17, 83, 600, 294);
    EXPECT_EQ(memo->Lines().Count(), at600);

    QFont big = memo->Widget()->font();
    big.setPixelSize(big.pixelSize() * 2);
    memo->Widget()->setFont(big);
    EXPECT_GT(memo->Lines().Count(), at600);
}

// The lines laid out once are kept until something changes them: a font the window passes on,
// hidden or shown, lays them out again.
TEST_F(PlatformMemo, LinesFollowTheWindowFontHiddenOrShown) {
    // The text is set once, outside the loop. Any change in the count below can therefore come
    // only from the font.
    memo->SetText(Prose(150, 11));
    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        QWidget* window = memo->Widget()->window();
        // Clears the font left on the window, so both rounds start alike.
        window->setFont(QFont());
        memo->SetVisible(shown);
        if (shown) form.Show();
        int before = memo->Lines().Count();
        QFont big = window->font();
        // pixelSize() is -1 for a font given in points; 26 is used then, since doubling -1 would
        // give no valid size.
        big.setPixelSize(big.pixelSize() > 0 ? big.pixelSize() * 2 : 26);
        window->setFont(big);
        EXPECT_GT(memo->Lines().Count(), before);
        window->setFont(QFont());
        EXPECT_EQ(memo->Lines().Count(), before);
    }
}

TEST_F(PlatformMemo, ADisplayLineIsReadAsItsFirst255Characters) {
    // Wide enough to hold 300 characters on one display line.
    memo->SetBounds(0, 0, 8000, 100);
    memo->SetText(std::string(300, 'x') + "\r\nshort");
    ASSERT_EQ(memo->Lines().Count(), 2);
    // The whole line of 300 characters is still there in DisplayLines(); only reading it through
    // Get cuts it to 255.
    EXPECT_EQ(memo->DisplayLines()[0].size(), 300u);
    EXPECT_EQ(memo->Lines().Get(0).str(), std::string(255, 'x'));
    EXPECT_EQ(memo->Lines().Get(1).str(), "short");
}

struct CountCase {
    std::string text;
    std::vector<std::string> lines;
};
// Google Test finds this by argument type and uses it to print a failing case, so control
// characters and line breaks go through Printable.
void PrintTo(const CountCase& c, std::ostream* os) {
    *os << Printable(c.text);
}

class PlatformMemoCount : public PlatformMemo, public ::testing::WithParamInterface<CountCase> {};

// A break ends a line rather than starting a new one: "a\r\n" is one line, "a\r\n\r\n" is "a" and
// an empty one, "\r\n" is one empty line, and an empty text has none. A lone CR or LF counts as a
// break too.
TEST_P(PlatformMemoCount, AnEmptyLastLineIsNotCounted) {
    memo->SetText(GetParam().text);
    EXPECT_EQ(AllLines(*memo), GetParam().lines);
    int count = memo->Lines().Count();
    // At or past the count, and before the start, a line is empty.
    EXPECT_EQ(memo->Lines().Get(count).str(), "");
    EXPECT_EQ(memo->Lines().Get(count + 5).str(), "");
    EXPECT_EQ(memo->Lines().Get(-1).str(), "");
}

INSTANTIATE_TEST_SUITE_P(Table, PlatformMemoCount,
                         ::testing::Values(CountCase{"", {}}, CountCase{"a", {"a"}},
                                           CountCase{"a\r\n", {"a"}}, CountCase{"a\r\nb", {"a", "b"}},
                                           CountCase{"a\r\n\r\n", {"a", ""}}, CountCase{"\r\n", {""}},
                                           CountCase{"a\r\n\r\nb\r\n", {"a", "", "b"}},
                                           CountCase{"a\nb\rc\r\n", {"a", "b", "c"}},
                                           CountCase{"\r\n\r\nx", {"", "", "x"}}));

// A lone LF or CR comes back as CR LF, a final break is neither added nor dropped, and bytes above
// 0x7F, 0x81 among them, come back unchanged.
TEST_F(PlatformMemo, TextUsesCrLfAndAddsNothing) {
    memo->SetText("a\nb\rc\r\nd");
    EXPECT_EQ(memo->Text(), "a\r\nb\r\nc\r\nd");
    memo->SetText("x\r\n");
    EXPECT_EQ(memo->Text(), "x\r\n");
    memo->SetText("\x80\xE9\x81\xFF");
    EXPECT_EQ(memo->Text(), "\x80\xE9\x81\xFF");
    memo->Clear();
    EXPECT_EQ(memo->Text(), "");
    EXPECT_EQ(memo->Lines().Count(), 0);
}

// Add ends each line with CR LF, so adding an empty string stores just a break.
TEST_F(PlatformMemo, AddPutsALineAtTheEnd) {
    memo->Lines().Add("first");
    memo->Lines().Add("");
    memo->Lines().Add("third");
    EXPECT_EQ(memo->Text(), "first\r\n\r\nthird\r\n");
    EXPECT_EQ(AllLines(*memo), (std::vector<std::string>{"first", "", "third"}));
}

// Add first closes an unfinished last line, otherwise "Memo2" and "next" would run together. On a
// cleared box there is nothing to close, so an empty string makes one empty line, not two.
TEST_F(PlatformMemo, AddStartsItsOwnLineAfterATextWithoutAFinalBreak) {
    memo->SetText("Memo2");
    memo->Lines().Add("next");
    EXPECT_EQ(AllLines(*memo), (std::vector<std::string>{"Memo2", "next"}));
    memo->Clear();
    memo->Lines().Add("");
    EXPECT_EQ(memo->Lines().Count(), 1);
    EXPECT_EQ(memo->Lines().Get(0).str(), "");
}

TEST_F(PlatformMemo, AddingALongLineCountsItAsDisplayed) {
    std::string text = Prose(150, 21);
    memo->Lines().Add(text);
    EXPECT_GT(memo->Lines().Count(), 1);
    EXPECT_EQ(memo->Text(), text + "\r\n");
}

TEST_F(PlatformMemo, AssignReplacesEveryLineByACopy) {
    TMemo* other = form.Add<TMemo>();
    // The layout's "Memo2" becomes this box's text, which is why it comes first in the expected
    // lines.
    form.ApplyLayout({{other, 17, 81, 600, 296, "Memo2", false, 5, clDefault, nullptr, doVScroll}});
    memo->SetText("old text\r\nto go");
    other->Lines().Add("one");
    other->Lines().Add("");
    other->Lines().Add("three");
    memo->Lines().Assign(other->Lines());
    EXPECT_EQ(AllLines(*memo), (std::vector<std::string>{"Memo2", "one", "", "three"}));
    // Emptying the source afterwards shows that the lines were copied and not shared.
    other->Clear();
    EXPECT_EQ(memo->Lines().Count(), 4);
}

// --- files

struct LoadCase {
    std::string bytes;
    std::string text;
};
void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << Printable(c.bytes);
}

class PlatformMemoLoad : public PlatformMemo, public ::testing::WithParamInterface<LoadCase> {
protected:
    TempDir dir;
};

// Besides making breaks CR LF, loading ends the text at the first NUL: "ab\0cd\r\n" gives "ab". In
// "a\r\r\nb" the first CR is a break of its own, so an empty line appears. A 0x1A byte is kept
// like any other.
TEST_P(PlatformMemoLoad, ReadsTheWholeFileWithLineBreaksMadeCrLf) {
    dir.Write("STORY.DAT", GetParam().bytes);
    memo->SetText("previous");
    memo->LoadFromFile("STORY.DAT");
    EXPECT_EQ(memo->Text(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, PlatformMemoLoad,
                         ::testing::Values(LoadCase{"", ""}, LoadCase{"a\r\nb", "a\r\nb"},
                                           LoadCase{"a\nb\n", "a\r\nb\r\n"}, LoadCase{"a\rb", "a\r\nb"},
                                           LoadCase{"a\r\r\nb", "a\r\n\r\nb"},
                                           LoadCase{std::string("ab\0cd\r\n", 7), "ab"},
                                           LoadCase{std::string("\0x", 2), ""},
                                           LoadCase{"\x80\xE9\x9D\xFF\x1A", "\x80\xE9\x9D\xFF\x1A"}));

class PlatformMemoFile : public PlatformMemo {
protected:
    // Tests give the same bare file names to this helper and to the memo, so both must reach the
    // same directory.
    TempDir dir;
};

TEST_F(PlatformMemoFile, TakesUpTo32758Bytes) {
    std::string line = std::string(68, 'w') + "\r\n"; // 70 bytes
    std::string fits;
    while (fits.size() + line.size() <= 32758) fits += line;
    // 467 lines of 70 bytes make 32690, and 68 more bytes reach the limit exactly. The breaks are
    // already CR LF, so loading does not change the size.
    fits += std::string(32758 - fits.size(), 'e');
    ASSERT_EQ(fits.size(), 32758u);
    dir.Write("BIG.DAT", fits);
    memo->LoadFromFile("BIG.DAT");
    EXPECT_EQ(memo->Text(), fits);

    dir.Write("HUGE.DAT", fits + "x");
    // A file one byte over is refused before the box's text is replaced, which this marker text
    // shows.
    memo->SetText("kept");
    EXPECT_EQ(Message([&] { memo->LoadFromFile("HUGE.DAT"); }), "Text greater than 32K");
    EXPECT_EQ(memo->Text(), "kept");
}

TEST_F(PlatformMemoFile, TheLimitIsOnTheFileNotOnTheTextBeforeItsNul) {
    // The size is the file's, not the text's up to its NUL.
    dir.Write("NUL.DAT", std::string("ab\0", 3) + std::string(40000, 'z'));
    memo->SetText("kept");
    // The file has 40003 bytes although its text would be only "ab", and it is still refused.
    EXPECT_EQ(Message([&] { memo->LoadFromFile("NUL.DAT"); }), "Text greater than 32K");
    EXPECT_EQ(memo->Text(), "kept");
}

// A missing file and a directory give the same message, with the name just as the caller passed
// it.
TEST_F(PlatformMemoFile, WhatCannotBeReadIsReportedAndTheTextStays) {
    dir.MakeDir("OLD.DAT");
    memo->SetText("kept");
    EXPECT_EQ(Message([&] { memo->LoadFromFile("NOPE.DAT"); }), "Cannot open file NOPE.DAT");
    EXPECT_EQ(Message([&] { memo->LoadFromFile("OLD.DAT"); }), "Cannot open file OLD.DAT");
    EXPECT_EQ(memo->Text(), "kept");
}

TEST_F(PlatformMemoFile, SavesTheTextByteForByte) {
    // The old content is longer than the new text, so a save that overwrote without cutting the
    // file would leave a tail of it.
    dir.Write("A.DAT", std::string(100, 'o'));
    memo->SetText("a\r\nb");
    memo->SaveToFile("A.DAT");
    EXPECT_EQ(dir.Read("A.DAT"), "a\r\nb");

    memo->SetText("line\nend\n\x80\xE9");
    memo->SaveToFile("B.DAT");
    EXPECT_EQ(dir.Read("B.DAT"), "line\r\nend\r\n\x80\xE9");

    memo->LoadFromFile("B.DAT");
    EXPECT_EQ(memo->Text(), "line\r\nend\r\n\x80\xE9");
}

TEST_F(PlatformMemoFile, ATextLongerThanAFileMayHoldIsNeverWritten) {
    dir.Write("LONG.DAT", "old");
    // At the limit once its lone LFs are CR LF, and one byte over.
    for (std::size_t lines : {TMemo::MaxFileText / 2, TMemo::MaxFileText / 2 + 1}) {
        // The limit applies to the text as it is written. Each LF grows to two bytes, so a string
        // of about half the limit already reaches it.
        memo->SetText(std::string(lines, '\n'));
        bool fits = memo->Text().size() <= static_cast<std::size_t>(TMemo::MaxFileText);
        EXPECT_EQ(Message([&] { memo->SaveToFile("LONG.DAT"); }),
                  fits ? "(no error)" : "Text greater than 32K");
        // After a refusal the file must still hold "old", so the size has to be checked before the
        // file is touched.
        EXPECT_EQ(dir.Read("LONG.DAT"), fits ? memo->Text() : "old") << lines;
        dir.Write("LONG.DAT", "old");
    }
}

TEST_F(PlatformMemoFile, CannotCreateOverADirectoryOrAReadOnlyFile) {
    dir.MakeDir("OLD.DAT");
    dir.Write("RO.DAT", "sample");
    // On POSIX systems a rename can replace a read-only file if its directory is writable, so a
    // save that works by renaming must still refuse this one.
    dir.SetMode("RO.DAT", 0444);
    memo->SetText("new text");
    EXPECT_EQ(Message([&] { memo->SaveToFile("OLD.DAT"); }), "Cannot create file OLD.DAT");
    EXPECT_EQ(Message([&] { memo->SaveToFile("RO.DAT"); }), "Cannot create file RO.DAT");
    EXPECT_EQ(dir.Read("RO.DAT"), "sample");
    EXPECT_EQ(Message([&] { memo->SaveToFile("nodir/X.DAT"); }), "Cannot create file nodir/X.DAT");
}

TEST_F(PlatformMemoFile, AFailedWriteIsReportedAndLeavesTheOldFile) {
    dir.Write("S.DAT", "old story");
    memo->SetText(std::string(5000, 's'));
    std::string message;
    {
        // The limit object lives only for the save, so reading the file back and reporting are
        // outside it. The 5000-byte text cannot fit in 1000 bytes, so the write fails partway.
        FileSizeLimit limit(1000);
        message = Message([&] { memo->SaveToFile("S.DAT"); });
    }
    EXPECT_EQ(message, "Stream write error");
    EXPECT_EQ(dir.Read("S.DAT"), "old story");
}

// The memo takes names in the program's code page while the disk has UTF-8: byte E9 is U+00E9,
// stored as C3 A9. Saving must reach that same file and not create a second one.
TEST_F(PlatformMemoFile, NamesAreInTheProgramsCodePage) {
    dir.Write("Caf\xC3\xA9.DAT", "story");
    memo->LoadFromFile("Caf\xE9.DAT");
    EXPECT_EQ(memo->Text(), "story");
    memo->SetText("new");
    memo->SaveToFile("Caf\xE9.DAT");
    EXPECT_EQ(dir.Read("Caf\xC3\xA9.DAT"), "new");
}

// --- editing

TEST_F(PlatformMemo, ReadOnlyTextCanStillBeSelectedAndCopied) {
    memo->SetText("The filled story");
    memo->SetReadOnly(true);
    EXPECT_TRUE(memo->ReadOnly());
    auto flags = memo->Editor()->textInteractionFlags();
    EXPECT_TRUE(flags & Qt::TextSelectableByMouse);
    EXPECT_TRUE(flags & Qt::TextSelectableByKeyboard);
    EXPECT_FALSE(flags & Qt::TextEditable);

    QTest::keyClicks(memo->Editor(), "typed");
    EXPECT_EQ(memo->Text(), "The filled story");

    // Emptied first, so that text left by an earlier copy cannot make the check pass.
    QApplication::clipboard()->clear();
    QTest::keyClick(memo->Editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(memo->Editor(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("The filled story"));

    memo->SetReadOnly(false);
    EXPECT_FALSE(memo->ReadOnly());
    // Ctrl+A left everything selected, and typing would replace it. Moving the cursor to the end
    // drops the selection, so the "!" is appended.
    memo->Editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo->Editor(), "!");
    EXPECT_EQ(memo->Text(), "The filled story!");
}

// Copying gives the characters the box holds, no-break spaces included, lines ended by line feeds.
struct CopyRow {
    const char* text;   // in the program's code page
    int from, to;       // the selection, or -1 for Ctrl+A
    const char* copied; // UTF-8
};
using CopyCase = Named<CopyRow>;

class PlatformMemoCopy : public PlatformMemo, public ::testing::WithParamInterface<CopyCase> {};

// Qt's toPlainText() turns no-break spaces into ordinary ones, so a copy built on it would fail
// here.
TEST_P(PlatformMemoCopy, GivesTheCharactersAsTheBoxHoldsThem) {
    memo->SetText(GetParam().text);
    memo->SetReadOnly(true);
    QPlainTextEdit* box = memo->Editor();
    QApplication::clipboard()->clear();
    if (GetParam().from < 0) {
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    } else {
        QTextCursor cursor = box->textCursor();
        // Positions count characters, with a line break as one. In "PartOfTwoLines" the no-break
        // space is at 2, the break at 4 and "e" at 7, so selecting 2 to 7 takes everything from
        // that space up to, but not including, "e".
        cursor.setPosition(GetParam().from);
        cursor.setPosition(GetParam().to, QTextCursor::KeepAnchor);
        box->setTextCursor(cursor);
    }
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), GetParam().copied);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, PlatformMemoCopy, ::testing::Values(
    CopyCase{"NoBreakSpaces", {"Mr.\xA0Smith and\xA0\xA0" "co", -1, -1, "Mr.\xC2\xA0Smith and\xC2\xA0\xC2\xA0" "co"}},
    CopyCase{"Lines", {"one\xA0\r\ntwo\r\n\r\nthree", -1, -1, "one\xC2\xA0\ntwo\n\nthree"}},
    CopyCase{"CodePageCharacters", {"\x80 5, \x93quoted\x94\tand tab", -1, -1,
        "\xE2\x82\xAC 5, \xE2\x80\x9Cquoted\xE2\x80\x9D\tand tab"}},
    CopyCase{"PartOfTwoLines", {"ab\xA0" "c\r\nd\xA0" "e", 2, 7, "\xC2\xA0" "c\nd\xC2\xA0"}}),
    CaseName());
// clang-format on

TEST_F(PlatformMemo, TypedCharactersOutsideTheCodePageBecomeQuestionMarks) {
    // U+4E2D has no place in the code page and becomes "?", while the euro sign U+20AC has one and
    // is stored as byte 0x80.
    TypeText(memo->Editor(), QStringLiteral("a\u4E2D\u20AC"));
    EXPECT_EQ(memo->Text(), "a?\x80");
}

TEST_F(PlatformMemo, TakesTheFocusWhenShown) {
    memo->Show();
    form.Window()->show();
    form.Window()->activateWindow();
    // A widget has the keyboard focus only in an active window, so the test waits for that before
    // asking for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.Window()));
    memo->SetFocus();
    EXPECT_TRUE(memo->Focused());
}

} // namespace
