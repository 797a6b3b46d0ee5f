// Labels, edits, colours and layouts, and the real modal boxes behind the dialog seam. What a
// control no one sees holds is in platform_holding_test.

#include "controls/Application.h"
#include "controls/Dialogs.h"
#include "controls/Forms.h"
#include "controls/Lists.h"
#include "controls/Memo.h"
#include "runtime/CodePage.h"
#include "runtime/Errors.h"
#include "tests/TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Drives real Qt widgets through the controls' own wrappers and checks what a user would see:
// places, Tab order, accessible names, text limits, colours, fonts and captions narrowed to fit
// their boxes. A fixture form laid out from a table serves many of the tests, while those on
// making order or fonts build a form of their own. Condensing is measured against slow reference
// searches that try each stretch in turn. The modal boxes block their caller, so a timer has to be
// set up before the box opens and answers it from inside its loop; the test reads the results
// afterwards.
const TFontDesign kSystemFont{"System", 13, clWindowText, false};

// Builds a form with two labels, two edits and a button, but does not show it. Tests that need
// real measuring or visible widgets call ShowForm first; the others check settings that hold
// without a window on the screen.
class PlatformControls : public ::testing::Test {
protected:
    PlatformControls() {
        form.ApplyFormDesign(
            {-1, -1, 642, 456, false, "Quazzle", 16744448, &kSystemFont, TBorderStyle::Sizeable});
        title = form.Add<TLabel>();
        notes = form.Add<TLabel>();
        edit = form.Add<TEdit>();
        name = form.Add<TEdit>();
        button = form.Add<TButton>();
        // Each row gives left, top, width, height, caption, visibility and Tab position, then
        // colour, font, flags and maximum length. Several tests rely on these exact values: the
        // button starts hidden, title sizes itself, notes wraps, and name takes 11 characters
        // while edit takes 20.
        form.ApplyLayout({
            {title, 21, 16, 142, 26, "Quazzle", true, -1, 16711808, nullptr, doAutoSize},
            {notes, 72, 61, 441, 76, "", false, -1, clLime, nullptr, doWordWrap},
            {edit, 364, 265, 149, 24, "", true, 11, clDefault, nullptr, 0, 20},
            {name, 10, 10, 100, 24, "", true, 2, clDefault, nullptr, 0, 11},
            {button, 433, 39, 89, 33, "&Save Story", false, 1},
        });
    }

    // Waits until the window is really exposed, because condensing is put off for a widget that is
    // not on the screen. Tests that compare stretches right after CondenseToFit must call this
    // before it.
    void ShowForm() {
        form.Window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Window()));
    }

    // The form comes first because the constructor adds the controls to it. The pointers below are
    // the ones Add returned, and no test deletes them.
    TForm form;
    TLabel* title = nullptr;
    TLabel* notes = nullptr;
    TEdit* edit = nullptr;
    TEdit* name = nullptr;
    TButton* button = nullptr;
};

TEST_F(PlatformControls, TheLayoutPlacesEachControl) {
    EXPECT_EQ(edit->Left(), 364);
    EXPECT_EQ(edit->Top(), 265);
    EXPECT_EQ(edit->Width(), 149);
    EXPECT_EQ(edit->Height(), 24);
    EXPECT_FALSE(button->Visible());
    EXPECT_TRUE(edit->Visible());
    EXPECT_EQ(button->Caption().str(), "&Save Story");
    // Moving by one coordinate must leave the size alone, which the width check after the two
    // moves confirms.
    button->SetLeft(272);
    button->SetTop(46);
    EXPECT_EQ(button->Left(), 272);
    EXPECT_EQ(button->Top(), 46);
    EXPECT_EQ(button->Width(), 89);
    // Visibility is the control's own setting, whether or not its window is shown.
    EXPECT_FALSE(form.Visible());
    button->Show();
    EXPECT_TRUE(button->Visible());
}

// The controls that take the focus, in the order Tab visits them from the window's start.
std::vector<QWidget*> TabChain(QWidget* window, const std::vector<QWidget*>& controls) {
    std::vector<QWidget*> chain;
    // Qt's focus chain is a ring that also holds widgets the test did not ask about, such as the
    // window itself. The walk goes round once, keeps the widgets in the given list that accept
    // focus, and stops on coming back to the window.
    QWidget* w = window;
    do {
        bool ours = std::find(controls.begin(), controls.end(), w) != controls.end();
        if (ours && w->focusPolicy() != Qt::NoFocus) chain.push_back(w);
        w = w->nextInFocusChain();
    } while (w != window);
    return chain;
}

