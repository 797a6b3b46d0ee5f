// The main window as designed: every control's place, size, text, look, visibility and tab order,
// the window itself, and the menu. The expected values are the design's, written out here.

#include "tests/TestSupport.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QWidget>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// Shows the window's background, filling none of its own.
constexpr TColor kNone = clDefault;
// The design gives no colour; the system's look is fine.
constexpr TColor kAny = -100;

// The window's font; "System" 13 in white, bold; the title's "Wide Latin" 21 in white, bold.
enum Look { kPlain, kWhite, kTitle };

struct Row {
    const char* name;
    int left, top, width, height;
    const char* text; // nullptr: a list, which starts without items
    TColor background;
    Look font;
    bool autoSize;
    bool visible;
    int tabOrder; // -1: takes no focus
};

const char* const kInstructions =
    "Choose a word Type or Enter a new one. For example, noun or verb or place.  Then add or "
    "delete words for this type. A noun word could be door. A verb word could be jump. You have "
    "up to 20 word types. Quote the type names between stars when editing stories";
const char* const kSample = "Sample story: cannot edit.";

// clang-format off
const Row kLayout[] = {
//   name         left  top  wid  hgt  text                  background  font    auto   shown  tab
    {"Label1",      21,  16, 142,  26, "Quazzle",             16711808,  kTitle, true,  true,   -1},
    {"Label2",      53, 143, 404,  34, "",                    clBlue,    kWhite, false, false,  -1},
    {"Label3",      72,  61, 441,  76, kInstructions,         clLime,    kPlain, false, false,  -1},
    {"Label4",     208, 197,  20,  16, "list",                kNone,     kPlain, true,  false,  -1},
    {"Label5",      22,  46, 169,  16, kSample,               clYellow,  kPlain, true,  false,  -1},
    {"Memo1",       17,  83, 600, 294, "",                    kAny,      kPlain, false, false,   0},
    {"Button1",    433,  39,  89,  33, "&Save Story",         kAny,      kPlain, false, false,   1},
    {"Button2",    265,  79,  89,  33, "&Next",               kAny,      kPlain, false, false,   2},
    {"Edit1",      137, 155, 192,  24, "",                    kAny,      kPlain, false, false,   3},
    {"Button4",    529,  39,  89,  33, "&Cancel edit",        kAny,      kPlain, false, false,   4},
    {"Memo2",       17,  81, 600, 296, "Memo2",               kAny,      kPlain, false, false,   5},
    {"ComboBox1",  208,  41, 145,  24, "",                    kAny,      kPlain, false, false,   6},
    {"ListBox1",   220, 229, 121, 140, nullptr,               kAny,      kPlain, false, false,   7},
    {"Button6",    524, 261,  89,  33, "&Add Word",           kAny,      kPlain, false, false,   8},
    {"Button7",    364, 309,  89,  33, "&Delete Word",        kAny,      kPlain, false, false,   9},
    {"Button8",    356, 157, 125,  33, "&New Word Type",      kAny,      kPlain, false, false,  10},
    {"Edit2",      364, 265, 149,  24, "",                    kAny,      kPlain, false, false,  11},
    {"Button3",    489, 157, 128,  33, "&Erase entire list",  kAny,      kPlain, false, false,  12},
    {"helpmemo",    41,  65, 544, 328, "helpmemo",            clGreen,   kWhite, false, true,   13},
};
// clang-format on

std::string TextOf(TControl* control) {
    if (auto* c = dynamic_cast<TLabel*>(control)) return c->Caption().str();
    if (auto* c = dynamic_cast<TButton*>(control)) return c->Caption().str();
    if (auto* c = dynamic_cast<TEdit*>(control)) return c->Text().str();
    if (auto* c = dynamic_cast<TMemo*>(control)) return c->Text();
    if (auto* c = dynamic_cast<TComboBox*>(control)) return c->Text().str();
    return {};
}

