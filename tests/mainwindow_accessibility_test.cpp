// What a screen reader is told: on every screen, each control the user can reach, and each item of
// the menu, has a name; the boxes that hold data are named for what they hold.

#include "tests/TestSupport.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

namespace {

using Items = std::vector<std::string>;

// One thing a screen reader can reach, and what it is told about it.
struct Reached {
    std::string what; // for failure messages
    std::string name;
    std::string description;
};

Reached Read(const std::string& what, QAccessibleInterface* iface) {
    if (!iface) return {what, "", ""};
    return {what, iface->text(QAccessible::Name).toStdString(),
            iface->text(QAccessible::Description).toStdString()};
}

// A control by its designer name where it is one of the main window's, else by its kind and place.
std::string Describe(TForm& form, QWidget* widget) {
    if (&form == Form1)
        for (const char* name : kMainControls)
            if (ControlNamed(*Form1, name)->Widget() == widget) return name;
    return QStringLiteral("%1 at %2,%3")
        .arg(QString::fromLatin1(widget->metaObject()->className()))
        .arg(widget->x())
        .arg(widget->y())
        .toStdString();
}

// The window's menu as it is read out: the items on the bar, then each drop-down with its items.
std::vector<Reached> MenuOf(TForm& form) {
    std::vector<Reached> reached;
    TMainMenu* menu = form.Menu();
    if (!menu) return reached;
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(menu->Bar());
    for (int i = 0; bar && i < bar->childCount(); ++i)
        reached.push_back(Read(Numbered("menu bar item ", i), bar->child(i)));
    for (TMenuItem* item : menu->Items()) {
        if (!item->IsDropDown()) continue;
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(item->Action()->menu<QMenu*>());
        std::string what = item->Caption().str();
        reached.push_back(Read(what + " drop-down", list));
        for (int i = 0; list && i < list->childCount(); ++i)
            reached.push_back(Read(what + Numbered(" item ", i), list->child(i)));
    }
    return reached;
}

// The window's controls that are on screen, each with the edit field inside it if it has one (a
// screen reader reaches the combo box's field on its own), then its menu.
std::vector<Reached> ReachableIn(TForm& form) {
    std::vector<Reached> reached;
    for (QWidget* w : form.Client()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!w->isVisible()) continue;
        QAccessibleInterface* control = QAccessible::queryAccessibleInterface(w);
        reached.push_back(Read(Describe(form, w), control));
        for (int i = 0; control && i < control->childCount(); ++i)
            if (control->child(i)->role() == QAccessible::EditableText)
                reached.push_back(Read(Describe(form, w) + "'s edit field", control->child(i)));
    }
    for (Reached& item : MenuOf(form)) reached.push_back(std::move(item));
    return reached;
}

void ExpectEveryoneNamed(const std::vector<Reached>& reached) {
    EXPECT_FALSE(reached.empty());
    for (const Reached& r : reached) {
        EXPECT_NE(r.name, "") << r.what << " has no name";
        EXPECT_EQ(r.name.find('&'), std::string::npos) << r.what << ": " << r.name;
    }
}

// What is read out for one control.
Reached ReadControl(TControl* control) {
    return Read("", QAccessible::queryAccessibleInterface(control->Widget()));
}

void Choose(TMenuItem* item) {
    item->Action()->trigger();
}

void Press(TButton* button) {
    DispatchEvent([button] { button->Click(); });
}

struct ScreenCase : NamedCase {
    std::function<void()> reach;
    Items shown;          // the main window's controls on that screen
    bool chooser, dialog; // the story chooser, the name dialog open over it
};

class Accessibility : public ProgramTest {
protected:
    // A story and a sample story, a word type with a word, and the program on its help screen.
    void Start() {
        dir->Write("wordtype.w", "noun\r\n");
        dir->Write("wordlist.0", "cat\r\n");
        dir->Write("ZOO.DAT", "A *noun* sat.");
        dir->Write("SAMPLEA.DAT", "A sample *noun*.");
        StartProgram();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1->Window()));
    }
};

