// A label, an edit or a memo no one sees holds its text itself: the widget is given it when it is
// shown or reached through the control's typed accessor, and only one of the two holds it.

#include "controls/Forms.h"
#include "controls/Memo.h"
#include "runtime/CodePage.h"
#include "tests/TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs the same steps against a label, an edit and a memo through one table of callbacks, then
// checks what is particular to each kind. Two views of the text are compared: the control's own
// answer, and the content of the bare widget, which Widget() returns without handing a held text
// over. The fixture shows its window before a test body starts, so a control is unseen only once
// the control or the window is hidden. A look at the bare widget has to come before a call of
// Label(), LineEdit() or Editor(), since those move the text into it.
const TFontDesign kSystemFont{"System", 13, clWindowText, false};

// One kind of holding control, driven as the program drives it.
struct Kind {
    const char* name;
    // Adds another control to the form on each call, so no case starts with text left by the one
    // before.
    std::function<TControl*(TForm&)> make;
    std::function<void(TControl*, std::string_view)> set;
    std::function<std::string(TControl*)> read;
    // What the widget itself holds, without asking the control.
    std::function<std::string(TControl*)> inWidget;
    // Reaches the widget through the typed accessor.
    std::function<QWidget*(TControl*)> reach;
};

// The cast is unchecked: a control may be passed only to the callbacks of the same table row that
// made it.
template <class T> T* As(TControl* control) {
    return static_cast<T*>(control);
}
// Goes through Widget() because the typed accessor would move a held text into the widget, and the
// checks that the widget is empty would then fail.
template <class W> W* BareOf(TControl* control) {
    return static_cast<W*>(control->Widget());
}
template <class T> TControl* Placed(TForm& form, int left, int top, int width, int height) {
    T* control = form.Add<T>();
    control->SetBounds(left, top, width, height);
    return control;
}

// The callbacks even out the differences between the kinds: read gives a std::string for each, and
// inWidget converts back to code page bytes, so one literal such as "second \xE9" can be compared
// with both.
const Kind kKinds[] = {
    {"label", [](TForm& form) { return Placed<TLabel>(form, 10, 50, 200, 20); },
     [](TControl* c, std::string_view text) { As<TLabel>(c)->SetCaption(text); },
     [](TControl* c) { return As<TLabel>(c)->Caption().str(); },
     [](TControl* c) { return QtToAnsi(BareOf<QLabel>(c)->text()); },
     [](TControl* c) -> QWidget* { return As<TLabel>(c)->Label(); }},
    {"edit", [](TForm& form) { return Placed<TEdit>(form, 10, 10, 150, 24); },
     [](TControl* c, std::string_view text) { As<TEdit>(c)->SetText(text); },
     [](TControl* c) { return As<TEdit>(c)->Text().str(); },
     [](TControl* c) { return QtToAnsi(BareOf<QLineEdit>(c)->text()); },
     [](TControl* c) -> QWidget* { return As<TEdit>(c)->LineEdit(); }},
    {"memo", [](TForm& form) { return Placed<TMemo>(form, 17, 83, 600, 294); },
     [](TControl* c, std::string_view text) { As<TMemo>(c)->SetText(text); },
     [](TControl* c) { return As<TMemo>(c)->Text(); },
     [](TControl* c) { return QtToAnsi(BareOf<QPlainTextEdit>(c)->toPlainText()); },
     [](TControl* c) -> QWidget* { return As<TMemo>(c)->Editor(); }},
};

class HoldingControl : public ::testing::Test {
protected:
    HoldingControl() {
        // The design takes the address of kSystemFont, which is at namespace scope and so outlives
        // the form.
        form.ApplyFormDesign(
            {-1, -1, 642, 456, false, "Holding", clDefault, &kSystemFont, TBorderStyle::Sizeable});
        ShowWindow();
    }
    void ShowWindow() {
        // show() can return before the window is on screen, so the wait makes sure that later
        // checks run against a window that is really exposed.
        form.Window()->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.Window()));
    }

    TForm form;
};