// The colour a control fills its background with, or clDefault when it fills none.
TColor BackgroundOf(TControl* control) {
    QWidget* w = control->Widget();
    QColor c;
    if (auto* memo = dynamic_cast<QPlainTextEdit*>(w))
        c = memo->viewport()->palette().color(QPalette::Base);
    else if (w->autoFillBackground())
        c = w->palette().color(QPalette::Window);
    else
        return clDefault;
    return FromQColor(c);
}

TColor TextColourOf(TControl* control) {
    QWidget* w = control->Widget();
    bool memo = dynamic_cast<QPlainTextEdit*>(w) != nullptr;
    QPalette::ColorRole role = memo ? QPalette::Text : QPalette::WindowText;
    return FromQColor(w->palette().color(role));
}

TColor SystemWindowText() {
    return FromQColor(QApplication::palette().color(QPalette::WindowText));
}

class MainWindowLayout : public ProgramTest {
protected:
    // Before the first activation, so the help box still holds its designed line.
    void SetUp() override {
        ProgramTest::SetUp();
        StartProgram(false);
    }
};

TEST_F(MainWindowLayout, EveryControlAsDesigned) {
    for (const Row& row : kLayout) {
        SCOPED_TRACE(row.name);
        TControl* control = ControlNamed(*Form1, row.name);
        ASSERT_NE(control, nullptr);
        QWidget* w = control->Widget();
        EXPECT_EQ(w->parentWidget(), Form1->Client());
        EXPECT_EQ(control->Left(), row.left);
        EXPECT_EQ(control->Top(), row.top);
        auto* label = qobject_cast<QLabel*>(w);
        if (row.autoSize) {
            // Fitted to its caption on one line, from its place.
            ASSERT_NE(label, nullptr);
            EXPECT_FALSE(label->wordWrap());
            EXPECT_EQ(w->size(), label->sizeHint());
        } else {
            EXPECT_EQ(control->Width(), row.width);
            EXPECT_EQ(control->Height(), row.height);
            // A label of a fixed size wraps its caption inside its box.
            if (label) {
                EXPECT_TRUE(label->wordWrap());
            }
        }
        if (row.text) {
            EXPECT_EQ(TextOf(control), row.text);
        }
        EXPECT_EQ(control->Visible(), row.visible);
        if (row.tabOrder < 0) {
            EXPECT_EQ(w->focusPolicy(), Qt::NoFocus);
        } else {
            EXPECT_NE(w->focusPolicy(), Qt::NoFocus);
        }
        if (row.background != kAny) {
            EXPECT_EQ(BackgroundOf(control), row.background);
        }

        QFont font = w->font();
        switch (row.font) {
        case kTitle:
            EXPECT_EQ(font.pixelSize(), 21);
            EXPECT_GE(font.weight(), QFont::Bold);
            EXPECT_GT(font.stretch(), 100) << "a wide face";
            EXPECT_EQ(TextColourOf(control), clWhite);
            break;
        case kWhite:
            EXPECT_EQ(font.pixelSize(), 13);
            EXPECT_GE(font.weight(), QFont::Bold);
            EXPECT_EQ(TextColourOf(control), clWhite);
            break;
        case kPlain:
            EXPECT_EQ(font, Form1->Window()->font()) << "inherits the window's font";
            EXPECT_EQ(TextColourOf(control), SystemWindowText());
            break;
        }
    }
}

TEST_F(MainWindowLayout, TheStandInFontsKeepTheLook) {
    // "System": a bold proportional sans, 13 pixels; "Wide Latin": a wide heavy serif.
    QFont system = Form1->Window()->font();
    EXPECT_EQ(system.pixelSize(), 13);
    EXPECT_GE(system.weight(), QFont::Bold);
    QFontInfo systemFace(system);
    EXPECT_FALSE(systemFace.fixedPitch());
    EXPECT_EQ(systemFace.family().contains("Serif"), false) << systemFace.family().toStdString();

    QFont title = Form1->Label1->Widget()->font();
    QFontInfo titleFace(title);
    EXPECT_TRUE(titleFace.family().contains("Serif")) << titleFace.family().toStdString();
    // Wider than the same caption in the same face unstretched.
    QFont plain = title;
    plain.setStretch(QFont::Unstretched);
    EXPECT_GT(QFontMetrics(title).horizontalAdvance("Quazzle"),
              QFontMetrics(plain).horizontalAdvance("Quazzle"));
}