TEST_F(PlatformControls, TheTabOrderFollowsTheTable) {
    // Made in the order edit, name, button; the table's order is button (1), name (2), edit (11).
    std::vector<QWidget*> controls{title->Widget(), notes->Widget(), edit->Widget(), name->Widget(),
                                   button->Widget()};
    // The labels are passed in as well, so the expected list of three also shows that they are
    // left out of the Tab order.
    EXPECT_EQ(TabChain(form.Window(), controls),
              (std::vector<QWidget*>{button->Widget(), name->Widget(), edit->Widget()}));
    EXPECT_EQ(title->Widget()->focusPolicy(), Qt::NoFocus);
}

TEST(PlatformTabOrder, EveryOrderOfMakingGivesTheTablesOrder) {
    // Must start sorted, since next_permutation stops after the highest arrangement; from here it
    // gives all 24 orders. A new form is made for each one, so no focus chain carries over.
    int orders[] = {0, 1, 2, 3};
    do {
        TForm form;
        TEdit* a = form.Add<TEdit>();
        TButton* b = form.Add<TButton>();
        TEdit* c = form.Add<TEdit>();
        TButton* d = form.Add<TButton>();
        form.ApplyLayout({{a, 0, 0, 50, 20, "", true, orders[0]},
                          {b, 0, 30, 50, 20, "", true, orders[1]},
                          {c, 0, 60, 50, 20, "", true, orders[2]},
                          {d, 0, 90, 50, 20, "", true, orders[3]}});
        std::vector<QWidget*> byOrder(4);
        QWidget* made[] = {a->Widget(), b->Widget(), c->Widget(), d->Widget()};
        // Turns the positions round: orders[i] says where control i belongs, byOrder says which
        // control sits at each place. With orders 2, 0, 3, 1 for a, b, c, d the expected chain is
        // b, d, a, c.
        for (int i = 0; i < 4; ++i) byOrder[static_cast<std::size_t>(orders[i])] = made[i];
        EXPECT_EQ(TabChain(form.Window(), byOrder), byOrder)
            << orders[0] << orders[1] << orders[2] << orders[3];
    } while (std::next_permutation(std::begin(orders), std::end(orders)));
}

TEST(PlatformTabOrder, AShownWindowFocusesTheFirstControlOfTheTable) {
    TForm form;
    form.ApplyFormDesign({50, 50, 300, 200, true, "Name", clDefault, nullptr, TBorderStyle::Dialog});
    TButton* cancel = form.Add<TButton>();
    TButton* ok = form.Add<TButton>();
    TEdit* name = form.Add<TEdit>();
    // The edit is made last but has position 0, so it gets the focus only if the table decides and
    // not the order of making.
    form.ApplyLayout({{cancel, 100, 80, 89, 33, "&Cancel", true, 2},
                      {ok, 10, 80, 89, 33, "O&k", true, 1},
                      {name, 10, 10, 150, 24, "", true, 0}});
    form.Window()->show();
    // A Qt widget has the focus only while its window is active, so the test asks for activation
    // and waits for it before looking.
    form.Window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.Window()));
    EXPECT_TRUE(name->Focused());
}

TEST_F(PlatformControls, AnAutoSizedLabelFitsItsCaption) {
    // Taken after the layout was applied, so it is the width fitted to the caption "Quazzle". A
    // longer caption must exceed it and a shorter one fall below it, with the top left corner
    // staying where the table put it.
    int before = title->Width();
    title->SetCaption("Quazzle SAMPLEA and a much longer name");
    EXPECT_GT(title->Width(), before);
    title->SetCaption("Q");
    EXPECT_LT(title->Width(), before);
    EXPECT_EQ(title->Left(), 21);
    EXPECT_EQ(title->Top(), 16);
}

TEST_F(PlatformControls, AWordWrappedLabelKeepsItsBox) {
    notes->SetCaption(
        "Choose a word Type or Enter a new one. For example, noun or verb or place.  Then add or "
        "delete words for this type.");
    EXPECT_EQ(notes->Width(), 441);
    EXPECT_EQ(notes->Height(), 76);
    EXPECT_TRUE(static_cast<QLabel*>(notes->Widget())->wordWrap());
}