// No one sees the widget when the control is set hidden, when its window is hidden, or both.
TEST_F(HoldingControl, AControlNoOneSeesHoldsItsTextUntilItIsShown) {
    struct Unseen {
        const char* name;
        bool controlHidden, windowHidden;
    } const ways[] = {{"control hidden", true, false}, {"window hidden", false, true}, {"both", true, true}};
    for (const Kind& kind : kKinds)
        for (const Unseen& way : ways) {
            SCOPED_TRACE(std::string(kind.name) + ", " + way.name);
            TControl* control = kind.make(form);
            control->Show();
            // Puts a text into the widget while it is seen, so that the empty widget expected
            // later proves the text was taken out and not merely never put in.
            kind.set(control, "seen");
            EXPECT_EQ(kind.inWidget(control), "seen");

            if (way.controlHidden) control->Hide();
            if (way.windowHidden) form.Window()->hide();
            // Two texts are set while unseen and only the later may survive. Its byte above 0x7F
            // also checks the conversion on the way into the widget and back.
            kind.set(control, "first");
            kind.set(control, "second \xE9");
            EXPECT_EQ(kind.read(control), "second \xE9");
            EXPECT_EQ(kind.inWidget(control), "") << "only one of the two holds the text";

            // In the "both" case the control is shown while its window is still hidden, so the
            // text must arrive although Show() alone did not make it visible.
            if (way.controlHidden) control->Show();
            if (way.windowHidden) ShowWindow();
            EXPECT_EQ(kind.inWidget(control), "second \xE9");
            EXPECT_EQ(kind.read(control), "second \xE9");
            kind.set(control, "shown");
            EXPECT_EQ(kind.inWidget(control), "shown");
            control->Hide();
        }
}

TEST_F(HoldingControl, ReachedItsWidgetHoldsTheTextAtOnce) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        TControl* control = kind.make(form);
        control->Hide();
        kind.set(control, "cat");
        QWidget* widget = kind.reach(control);
        EXPECT_EQ(widget, control->Widget());
        EXPECT_EQ(kind.inWidget(control), "cat");
        // What is typed into a reached box is the control's text.
        if (kind.reach(control)->focusPolicy() != Qt::NoFocus) {
            // The cursor's place after the text was handed over is not assumed: End makes the "s"
            // land after "cat".
            QTest::keyClick(widget, Qt::Key_End);
            QTest::keyClicks(widget, "s");
            EXPECT_EQ(kind.read(control), "cats");
        }
        // The control is still hidden here, but an empty text reads the same from both sides,
        // wherever it is held.
        kind.set(control, "");
        EXPECT_EQ(kind.read(control), "");
        EXPECT_EQ(kind.inWidget(control), "");
    }
}

// --- what each kind adds

// Its caption, and the name a screen reader reads, reach the label when it is shown, whether it is
// shown before or after its window; a label that sizes itself to its caption takes it at once.
TEST_F(HoldingControl, ALabelGivesItsCaptionAndNameToItsLabelWhenShown) {
    TLabel* caption = form.Add<TLabel>();
    caption->SetBounds(10, 50, 200, 20);
    auto* label = static_cast<QLabel*>(caption->Widget());
    for (bool windowShown : {true, false}) {
        SCOPED_TRACE(windowShown ? "window shown" : "window hidden");
        if (!windowShown) form.Window()->hide();
        caption->Hide();
        // The ampersand marks the shortcut letter. It stays in the label's text but is left out of
        // the accessible name, so "&noun" is read as "noun".
        caption->SetCaption("&noun \xE9");
        EXPECT_EQ(label->accessibleName(), QString());
        caption->Show();
        if (!windowShown) ShowWindow();
        EXPECT_EQ(label->text(), AnsiToQt("&noun \xE9"));
        EXPECT_EQ(label->accessibleName(), AnsiToQt("noun \xE9"));
        caption->SetCaption("");
    }

    TLabel* title = form.Add<TLabel>();
    form.ApplyLayout({{title, 21, 16, 10, 26, "", false, -1, clDefault, nullptr, doAutoSize}});
    title->SetCaption("Quazzle SAMPLEA");
    EXPECT_EQ(static_cast<QLabel*>(title->Widget())->text(), QStringLiteral("Quazzle SAMPLEA"));
    // The caption decides the size: the width of 10 and height of 26 in the design give way to the
    // label's own size hint, which needs the text in the widget although the label was never
    // shown.
    EXPECT_EQ(title->Widget()->size(), static_cast<QLabel*>(title->Widget())->sizeHint());
}