TEST_F(MainWindowLayout, TabOrderFollowsTheDesign) {
    std::vector<std::string> focusable;
    for (const Row& row : kLayout)
        if (row.tabOrder >= 0) focusable.push_back(row.name);
    std::sort(focusable.begin(), focusable.end(), [](const std::string& a, const std::string& b) {
        auto order = [](const std::string& n) {
            for (const Row& row : kLayout)
                if (n == row.name) return row.tabOrder;
            return -1;
        };
        return order(a) < order(b);
    });

    // Walk the focus chain once round from the window, naming each control as it is first
    // reached: the first is the first to get the focus.
    std::vector<std::string> reached;
    QWidget* start = Form1->Window();
    QWidget* w = start;
    do {
        for (const std::string& name : focusable) {
            QWidget* cw = ControlNamed(*Form1, name)->Widget();
            if ((cw == w || cw->isAncestorOf(w)) &&
                std::find(reached.begin(), reached.end(), name) == reached.end())
                reached.push_back(name);
        }
        w = w->nextInFocusChain();
    } while (w && w != start);
    EXPECT_EQ(reached, focusable);
}

TEST_F(MainWindowLayout, LabelsLieBeneathTheOtherControls) {
    // Where a label lies under a visible control (Label2 under Edit1, say), the control covers it.
    const QObjectList& stack = Form1->Client()->children(); // bottom first
    int lastLabel = -1, firstOther = static_cast<int>(stack.size());
    for (int i = 0; i < static_cast<int>(stack.size()); ++i) {
        if (!stack[i]->isWidgetType()) continue;
        if (qobject_cast<QLabel*>(stack[i]))
            lastLabel = i;
        else
            firstOther = std::min(firstOther, i);
    }
    EXPECT_LT(lastLabel, firstOther);
}