TEST_F(PlatformControls, ACondensedLabelKeepsToItsWidthOnOneLine) {
    TLabel* caption = form.Add<TLabel>();
    auto* label = static_cast<QLabel*>(caption->Widget());
    ShowForm();
    caption->SetFont(kSystemFont);
    caption->SetCaption("Name for story: 8 or less letters");
    // The width of the text in the design font, measured before any condensing. The rows are
    // derived from it and not fixed in pixels, so they hold whatever font the system supplies.
    int natural = QFontMetrics(label->font()).horizontalAdvance(label->text());
    enum Expect { Unchanged, Fits, Narrowest };
    struct {
        int width;
        Expect expect;
    } const table[] = {{natural + 5, Unchanged}, {natural * 9 / 10, Fits}, {natural / 3, Narrowest}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.width);
        caption->SetBounds(13, 24, row.width, 16);
        // Puts the design font back so that each row starts uncondensed and does not inherit the
        // stretch of the row before.
        caption->SetFont(kSystemFont);
        int before = label->font().stretch();
        caption->CondenseToFit();
        int stretch = label->font().stretch();
        switch (row.expect) {
        case Unchanged:
            // Compared with the earlier value and not with 100, because a QFont whose stretch was
            // never set reports 0.
            EXPECT_EQ(stretch, before);
            break;
        case Fits:
            EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), row.width);
            EXPECT_GE(stretch, 70);
            EXPECT_LT(stretch, 100);
            break;
        case Narrowest:
            EXPECT_EQ(stretch, 70) << "no narrower than 70 %";
            break;
        }
    }
}

// The stretch the label would get by trying every one from 99 % down, one after another.
int StretchTriedOneByOne(QFont font, const QString& text, int width) {
    // The test comes before the step, so a font that already fits is returned untouched. Otherwise
    // the first stretch that fits is kept; 70 is set on the last pass without being measured,
    // which makes it the answer when nothing fits.
    for (int stretch = 99; stretch >= 70; --stretch) {
        if (QFontMetrics(font).horizontalAdvance(text) <= width) break;
        font.setStretch(stretch);
    }
    return font.stretch();
}

TEST_F(PlatformControls, ACondensedLabelGetsTheStretchEveryStepWouldFind) {
    const TFontDesign big{"System", 24, clWindowText, true};
    const TFontDesign* fonts[] = {&kSystemFont, &big};
    const char* captions[] = {"Name for story: 8 or less letters", "Game Name", "WWW mmm WWW", "il.;:!|il",
                              "x"};
    // The steps lie closest together near 100 and near 70, where a search is most likely to be off
    // by one: just fitting, just too wide, and just at or under the floor. Two fonts, five
    // captions and these 19 widths give 190 cases.
    const int percents[] = {101, 100, 99, 98, 96, 93, 90, 87, 84, 81, 78, 75, 73, 72, 71, 70, 69, 60, 30};
    TLabel* caption = form.Add<TLabel>();
    auto* label = static_cast<QLabel*>(caption->Widget());
    ShowForm();
    for (const TFontDesign* font : fonts)
        for (const char* text : captions)
            for (int percent : percents) {
                caption->SetFont(*font);
                caption->SetCaption(text);
                int natural = QFontMetrics(label->font()).horizontalAdvance(label->text());
                // Whole-number division rounds down, so a short caption loses a full pixel at
                // once: 7 pixels at 99 % gives 6.
                int width = natural * percent / 100;
                SCOPED_TRACE(std::string(text) + " at " + std::to_string(font->Height) + " in " +
                             std::to_string(width) + " of " + std::to_string(natural));
                caption->SetBounds(13, 24, width, 40);
                // Has to be worked out before CondenseToFit changes the label's font. The search
                // gets a copy of the font, so the label itself is still uncondensed when its turn
                // comes.
                int expected = StretchTriedOneByOne(label->font(), label->text(), width);
                caption->CondenseToFit();
                EXPECT_EQ(label->font().stretch(), expected);
            }
}

// The stretch a control would get by trying every one from 99 % down, one after another, until its
// text fits as it is laid out; 70 % when none does.
int StretchTriedOneByOne(QWidget* control, const std::function<bool()>& fits) {
    QFont font = control->font();
    // The condition asks whether the text fits at the current stretch before going one lower.
    // Setting the font on the control is needed at each step, because fits looks at the control
    // and not at the local copy. The control is left condensed, so the caller has to reset it
    // before measuring anything else.
    for (int stretch = 99; stretch >= 70 && !fits(); --stretch) {
        font.setStretch(stretch);
        control->setFont(font);
    }
    return control->font().stretch();
}

