// Marks on a memo's text: character formats of the box's own document, which leave what the text
// reads, copies and saves as just as it was.

#include "controls/Forms.h"
#include "controls/Memo.h"
#include "runtime/CodePage.h"
#include "tests/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Ranges = std::vector<TMarkedRange>;

class PlatformMemoMarks : public ::testing::Test {
protected:
    PlatformMemoMarks() {
        form.ApplyFormDesign({-1, -1, 642, 456, false, "Memo", clDefault, nullptr, TBorderStyle::Sizeable});
        memo = form.Add<TMemo>();
        form.ApplyLayout({{memo, 17, 83, 600, 294, "", false, 0, clDefault, nullptr, doVScroll}});
    }
    // The format the box's document gives the character at (line, column).
    QTextCharFormat FormatAt(int line, int column) {
        QTextBlock block = memo->Editor()->document()->findBlockByNumber(line);
        QTextCursor cursor(block);
        cursor.setPosition(block.position() + column + 1);
        return cursor.charFormat();
    }
    TForm form;
    TMemo* memo = nullptr;
};

const char* const kText = "The  ZEBRA  likes to  DANCE .\r\nAt the  BIG PARK  it stays.";

struct MarkCall {
    int Line, Start, Length;
    TMarkKind Kind;
    const char* Tooltip;
};
struct MarkRow {
    std::vector<MarkCall> Calls;
    Ranges Expected;
};
using MarkCase = Named<MarkRow>;

class MarkTable : public PlatformMemoMarks, public ::testing::WithParamInterface<MarkCase> {};

// The stretches read back are those marked, cut to their line; the text stays byte for byte.
TEST_P(MarkTable, MarksAreFormatsAndTheTextStays) {
    memo->SetText(kText);
    memo->SetReadOnly(true);
    memo->Show();
    for (const MarkCall& call : GetParam().Calls)
        memo->MarkRange(call.Line, call.Start, call.Length, call.Kind, call.Tooltip);
    EXPECT_EQ(memo->MarkedRanges(), GetParam().Expected);
    EXPECT_EQ(memo->Text(), kText);
    EXPECT_EQ(memo->Lines().Count(), 2);
    EXPECT_EQ(memo->Lines().Get(1), "At the  BIG PARK  it stays.");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Memo, MarkTable, ::testing::Values(
    MarkCase{"TypedAndDrawnWithTooltips", {
        {{0, 5, 5, TMarkKind::Typed, "Ann"}, {0, 22, 5, TMarkKind::Drawn, ""}, {1, 8, 8, TMarkKind::Typed, "Bob"}},
        {{0, 5, 5, TMarkKind::Typed, "Ann"}, {0, 22, 5, TMarkKind::Drawn, ""}, {1, 8, 8, TMarkKind::Typed, "Bob"}}}},
    MarkCase{"AStretchPastTheLineIsCutToIt", {
        {{0, 22, 50, TMarkKind::Typed, ""}},
        {{0, 22, 7, TMarkKind::Typed, ""}}}},
    MarkCase{"NothingOutsideTheText", {
        {{2, 0, 3, TMarkKind::Typed, ""}, {0, 29, 3, TMarkKind::Typed, ""}, {0, 3, 0, TMarkKind::Drawn, ""},
         {-1, 0, 3, TMarkKind::Typed, ""}},
        {}}},
    MarkCase{"TheLineStartAndEnd", {
        {{1, 0, 2, TMarkKind::Drawn, "x"}, {1, 25, 2, TMarkKind::Typed, "y"}},
        {{1, 0, 2, TMarkKind::Drawn, "x"}, {1, 25, 2, TMarkKind::Typed, "y"}}}}),
    CaseName());
// clang-format on

// A typed word bold, underlined and blue, a drawn one italic and grey, the tooltip on the format;
// the rest plain.
TEST_F(PlatformMemoMarks, TheKindsLookApartFromTheText) {
    memo->SetText(kText);
    memo->Show();
    memo->MarkRange(0, 5, 5, TMarkKind::Typed, "Ann");
    memo->MarkRange(0, 22, 5, TMarkKind::Drawn);
    EXPECT_EQ(FormatAt(0, 5).fontWeight(), QFont::Bold);
    EXPECT_TRUE(FormatAt(0, 5).fontUnderline());
    EXPECT_NE(FormatAt(0, 5).foreground(), FormatAt(0, 0).foreground());
    EXPECT_NE(FormatAt(0, 22).foreground(), FormatAt(0, 0).foreground());
    EXPECT_NE(FormatAt(0, 22).foreground(), FormatAt(0, 5).foreground());
    EXPECT_FALSE(FormatAt(0, 5).fontItalic());
    EXPECT_EQ(FormatAt(0, 5).toolTip(), QStringLiteral("Ann"));
    EXPECT_TRUE(FormatAt(0, 22).fontItalic());
    EXPECT_NE(FormatAt(0, 22).fontWeight(), QFont::Bold);
    EXPECT_NE(FormatAt(0, 0).fontWeight(), QFont::Bold);
    EXPECT_FALSE(FormatAt(0, 11).fontItalic());
    EXPECT_TRUE(FormatAt(0, 11).toolTip().isEmpty());
}

// A marked text copies as its plain text; a clone of the document carries the marks.
TEST_F(PlatformMemoMarks, CopyIsPlainAndACloneKeepsTheMarks) {
    memo->SetText(kText);
    memo->SetReadOnly(true);
    memo->Show();
    memo->MarkRange(0, 5, 5, TMarkKind::Typed, "Ann");
    memo->Editor()->selectAll();
    memo->Editor()->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), AnsiLinesToQt(kText));
    std::unique_ptr<QTextDocument> clone(memo->Editor()->document()->clone());
    QTextCursor cursor(clone->findBlockByNumber(0));
    cursor.setPosition(6);
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(cursor.charFormat().toolTip(), QStringLiteral("Ann"));
}

// A new text, as the next play or the editor sets one, has no marks; marking a held text first
// gives it to the box.
TEST_F(PlatformMemoMarks, ANewTextTakesTheMarksAway) {
    memo->SetText(kText);
    memo->MarkRange(1, 0, 2, TMarkKind::Typed);
    EXPECT_EQ(memo->MarkedRanges(), (Ranges{{1, 0, 2, TMarkKind::Typed, ""}}));
    memo->SetText(kText);
    EXPECT_EQ(memo->MarkedRanges(), Ranges{});
    memo->Show();
    EXPECT_EQ(memo->MarkedRanges(), Ranges{});
    EXPECT_NE(FormatAt(1, 0).fontWeight(), QFont::Bold);
}

// Resting the mouse on a marked word shows its tooltip; over the story's own text there is none.
TEST_F(PlatformMemoMarks, TheTooltipShowsOverTheWord) {
    memo->SetText(kText);
    memo->SetReadOnly(true);
    form.Show();
    memo->Show();
    memo->MarkRange(0, 5, 5, TMarkKind::Typed, "Ann");
    QPlainTextEdit* box = memo->Editor();
    auto restOn = [box](int position) {
        QTextCursor cursor(box->document());
        cursor.setPosition(position);
        QPoint at = box->cursorRect(cursor).center();
        QHelpEvent event(QEvent::ToolTip, at, box->viewport()->mapToGlobal(at));
        QApplication::sendEvent(box->viewport(), &event);
    };
    QToolTip::hideText();
    restOn(14);
    EXPECT_FALSE(QToolTip::isVisible()) << QToolTip::text().toStdString();
    restOn(7);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Ann"));
    QToolTip::hideText();
}

} // namespace