TEST_F(MainWindowLayout, SettingsOfTheBoxes) {
    EXPECT_FALSE(Form1->Memo1->ReadOnly());
    EXPECT_FALSE(Form1->helpmemo->ReadOnly());
    for (TMemo* memo : {Form1->Memo1, Form1->Memo2, Form1->helpmemo}) {
        EXPECT_EQ(memo->Editor()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        EXPECT_EQ(memo->Editor()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    }
    EXPECT_EQ(Form1->Edit2->MaxLength(), 20);
    EXPECT_TRUE(Form1->Button2->Default());
    EXPECT_TRUE(Form1->ComboBox1->Combo()->isEditable());
    EXPECT_TRUE(Form1->ListBox1->Items().Sorted());
    EXPECT_FALSE(Form1->ComboBox1->Items().Sorted());

    Form1->ListBox1->Items().Add("door");
    EXPECT_EQ(Form1->ListBox1->View()->sizeHintForRow(0), 16);
    Form1->ComboBox1->Items().Add("noun");
    EXPECT_EQ(Form1->ComboBox1->Combo()->view()->sizeHintForRow(0), 16);
}

TEST_F(MainWindowLayout, TheWindowItself) {
    QWidget* window = Form1->Window();
    EXPECT_EQ(Form1->Caption(), "Quazzle");
    EXPECT_EQ(Form1->Color(), 16744448);
    EXPECT_EQ(Form1->Color(), 0 | (128 << 8) | (255 << 16)); // red 0, green 128, blue 255
    EXPECT_EQ(window->pos(), QPoint(-1, -1));
    EXPECT_EQ(window->width() + TForm::FrameWidth, 642);
    EXPECT_EQ(window->height() + TForm::FrameHeight, 456);
    // Sizeable, with the system menu and both boxes.
    EXPECT_NE(window->minimumSize(), window->maximumSize());
    Qt::WindowFlags flags = window->windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window);
    // Shown, the controls sit in the area below the menu bar.
    Form1->Show();
    EXPECT_GE(Form1->Client()->y(), Form1->Menu()->Bar()->height());
}

TEST_F(MainWindowLayout, TheMenu) {
    struct Item {
        TMenuItem* item;
        const char* caption;
        char accessKey;
    };
    const Item bar[] = {
        {Form1->File1, "&File", 'F'},
        {Form1->WordList1, "&Word List", 'W'},
        {Form1->Playgame1, "&Random Story", 'R'},
        {Form1->ChooseGame1, "&List of Stories", 'L'},
        {Form1->Purchase1, "&Purchase", 'P'},
        {Form1->Help1, "&Help", 'H'},
    };
    QList<QAction*> actions = Form1->Menu()->Bar()->actions();
    ASSERT_EQ(actions.size(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(bar[i].caption);
        EXPECT_EQ(actions[i], bar[i].item->Action());
        EXPECT_EQ(bar[i].item->Caption(), bar[i].caption);
        EXPECT_EQ(QKeySequence::mnemonic(actions[i]->text()),
                  QKeySequence(Qt::ALT | static_cast<Qt::Key>(bar[i].accessKey)));
        EXPECT_TRUE(actions[i]->shortcut().isEmpty());
        // Only "&File" opens a drop-down; the others are commands themselves.
        EXPECT_EQ(actions[i]->menu() != nullptr, i == 0);
    }
    QMenu* file = Form1->File1->Action()->menu();
    ASSERT_NE(file, nullptr);
    QList<QAction*> drop = file->actions();
    ASSERT_EQ(drop.size(), 3);
    EXPECT_EQ(drop[0], Form1->Open1->Action());
    EXPECT_EQ(drop[1], Form1->Open2->Action());
    EXPECT_EQ(drop[2], Form1->Exit1->Action());
    EXPECT_EQ(Form1->Open1->Caption(), "&New");
    EXPECT_EQ(Form1->Open2->Caption(), "&Open");
    EXPECT_EQ(Form1->Exit1->Caption(), "&Exit");
    for (QAction* a : drop) EXPECT_TRUE(a->shortcut().isEmpty());
}

// --- every label on a background of its own, under a light and a dark desktop

// The colours a widget is painted with: the background (its most frequent colour) and the
// colour of its text (of the pixels, the one that stands out most from the background).
struct Painted {
    QColor background, text;
};

Painted PaintedColours(QWidget* widget) {
    QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
    Painted painted;
    painted.background =
        QColor(std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                   return a.second < b.second;
               })->first);
    painted.text = painted.background;
    for (const auto& [rgb, count] : counts)
        if (ContrastRatio(QColor(rgb), painted.background) > ContrastRatio(painted.text, painted.background))
            painted.text = QColor(rgb);
    return painted;
}

struct Desktop : NamedCase {
    QColor window, windowText, base, text, button, buttonText;
};

// clang-format off
const Desktop kDesktops[] = {
    {{"Light"}, QColor(239, 239, 239), QColor(0, 0, 0), QColor(255, 255, 255), QColor(0, 0, 0), QColor(239, 239, 239), QColor(0, 0, 0)},
    {{"Dark"}, QColor(42, 46, 50), QColor(252, 252, 252), QColor(27, 30, 32), QColor(252, 252, 252), QColor(49, 54, 59), QColor(252, 252, 252)},
};
// clang-format on