// A wrapped label condenses until its text keeps to its box, a button until its caption keeps
// clear of its frame and margins: as far as trying every stretch would go, and no further.
TEST_F(PlatformControls, WrappedLabelsAndButtonsCondenseAsFarAsEveryStepWouldFind) {
    const char* const instructions =
        "Choose a word Type or Enter a new one. For example, noun or verb or place.  Then add or "
        "delete words for this type. A noun word could be door. A verb word could be jump. You "
        "have up to 20 word types. Quote the type names between stars when editing stories";
    struct Case {
        bool button;
        const char* text;
        int width, height;
    } const table[] = {
        // clang-format off
    //   button text                   width height
        {false, instructions,           441,  76},
        {false, instructions,           441,  96},
        {false, instructions,           470,  64},
        {false, instructions,           441,  40},
        {false, instructions,           300,  96},
        {false, "Game Name",             50,  16},
        {true,  "&Delete Word",          89,  33},
        {true,  "&Cancel edit",          89,  33},
        {true,  "O&k",                   89,  33},
        {true,  "&Erase entire list",   128,  33},
        {true,  "&Erase entire list",   110,  33},
        {true,  "&Erase entire list",    80,  33},
        // clang-format on
    };
    // The labels and buttons tested here are separate from the fixture's, since the fixture's
    // button and notes label are hidden by the layout and would not be measured.
    TLabel* wrapped = form.Add<TLabel>();
    wrapped->ApplyDesign({wrapped, 72, 61, 441, 76, "", true, -1, clLime, &kSystemFont, doWordWrap});
    TButton* pressed = form.Add<TButton>();
    pressed->ApplyDesign({pressed, 364, 309, 89, 33, "", true, 9, clDefault, &kSystemFont});
    ShowForm();
    auto* label = static_cast<QLabel*>(wrapped->Widget());
    for (const Case& row : table) {
        SCOPED_TRACE(std::string(row.text) + " in " + std::to_string(row.width) + " x " +
                     std::to_string(row.height));
        QWidget* w = row.button ? pressed->Widget() : wrapped->Widget();
        // The reference search and the final check use the same predicates for what counts as
        // fitting: CaptionFits for a button, LabelTextFits for a wrapped label. What is compared
        // is therefore the search, not two ways of measuring.
        auto fits = [&] {
            return row.button ? bool(CaptionFits(pressed->Button())) : bool(LabelTextFits(label));
        };
        // Brings the control back to the design font, the row's caption and the row's size. It
        // runs once before the reference search and again after it, as that search leaves its own
        // stretch behind.
        auto reset = [&] {
            w->setFont(ToQFont(kSystemFont));
            if (row.button)
                pressed->SetCaption(row.text);
            else
                wrapped->SetCaption(row.text);
            w->resize(row.width, row.height);
        };
        reset();
        int expected = StretchTriedOneByOne(w, fits);
        reset();
        if (row.button)
            pressed->CondenseToFit();
        else
            wrapped->CondenseToFit();
        EXPECT_EQ(w->font().stretch(), expected);
        // At 70 the search may have stopped at the floor with the text still too large, so fitting
        // is demanded only above it.
        if (expected > 70) {
            EXPECT_TRUE(fits());
        }
    }
}

// Measuring stretches costs a font each: a label whose window is not shown is fitted when it is.
TEST_F(PlatformControls, ALabelNotYetShownIsCondensedWhenShown) {
    TLabel* caption = form.Add<TLabel>();
    auto* label = static_cast<QLabel*>(caption->Widget());
    caption->SetFont(kSystemFont);
    caption->SetCaption("Name for story: 8 or less letters");
    // Converts the stored caption itself, so the width can be known before the label is shown. The
    // label's own text is compared with it only after ShowForm.
    const QString text = AnsiToQt(caption->Caption().view());
    int natural = QFontMetrics(label->font()).horizontalAdvance(text);
    caption->SetBounds(13, 24, natural * 9 / 10, 16);
    int before = label->font().stretch();
    // Asks for condensing while the window is hidden: the font must stay as it is now, and the
    // request must still be carried out when the window appears.
    caption->CondenseToFit();
    EXPECT_EQ(label->font().stretch(), before) << "not measured while no one sees it";
    ShowForm();
    EXPECT_EQ(label->text(), text);
    EXPECT_LT(label->font().stretch(), 100);
    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), natural * 9 / 10);
}