class AccessibleNames : public Accessibility, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(AccessibleNames, EveryControlOnTheScreenHasAName) {
    const ScreenCase& c = GetParam();
    Start();
    c.reach();
    ASSERT_EQ(ShownControls(), c.shown);
    ASSERT_EQ(Form2->Visible(), c.chooser);
    ASSERT_EQ(Form3->Visible(), c.dialog);
    ExpectEveryoneNamed(ReachableIn(*Form1));
    if (c.chooser) ExpectEveryoneNamed(ReachableIn(*Form2));
    if (c.dialog) ExpectEveryoneNamed(ReachableIn(*Form3));
}

INSTANTIATE_TEST_SUITE_P(
    Screens, AccessibleNames,
    ::testing::Values(
        ScreenCase{{"Help"}, [] {}, {"Label1", "helpmemo"}, false, false},
        ScreenCase{{"Bare"},
                   [] {
                       Choose(Form1->ChooseGame1);
                       Press(Form2->Button1);
                   },
                   {"Label1"},
                   false,
                   false},
        ScreenCase{{"Chooser"}, [] { Choose(Form1->ChooseGame1); }, {"Label1"}, true, false},
        ScreenCase{{"ChooserForEditing"}, [] { Choose(Form1->Open2); }, {"Label1"}, true, false},
        ScreenCase{{"Editor"},
                   [] { Choose(Form1->Open1); },
                   {"Label1", "Memo1", "Button1", "Button4", "ComboBox1"},
                   false,
                   false},
        ScreenCase{{"SampleInTheEditor"},
                   [] {
                       Choose(Form1->Open2);
                       Form2->ListBox1->SetItemIndex(Form2->ListBox1->Items().IndexOf("SAMPLEA"));
                       Press(Form2->Button2);
                   },
                   {"Label1", "Label5", "Memo1", "Button1", "Button4", "ComboBox1"},
                   false,
                   false},
        ScreenCase{{"NameDialog"},
                   [] {
                       Choose(Form1->Open1);
                       Form1->Memo1->SetText("A *noun* story.");
                       Press(Form1->Button1);
                   },
                   {"Label1", "Memo1", "Button1", "Button4"},
                   false,
                   true},
        ScreenCase{{"WordList"},
                   [] { Choose(Form1->WordList1); },
                   {"Label1", "Label3", "Label4", "ComboBox1", "ListBox1", "Button6", "Button7", "Button8",
                    "Edit2", "Button3"},
                   false,
                   false},
        ScreenCase{{"Result"}, [] { Choose(Form1->Playgame1); }, {"Label1", "Memo1"}, false, false},
        ScreenCase{{"Asking"},
                   [] {
                       AskForWords = true;
                       Choose(Form1->Playgame1);
                   },
                   {"Label1", "Label2", "Button2", "Edit1"},
                   false,
                   false}),
    CaseName());