TEST_F(HoldingControl, AHiddenEditGivesBackWhatItsBoxWouldHold) {
    TEdit* edit = form.Add<TEdit>();
    form.ApplyLayout({{edit, 10, 10, 150, 24, "", false, 0, clDefault, nullptr, 0, 11}});
    auto inTheBox = [&] { return static_cast<QLineEdit*>(edit->Widget())->text(); };
    // The rows cover a text shorter than the limit, longer than it and exactly as long, bytes at
    // the edges of the code page, line breaks, a NUL, an empty text and no limit. In the last row
    // "hidden" is cut at 3 to "hid".
    struct {
        std::string text;
        int maxLength;
    } const table[] = {
        {"dog", 11},
        {"abcdefghijklmno", 11},
        {"abcdefghijk", 11},
        {"\xC9t\xE9\x80\x81\x9D\xFF\xA0", 5},
        {"a\r\nb\tc", 11},
        {std::string("a\0b", 3), 11},
        {"", 11},
        {std::string(300, 't'), 0},
        {"hidden", 3},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.text + " cut at " + std::to_string(row.maxLength));
        // A separate QLineEdit given the same text and limit says what to expect, so Qt's own
        // cutting and replacing of characters need not be spelled out here.
        QLineEdit box;
        box.setMaxLength(row.maxLength > 0 ? row.maxLength : 32767);
        box.setText(AnsiToQt(row.text));
        // ShortString cuts at 255, so for the row of 300 letters the control's text is compared at
        // 255 while the box is compared at its full 300.
        const ShortString expected(QtToAnsi(box.text()));

        edit->Hide();
        edit->SetMaxLength(row.maxLength);
        edit->SetText(row.text);
        EXPECT_EQ(edit->Text(), expected);
        EXPECT_EQ(inTheBox(), QString()) << "only one of the two holds the text";
        edit->Show();
        EXPECT_EQ(inTheBox(), box.text());
        EXPECT_EQ(edit->Text(), expected);

        // The same text again, now set while the edit is shown; emptied first, so the check cannot
        // pass on what the box already held.
        edit->Clear();
        edit->SetText(row.text);
        EXPECT_EQ(inTheBox(), box.text());
        EXPECT_EQ(edit->Text(), expected);
    }
}

TEST_F(HoldingControl, AShorterMaxLengthCutsAHeldTextAsItCutsTheBoxs) {
    TEdit* edit = form.Add<TEdit>();
    form.ApplyLayout({{edit, 10, 10, 150, 24, "", false, 0, clDefault, nullptr, 0, 11}});
    edit->SetMaxLength(0);
    edit->SetText("abcdefgh");
    // The cut is lasting: "abcdefgh" becomes "abc", and raising the limit to 8 afterwards does not
    // bring the other letters back.
    edit->SetMaxLength(3);
    EXPECT_EQ(edit->Text().str(), "abc");
    edit->SetMaxLength(8);
    EXPECT_EQ(edit->Text().str(), "abc");
    edit->Show();
    EXPECT_EQ(static_cast<QLineEdit*>(edit->Widget())->text(), QStringLiteral("abc"));
    edit->SetText("abcdefgh");
    edit->SetMaxLength(5);
    EXPECT_EQ(edit->Text().str(), "abcde");
}

class HoldingMemo : public HoldingControl {
protected:
    // The memo's design leaves it hidden, so each test starts with the control holding the text
    // and an empty box.
    HoldingMemo() {
        memo = form.Add<TMemo>();
        form.ApplyLayout({{memo, 17, 83, 600, 294, "", false, 0, clDefault, nullptr, doVScroll}});
    }
    QString InTheBox() const { return static_cast<QPlainTextEdit*>(memo->Widget())->toPlainText(); }

    TMemo* memo = nullptr;
};

TEST_F(HoldingMemo, LinesAddedWhileHiddenReachTheBoxWhenItIsShown) {
    memo->SetText("Once\r\nupon");
    // "upon" has no line end yet, so Add ends it first and then appends "a time" with its own. The
    // break after the last line does not count as a further line, hence 4 and not 5.
    memo->Lines().Add("a time");
    memo->Lines().Add("there");
    EXPECT_EQ(memo->Text(), "Once\r\nupon\r\na time\r\nthere\r\n");
    EXPECT_EQ(memo->Lines().Count(), 4);
    EXPECT_EQ(memo->Lines().Get(2).str(), "a time");
    EXPECT_EQ(InTheBox(), QString());

    memo->Show();
    EXPECT_EQ(InTheBox(), QStringLiteral("Once\nupon\na time\nthere\n"));
    memo->Lines().Add("was");
    EXPECT_EQ(memo->Text(), "Once\r\nupon\r\na time\r\nthere\r\nwas\r\n");
    EXPECT_EQ(memo->Lines().Count(), 5);
}

TEST_F(HoldingMemo, AHiddenMemoGoesOnFromWhatItShowed) {
    memo->Show();
    memo->SetText("shown");
    memo->Hide();
    // Hide() took "shown" back from the box, so the new line is added to it and not to an empty
    // text.
    memo->Lines().Add("added while hidden");
    EXPECT_EQ(memo->Text(), "shown\r\nadded while hidden\r\n");
    EXPECT_EQ(InTheBox(), QString());
    EXPECT_EQ(memo->Editor()->toPlainText(), QStringLiteral("shown\nadded while hidden\n"));
}

// A NUL the box would not give back as it was put in: such a text goes into the box at once.
TEST_F(HoldingMemo, ATextWithANulGoesIntoTheBoxAtOnce) {
    // The length is given because a plain literal would end at the NUL. The memo is still hidden,
    // yet the box is filled.
    memo->SetText(std::string("a\0b", 3));
    EXPECT_FALSE(InTheBox().isEmpty());
    EXPECT_EQ(memo->Text(), QtToAnsi(InTheBox()));
}

} // namespace