// Each stretch measured costs a font: a button not on the screen is fitted when it is shown.
TEST_F(PlatformControls, AButtonNotYetShownIsCondensedWhenShown) {
    button->SetCaption("&Delete Word");
    int before = button->Widget()->font().stretch();
    // The layout hides this button, so showing the form is not enough: the stretch must still be
    // unchanged after ShowForm and change only once the button itself is shown.
    button->CondenseToFit();
    ShowForm();
    EXPECT_EQ(button->Widget()->font().stretch(), before) << "not measured while no one sees it";
    button->Show();
    EXPECT_LT(button->Widget()->font().stretch(), 100);
    EXPECT_TRUE(CaptionFits(button->Button()));
}

TEST(PlatformAccessKey, ACaptionIsReadWithoutItsMarker) {
    struct {
        const char* caption;
        const char* read;
    } const table[] = {
        {"&Save Story", "Save Story"},
        {"O&k", "Ok"},
        {"E&xit", "Exit"},
        {"Quazzle", "Quazzle"},
        {"Salt && Pepper", "Salt & Pepper"},
        {"&&&x", "&x"},
        {"end&", "end"},
        {"&", ""},
        {"", ""},
    };
    // A doubled marker stands for one real ampersand and a single one disappears. In "&&&x" the
    // first two give "&" and the third only marks the x, leaving "&x"; a lone marker at the end is
    // dropped.
    for (const auto& row : table) EXPECT_EQ(WithoutAccessKey(row.caption), row.read) << row.caption;
}

TEST_F(PlatformControls, CaptionsAreTheAccessibleNames) {
    button->SetCaption("&Delete Word");
    EXPECT_EQ(button->Widget()->accessibleName(), QStringLiteral("Delete Word"));
    title->SetCaption("Quazzle \xC9T\xC9 && co");
    EXPECT_EQ(title->Widget()->accessibleName(), QStringLiteral("Quazzle \u00C9T\u00C9 & co"));
    // The third value is the description and may be left out, in which case the description stays
    // empty.
    SetAccessibleNames({{edit, "New word"}, {name, "Name for story", "8 or less letters"}});
    EXPECT_EQ(edit->Widget()->accessibleName(), QStringLiteral("New word"));
    EXPECT_EQ(edit->Widget()->accessibleDescription(), QString());
    EXPECT_EQ(name->Widget()->accessibleDescription(), QStringLiteral("8 or less letters"));
}

TEST_F(PlatformControls, CaptionsAndTextsKeepTheirFirst255Characters) {
    title->SetCaption(std::string(300, 'c'));
    EXPECT_EQ(title->Caption().str(), std::string(255, 'c'));
    // Lifts the limit of 20 that the layout set, so that the cut at 255 is the one being tested.
    edit->SetMaxLength(0);
    edit->SetText(std::string(300, 't'));
    EXPECT_EQ(edit->Text().str(), std::string(255, 't'));
    title->SetCaption("Quazzle \xC9T\xC9");
    EXPECT_EQ(static_cast<QLabel*>(title->Widget())->text(), QStringLiteral("Quazzle \u00C9T\u00C9"));
}

TEST_F(PlatformControls, AnEditTakesNoMoreThanItsMaxLength) {
    EXPECT_EQ(name->MaxLength(), 11);
    // Fifteen letters are typed against the layout's limit of 11, so the text ends at k.
    QTest::keyClicks(name->LineEdit(), "abcdefghijklmno");
    EXPECT_EQ(name->Text().str(), "abcdefghijk");
    name->Clear();
    EXPECT_EQ(name->Text().str(), "");
}

TEST_F(PlatformControls, TypedCharactersOutsideTheCodePageBecomeQuestionMarks) {
    TypeText(edit->LineEdit(), QStringLiteral("\u4E2D\u00E9\u20AC"));
    // In the Windows code page é is byte E9 and the euro sign is byte 80, while the Chinese
    // character has no byte and turns into a question mark.
    EXPECT_EQ(edit->Text().str(), "?\xE9\x80");
}