// Buttons and labels by their captions, the boxes by what they hold.
TEST_F(Accessibility, EachControlIsReadByItsCaptionOrWhatItHolds) {
    Start();
    // A label no one sees holds its caption, and so its name, until it is shown: the name dialog
    // is read open.
    Form3->Show();
    struct {
        TControl* control;
        const char* name;
    } const table[] = {
        {Form1->Button1, "Save Story"},
        {Form1->Button4, "Cancel edit"},
        {Form1->Button6, "Add Word"},
        {Form1->Button8, "New Word Type"},
        {Form1->Button3, "Erase entire list"},
        {Form1->Label1, "Quazzle"},
        {Form2->Button1, "Exit"},
        {Form2->Button3, "Delete Story"},
        {Form3->Button1, "Ok"},
        {Form3->Button2, "Cancel"},
        {Form3->Label1, "Name for story: 8 or less letters"},
        {Form1->Memo1, "Story"},
        {Form1->ComboBox1, "Word types"},
        {Form1->ListBox1, "Words"},
        {Form1->Edit2, "New word"},
        {Form1->helpmemo, "Help"},
        {Form2->ListBox1, "Stories"},
        {Form3->Edit1, "Name for story"},
    };
    // The name given, as the widget holds it: Qt on Linux reads an edit combo box by its text
    // while it has one, and by this name only when it is empty.
    for (const auto& row : table) EXPECT_EQ(row.control->Widget()->accessibleName().toStdString(), row.name);
    EXPECT_EQ(ReadControl(Form1->ComboBox1).description, "Pick a word type, or type a new one");
    // Its edit field, reached on its own, is read as the box is.
    Reached field = Read("", QAccessible::queryAccessibleInterface(Form1->ComboBox1->Combo()->lineEdit()));
    EXPECT_EQ(field.name, "Word types");
    EXPECT_EQ(field.description, "Pick a word type, or type a new one");
    EXPECT_EQ(ReadControl(Form2->Button1).name, "Exit");

    Items menu;
    for (const Reached& r : MenuOf(*Form1)) menu.push_back(r.name);
    EXPECT_EQ(menu, (Items{"File", "Word List", "Random Story", "List of Stories", "Purchase", "Help", "File",
                           "New", "Open", "Exit"}));

    // A caption changed by a command is read out changed.
    Form1->Label1->SetCaption("Quazzle ZOO");
    EXPECT_EQ(ReadControl(Form1->Label1).name, "Quazzle ZOO");
    Form2->Button2->SetCaption("&Edit Story");
    EXPECT_EQ(ReadControl(Form2->Button2).name, "Edit Story");
}

// A screen reader announces a change of window by what the window is: the main window a frame
// (Qt's Window role), the chooser and the name dialog dialogs. Read as a reader finds them, from
// the application's own list of windows.
TEST_F(Accessibility, EachWindowSaysWhatKindOfWindowItIs) {
    Start();
    struct {
        TForm* form;
        std::function<void()> show;
        QAccessible::Role role;
    } const table[] = {
        {Form1, [] {}, QAccessible::Window},
        {Form2, [] { Choose(Form1->ChooseGame1); }, QAccessible::Dialog},
        {Form3,
         [] {
             Choose(Form1->Open1);
             Form1->Memo1->SetText("A *noun* story.");
             Press(Form1->Button1);
         },
         QAccessible::Dialog},
    };
    for (const auto& row : table) {
        row.show();
        std::string caption = row.form->Caption().str();
        ASSERT_TRUE(row.form->Visible()) << caption;
        QAccessibleInterface* program = QAccessible::queryAccessibleInterface(qApp);
        ASSERT_NE(program, nullptr);
        QAccessibleInterface* found = nullptr;
        for (int i = 0; i < program->childCount(); ++i)
            if (program->child(i) && program->child(i)->object() == row.form->Window())
                found = program->child(i);
        ASSERT_NE(found, nullptr) << caption << " is not among the program's windows";
        EXPECT_EQ(found->role(), row.role) << caption;
        EXPECT_EQ(found->text(QAccessible::Name).toStdString(), caption);
    }
}

// On the result screen the box holds the filled story, and says so.
TEST_F(Accessibility, TheResultScreenSaysItIsTheFilledStory) {
    Start();
    Choose(Form1->ChooseGame1);
    Form2->ListBox1->SetItemIndex(Form2->ListBox1->Items().IndexOf("ZOO"));
    Press(Form2->Button2);
    ASSERT_EQ(ShownControls(), (Items{"Label1", "Memo1"}));
    ASSERT_EQ(Form1->Label1->Caption(), "Quazzle ZOO");
    ASSERT_TRUE(Form1->Memo1->ReadOnly());
    EXPECT_EQ(ReadControl(Form1->Memo1).name, "Filled story");
    // The editor that follows holds a story being written again, and is named so.
    Choose(Form1->Open1);
    EXPECT_EQ(ReadControl(Form1->Memo1).name, "Story");
}

} // namespace