class LabelColours : public ProgramTest, public ::testing::WithParamInterface<Desktop> {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        m_before = QApplication::palette();
        const Desktop& d = GetParam();
        QPalette desktop = m_before;
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            desktop.setColor(group, QPalette::Window, d.window);
            desktop.setColor(group, QPalette::WindowText, d.windowText);
            desktop.setColor(group, QPalette::Base, d.base);
            desktop.setColor(group, QPalette::Text, d.text);
            desktop.setColor(group, QPalette::Button, d.button);
            desktop.setColor(group, QPalette::ButtonText, d.buttonText);
        }
        QApplication::setPalette(desktop);
        StartProgram();
    }
    void TearDown() override {
        ProgramTest::TearDown();
        QApplication::setPalette(m_before);
    }
    QPalette m_before;
};

// A caption in the system's text colour keeps it where it reads well on the fixed background and
// is black or white where it would not (contrast under 4.5:1); a caption of a colour of its own
// keeps it under any desktop.
TEST_P(LabelColours, EveryLabelOnAFixedBackgroundIsReadable) {
    struct LabelRow {
        const char* name;
        TLabel* label;
        const char* caption;
        TColor background;
        TColor text; // clWindowText: the system's, where readable
    };
    const LabelRow labels[] = {
        {"Form1.Label1", Form1->Label1, "Quazzle", 16711808, clWhite},
        {"Form1.Label2", Form1->Label2, "NOUN", clBlue, clWhite},
        {"Form1.Label3", Form1->Label3, nullptr, clLime, clWindowText},
        {"Form1.Label4", Form1->Label4, nullptr, 16744448, clWindowText},
        {"Form1.Label5", Form1->Label5, nullptr, clYellow, clWindowText},
        {"Form2.Label1", Form2->Label1, "Choose game to Play", clBlue, clAqua},
    };
    const QColor system = GetParam().windowText;
    for (const LabelRow& row : labels) {
        SCOPED_TRACE(row.name);
        if (row.caption) row.label->SetCaption(row.caption);
        Painted painted = PaintedColours(row.label->Label());
        EXPECT_EQ(painted.background, ToQColor(row.background)) << painted.background.name().toStdString();
        if (row.text != clWindowText) {
            EXPECT_EQ(painted.text, ToQColor(row.text)) << painted.text.name().toStdString();
            continue;
        }
        EXPECT_GE(ContrastRatio(painted.text, painted.background), kReadableContrast)
            << painted.text.name().toStdString() << " on " << painted.background.name().toStdString();
        bool systemReadable = ContrastRatio(system, ToQColor(row.background)) >= kReadableContrast;
        if (systemReadable) {
            EXPECT_EQ(painted.text, system) << painted.text.name().toStdString();
        } else {
            EXPECT_TRUE(painted.text == QColor(0, 0, 0) || painted.text == QColor(255, 255, 255))
                << painted.text.name().toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(MainWindowLayout, LabelColours, ::testing::ValuesIn(kDesktops), CaseName());

// The contrast as WCAG measures it, and the colour it leads to.
TEST(TextColours, BlackOrWhiteOnlyWhereTheTextWouldNotRead) {
    struct ColourRow {
        QColor text, background;
        double contrast; // to a hundredth
        QColor readable;
    };
    const QColor black(0, 0, 0), white(255, 255, 255), lime(0, 255, 0), lightGrey(252, 252, 252);
    const ColourRow rows[] = {
        {black, white, 21.0, black},
        {lightGrey, lime, 1.34, black},
        {black, lime, 15.30, black},
        {white, QColor(0, 0, 255), 8.59, white},
        {black, QColor(0, 0, 255), 2.44, white},
        {white, QColor(0, 128, 255), 3.80, black},
        {QColor(128, 128, 128), QColor(128, 128, 128), 1.0, black},
    };
    for (const ColourRow& row : rows) {
        SCOPED_TRACE(row.text.name().toStdString() + " on " + row.background.name().toStdString());
        EXPECT_NEAR(ContrastRatio(row.text, row.background), row.contrast, 0.01);
        EXPECT_NEAR(ContrastRatio(row.background, row.text), row.contrast, 0.01);
        EXPECT_EQ(ReadableOn(row.text, row.background), row.readable);
    }
}

} // namespace