// Refused as typed or pasted, so the box shows only what the program gets; a paste holding one
// such character is refused whole, as a box refuses any change it cannot take.
TEST_F(PlatformControls, AnEditCanRefuseCharactersOutsideTheCodePage) {
    edit->RefuseOutsideCodePage();
    // The second call is deliberate: asking twice must act the same as asking once.
    edit->RefuseOutsideCodePage();
    // Includes a character beyond the basic plane, which Qt holds as two UTF-16 units; neither
    // half may get into the box.
    TypeText(edit->LineEdit(), QString::fromUtf8("a\u4E2D\u00E9\xF0\x9F\x98\x80\u20ACb"));
    EXPECT_EQ(edit->LineEdit()->text(), QStringLiteral("a\u00E9\u20ACb"));
    // The literal is split because b is a hexadecimal digit: written together, \x80b would be read
    // as a single escape.
    EXPECT_EQ(edit->Text().str(), "a\xE9\x80"
                                  "b");
    edit->LineEdit()->insert(QStringLiteral("x\u4E2Dy"));
    EXPECT_EQ(edit->Text().str(), "a\xE9\x80"
                                  "b");
    edit->LineEdit()->insert(QStringLiteral("xy"));
    EXPECT_EQ(edit->Text().str(), "a\xE9\x80"
                                  "bxy");
    // The other box keeps the usual rule.
    TypeText(name->LineEdit(), QStringLiteral("\u4E2D"));
    EXPECT_EQ(name->Text().str(), "?");
}

TEST(PlatformColour, NumbersHoldBlueHighAndRedLow) {
    struct {
        TColor number;
        QColor colour;
    } const table[] = {
        {16744448, QColor(0, 128, 255)}, {16711808, QColor(128, 0, 255)},  {clBlue, QColor(0, 0, 255)},
        {clGray, QColor(128, 128, 128)}, {clGreen, QColor(0, 128, 0)},     {clLime, QColor(0, 255, 0)},
        {clYellow, QColor(255, 255, 0)}, {clWhite, QColor(255, 255, 255)},
    };
    // Checked in both directions. For instance 16744448 is FF8000 in hexadecimal: blue FF, green
    // 80, red 00, so QColor(0, 128, 255).
    for (const auto& row : table) {
        EXPECT_EQ(ToQColor(row.number), row.colour) << row.number;
        EXPECT_EQ(FromQColor(row.colour), row.number) << row.number;
    }
    // This one is looked up in the current palette and has no fixed colour, so it is compared with
    // the palette and left out of the table.
    EXPECT_EQ(ToQColor(clWindowText), QGuiApplication::palette().color(QPalette::WindowText));
}

TEST_F(PlatformControls, ControlsShowTheirColoursAndFonts) {
    EXPECT_EQ(title->Widget()->palette().color(QPalette::Window), QColor(128, 0, 255));
    EXPECT_EQ(notes->Widget()->palette().color(QPalette::Window), QColor(0, 255, 0));
    EXPECT_EQ(form.Color(), 16744448);
    const TFontDesign white{"System", 13, clWhite, true};
    notes->SetFont(white);
    EXPECT_EQ(notes->Widget()->palette().color(QPalette::WindowText), QColor(255, 255, 255));
    EXPECT_TRUE(notes->Widget()->font().bold());
}

// Line and text boxes are made while their window's font stands in for the application's. Once
// made, the application's font is as it was, and so are the fonts the word type box's drop-down
// list shows, however many boxes are made after it.
TEST(PlatformFonts, BoxesAreMadeInTheirWindowsFontAndLeaveTheApplicationsAsItWas) {
    const QFont application = QApplication::font();
    TForm form;
    form.ApplyFormDesign(
        {-1, -1, 642, 456, false, "Quazzle", 16744448, &kSystemFont, TBorderStyle::Sizeable});
    const QFont windowFont = form.Window()->font();
    // If the two fonts were equal, the comparisons below could not tell which of them a box had
    // taken.
    ASSERT_NE(windowFont, application) << "the window needs a font of its own";
    // Made first on purpose, so that each box created after it has a chance to disturb its fonts.
    auto* combo = static_cast<QComboBox*>(form.Add<TComboBox>()->Widget());
    std::vector<QWidget*> boxes{combo};
    for (int i = 0; i < 2; ++i) {
        boxes.push_back(form.Add<TEdit>()->Widget());
        boxes.push_back(form.Add<TMemo>()->Widget());
    }
    EXPECT_EQ(QApplication::font(), application);
    for (QWidget* box : boxes) EXPECT_EQ(box->font(), windowFont) << box->metaObject()->className();
    EXPECT_EQ(combo->lineEdit()->font(), windowFont);
    // The drop-down list lives in a top-level window of its own, so its font is checked separately
    // from that of the combo box.
    QWidget* dropDown = combo->view()->window();
    ASSERT_TRUE(dropDown->isWindow());
    EXPECT_EQ(dropDown->font(), windowFont) << dropDown->font().toString().toStdString();
    EXPECT_EQ(combo->view()->font(), windowFont) << combo->view()->font().toString().toStdString();
    // A widget with no parent takes the application's font, which shows that the temporary one did
    // not linger.
    QWidget later;
    EXPECT_EQ(later.font(), application);
}

// --- the real boxes, answered from inside their own loop

// Waits for the next modal box, looks at it and answers it; closes it anyway if the answer did not.
class BoxAnswerer {
public:
    // Must be created before the call that opens the box, since that call returns only once the
    // box is closed. The timer looks every 20 ms from within the box's own event loop.
    explicit BoxAnswerer(std::function<void(QMessageBox&)> answer) : m_answer(std::move(answer)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_timer.start(20);
    }
    bool Answered() const { return m_answered; }

private:
    void Tick() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        if (!m_answered) {
            // Set before the answer runs, because an answer may itself process events; a tick
            // arriving meanwhile must not answer a second time.
            m_answered = true;
            m_answer(*box);
            return;
        }
        // Ends a box that the answer left open, for instance when an ASSERT returned from it
        // early. After about two seconds of further ticks the box is closed, so the test fails and
        // does not hang.
        if (++m_extraTicks > 100) box->done(0);
    }

    std::function<void(QMessageBox&)> m_answer;
    QTimer m_timer;
    bool m_answered = false;
    int m_extraTicks = 0;
};

QPushButton* ButtonNamed(QMessageBox& box, const QString& text) {
    for (QAbstractButton* b : box.buttons())
        if (b->text() == text) return qobject_cast<QPushButton*>(b);
    return nullptr;
}

class PlatformRealBox : public ::testing::Test {
protected:
    // Clears the dialog seam, so the calls under test open real boxes.
    PlatformRealBox() { SetDialogSeam({}); }
    TApplication app;
};

TEST_F(PlatformRealBox, ThePlainMessageBox) {
    QString title, text;
    int buttons = 0;
    // Starts as an icon the box must not have, so the check cannot pass on a value that was never
    // filled in.
    QMessageBox::Icon icon = QMessageBox::Critical;
    QRect outer;
    BoxAnswerer answerer([&](QMessageBox& box) {
        title = box.windowTitle();
        text = box.text();
        icon = box.icon();
        buttons = static_cast<int>(box.buttons().size());
        outer = box.frameGeometry();
        QPushButton* ok = ButtonNamed(box, QStringLiteral("&OK"));
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(box.defaultButton(), ok);
        ok->click();
    });
    ShowMessage("Name already used\r\nTry another name");
    ASSERT_TRUE(answerer.Answered());
    EXPECT_EQ(title, QString::fromStdString(ProgramFileName()));
    EXPECT_EQ(text, QStringLiteral("Name already used\nTry another name"));
    EXPECT_EQ(icon, QMessageBox::NoIcon);
    EXPECT_EQ(buttons, 1);
    // Centred as shown, frame included, within a pixel: twice its centre against the screen's.
    QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Doubling avoids halves: on a screen 1920 wide starting at 0, a box 301 wide at 809 gives
    // 1618 + 301 - 1920 = -1, half a pixel off. A difference of 2 is one whole pixel.
    EXPECT_LE(std::abs(2 * outer.x() + outer.width() - 2 * screen.x() - screen.width()), 2);
    EXPECT_LE(std::abs(2 * outer.y() + outer.height() - 2 * screen.y() - screen.height()), 2);
}

// Named by how the box is answered.
struct ConfirmCase : NamedCase {
    TModalResult expected;
};

class PlatformRealConfirm : public PlatformRealBox, public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(PlatformRealConfirm, AnswersOnlyYesToYes) {
    std::string how = GetParam().name;
    QPoint place;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    BoxAnswerer answerer([&](QMessageBox& box) {
        title = box.windowTitle();
        icon = box.icon();
        place = box.pos();
        QPushButton* yes = ButtonNamed(box, QStringLiteral("&Yes"));
        QPushButton* no = ButtonNamed(box, QStringLiteral("&No"));
        ASSERT_NE(yes, nullptr);
        ASSERT_NE(no, nullptr);
        EXPECT_EQ(box.defaultButton(), yes);
        // Enter is sent to the box and not to a button, so it tests the default button. Escape and
        // closing the window press nothing, yet must count as No.
        if (how == "yes")
            yes->click();
        else if (how == "no")
            no->click();
        else if (how == "enter")
            QTest::keyClick(&box, Qt::Key_Return);
        else if (how == "escape")
            QTest::keyClick(&box, Qt::Key_Escape);
        else
            box.close();
    });
    TModalResult answer = ConfirmDialogPos("Delete entire word list?", 205, 240);
    ASSERT_TRUE(answerer.Answered());
    EXPECT_EQ(answer, GetParam().expected) << how;
    EXPECT_EQ(title, QStringLiteral("Confirm"));
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(place, QPoint(205, 240));
}

INSTANTIATE_TEST_SUITE_P(Answers, PlatformRealConfirm,
                         ::testing::Values(ConfirmCase{"yes", mrYes}, ConfirmCase{"enter", mrYes},
                                           ConfirmCase{"no", mrNo}, ConfirmCase{"escape", mrNo},
                                           ConfirmCase{"close", mrNo}),
                         CaseName());

TEST_F(PlatformRealBox, AQuestionWhoseYesLosesWorkTakesEnterAsNo) {
    bool noIsDefault = false;
    BoxAnswerer answerer([&](QMessageBox& box) {
        noIsDefault = box.defaultButton() == ButtonNamed(box, QStringLiteral("&No"));
        // The same key answers Yes in the ordinary question, so only the changed default can
        // produce mrNo here.
        QTest::keyClick(&box, Qt::Key_Return);
    });
    TModalResult answer = ConfirmDialogPos("Stop this story?", 205, 240, /*noByDefault=*/true);
    ASSERT_TRUE(answerer.Answered());
    EXPECT_TRUE(noIsDefault);
    EXPECT_EQ(answer, mrNo);
}

TEST_F(PlatformRealBox, TheErrorBox) {
    app.SetTitle("Quazzle");
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    BoxAnswerer answerer([&](QMessageBox& box) {
        title = box.windowTitle();
        text = box.text();
        icon = box.icon();
        QTest::keyClick(&box, Qt::Key_Return);
    });
    // The error is raised inside Dispatch, which shows it in a box under the application's title
    // and returns normally. The message is raised without a full stop and the box adds one.
    app.Dispatch([] { RaiseError("Cannot open file %s", "ZOO.DAT"); });
    ASSERT_TRUE(answerer.Answered());
    EXPECT_EQ(title, QStringLiteral("Quazzle"));
    EXPECT_EQ(text, QStringLiteral("Cannot open file ZOO.DAT."));
    EXPECT_EQ(icon, QMessageBox::Critical);
}

// A real box takes the window system's focus for a while; the program's active window stays.
class TPlainForm : public TForm {
public:
    TPlainForm() {
        ApplyFormDesign({50, 50, 300, 200, true, "Plain", clDefault, nullptr, TBorderStyle::Sizeable});
    }
};

TEST_F(PlatformRealBox, ARealBoxChangesNoActivation) {
    TPlainForm* first = nullptr;
    TPlainForm* second = nullptr;
    app.CreateForm(first);
    app.CreateForm(second);
    int changes = 0;
    first->OnActivate = second->OnActivate = first->OnDeactivate =
        second->OnDeactivate = [&](TObject*) { ++changes; };
    first->Show();
    second->Show();
    QTest::qWait(400);
    // Showing the two windows changes the activation by itself, so counting starts again once that
    // has settled.
    changes = 0;
    BoxAnswerer answerer([](QMessageBox& box) {
        // Keeps the box open long enough for a late activation event to arrive. These 400 ms are
        // about 20 ticks, well below the 100 after which the answerer would close the box itself.
        QTest::qWait(400);
        box.done(0);
    });
    ShowMessage("Full: 100 stories");
    QTest::qWait(400);
    EXPECT_TRUE(answerer.Answered());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(app.ActiveForm(), second);
}

} // namespace
