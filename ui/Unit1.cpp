#include "ui/Unit1.h"

#include "controls/Application.h"
#include "controls/Dialogs.h"
#include "controls/Screens.h"
#include "runtime/RunTime.h"
#include "store/StoryStore.h"
#include "store/WordStore.h"
#include "ui/Unit2.h"
#include "ui/Unit4.h"

#include <utility>

// EndProgram sets this back to null once the forms are destroyed, so it may be used only between
// the two program calls.
TForm1* Form1 = nullptr;

std::uint16_t LineNo = 1;
unsigned CharPos = 1;
ShortString OutLine;
// True means only that no story line is left to read. A last star-word may still want its word,
// which OpenStarAtEnd tells.
bool StoryDone = false;
ShortString LookupType;
bool OpenStarAtEnd = false;
ShortString CurrentStory;
// Button1Click chooses by this: nonzero opens Form3, 0 saves over the story selected in Form2's
// list.
int NewStory = 0;
bool FirstActivation = false;
bool AskForWords = false;

ShortString StoryTitle(const ShortString& name) {
    return "Quazzle " + name;
}

const char* const PurchaseMessage = "Try Quazzle for as long as you like before you buy it.\r\n"
                                    "If you enjoy it, please send $15 to the address below:\r\n"
                                    "Quazzle Makers\r\n"
                                    "12 Inkwell Lane\r\n"
                                    "Springfield, OR 97477\r\n"
                                    "Internet orders@quazzle.example.com\r\n"
                                    "No further disks or media will be sent.";

const TFontDesign kWhiteBold{"System", 13, clWhite, true};

namespace {

const TFontDesign kWindowFont{"System", 13, clWindowText, false};
const TFontDesign kTitleFont{"Wide Latin", 21, clWhite, true};
const TFontDesign kWhitePlain{"System", 13, clWhite, false};

// Blue is the high byte and red the low one: 255 * 65536 + 128 * 256 + 0 = 16744448.
constexpr TColor kWindowBlue = 16744448;  // red 0, green 128, blue 255
constexpr TColor kTitlePurple = 16711808; // red 128, green 0, blue 255

const char* const kInstructions =
    "Choose a word Type or Enter a new one. For example, noun or verb or place.  Then add or delete words "
    "for this type. A noun word could be door. A verb word could be jump. You have up to 20 word types. "
    "Quote the type names between stars when editing stories";

} // namespace

TForm1::TForm1() {
    MainMenu1 = CreateMainMenu();
    File1 = MainMenu1->AddDropDown("&File");
    Open1 = File1->Add("&New");
    Open2 = File1->Add("&Open");
    Exit1 = File1->Add("&Exit");
    WordList1 = MainMenu1->AddCommand("&Word List");
    Playgame1 = MainMenu1->AddCommand("&Random Story");
    ChooseGame1 = MainMenu1->AddCommand("&List of Stories");
    Purchase1 = MainMenu1->AddCommand("&Purchase");
    Help1 = MainMenu1->AddCommand("&Help");
    // The window's font and colours first: its controls take them as they are made.
    ApplyFormDesign({-1, -1, 642, 456, false, "Quazzle", kWindowBlue, &kWindowFont, TBorderStyle::Sizeable});
    Label1 = Add<TLabel>();
    Memo1 = Add<TMemo>();
    Button1 = Add<TButton>();
    Button2 = Add<TButton>();
    Edit1 = Add<TEdit>();
    Label2 = Add<TLabel>();
    Button4 = Add<TButton>();
    Memo2 = Add<TMemo>();
    ComboBox1 = Add<TComboBox>();
    ListBox1 = Add<TListBox>();
    Button6 = Add<TButton>();
    Button7 = Add<TButton>();
    Button8 = Add<TButton>();
    Edit2 = Add<TEdit>();
    Label3 = Add<TLabel>();
    Label4 = Add<TLabel>();
    Button3 = Add<TButton>();
    helpmemo = Add<TMemo>();
    Label5 = Add<TLabel>();

    // clang-format off
    ApplyLayout({
    //   control    left top  width height  text              visible tab  colour        font         options                 limit
        {Label1,     21,  16, 142,  26, "Quazzle",             true,  -1, kTitlePurple, &kTitleFont, doAutoSize},
        {Label2,     53, 143, 404,  34, "",                    false, -1, clBlue,       &kWhiteBold, doWordWrap},
        {Label3,     72,  61, 441,  76, kInstructions,         false, -1, clLime,       nullptr,     doWordWrap},
        {Label4,    208, 197,  20,  16, "list",                false, -1, clDefault,    nullptr,     doAutoSize},
        {Label5,     22,  46, 169,  16, "Sample story: cannot edit.", false, -1, clYellow, nullptr, doAutoSize},
        {Memo1,      17,  83, 600, 294, "",                    false,  0, clDefault,    nullptr,     doVScroll,    TMemo::MaxFileText},
        {Button1,   433,  39,  89,  33, "&Save Story",         false,  1},
        {Button2,   265,  79,  89,  33, "&Next",               false,  2, clDefault,    nullptr,     doDefaultButton},
        {Edit1,     137, 155, 192,  24, "",                    false,  3},
        {Button4,   529,  39,  89,  33, "&Cancel edit",        false,  4},
        {Memo2,      17,  81, 600, 296, "Memo2",               false,  5, clDefault,    nullptr,     doVScroll},
        {ComboBox1, 208,  41, 145,  24, "",                    false,  6, clDefault,    nullptr,     0,                      16},
        {ListBox1,  220, 229, 121, 140, nullptr,               false,  7, clDefault,    nullptr,     doSorted,               16},
        {Button6,   524, 261,  89,  33, "&Add Word",           false,  8},
        {Button7,   364, 309,  89,  33, "&Delete Word",        false,  9},
        {Button8,   356, 157, 125,  33, "&New Word Type",      false, 10},
        {Edit2,     364, 265, 149,  24, "",                    false, 11, clDefault,    nullptr,     0,                      20},
        {Button3,   489, 157, 128,  33, "&Erase entire list",  false, 12},
        {helpmemo,   41,  65, 544, 328, "helpmemo",            true,  13, clGreen,      &kWhiteBold, doVScroll},
    });
    // clang-format on
    // Whole inside their boxes with the stand-in fonts: the instructions on their four lines, the
    // captions clear of their buttons' edges.
    for (TButton* button : {Button4, Button7}) button->CondenseToFit();
    Label3->CondenseToFit();
    SetAccessibleNames({
        {Memo1, "Story", "The story being written"},
        {ComboBox1, "Word types", "Pick a word type, or type a new one"},
        {ListBox1, "Words", "The words of the word type"},
        {Edit2, "New word"},
        {helpmemo, "Help", "How to use Quazzle"},
    });
    // The word type box stays in sight above the help box wherever both are shown.
    ComboBox1->BringToFront();

    // Asking mode's controls, after the designed ones: their tab stops follow the designed ones.
    MakeAskingControls();
    ConnectEvents();
}

void TForm1::ConnectEvents() {
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };

    using TCommand = void (TForm1::*)(TObject*);
    struct TMenuCommand {
        TMenuItem* Item;
        TCommand Handler;
        bool StopsAskedPlay; // in the middle of an asked play, asks first whether to stop it
    };
    // "&Purchase" changes no screen and goes on as ever.
    // clang-format off
    const TMenuCommand menu[] = {
        {Open1,       &TForm1::Open1Click,       true},
        {Open2,       &TForm1::Open2Click,       true},
        {Exit1,       &TForm1::Exit1Click,       true},
        {WordList1,   &TForm1::WordList1Click,   true},
        {Playgame1,   &TForm1::Playgame1Click,   true},
        {ChooseGame1, &TForm1::ChooseGame1Click, true},
        {Purchase1,   &TForm1::Purchase1Click,   false},
        {Help1,       &TForm1::Help1Click,       true},
    };
    // clang-format on
    for (const TMenuCommand& command : menu) {
        command.Item->OnClick = [this, command](TObject* s) {
            if (!command.StopsAskedPlay || MayLeaveAskedPlay()) (this->*command.Handler)(s);
        };
    }
    const std::pair<TButton*, TCommand> buttons[] = {
        {Button1, &TForm1::Button1Click}, {Button2, &TForm1::Button2Click}, {Button4, &TForm1::Button4Click},
        {Button8, &TForm1::Button8Click}, {Button3, &TForm1::Button3Click}, {Button6, &TForm1::Button6Click},
        {Button7, &TForm1::Button7Click}, {BackButton, &TForm1::BackClick},
    };
    for (auto [button, handler] : buttons)
        button->OnClick = [this, handler](TObject* s) { (this->*handler)(s); };
    ComboBox1->OnClick = [this](TObject* s) { ComboBox1Click(s); };
}

// Asking mode's layout, after the designed one: the asking screen's progress and turn, hint and
// "&Back", the start screen's line and the players' names. The result's two buttons follow in
// MakeResultButtons.
void TForm1::MakeAskingControls() {
    ProgressLabel = Add<TLabel>();
    HintLabel = Add<TLabel>();
    BackButton = Add<TButton>();
    StartLineLabel = Add<TLabel>();
    PlayersLabel = Add<TLabel>();
    PlayersEdit = Add<TEdit>();
    // clang-format off
    ApplyLayout({
    //   control         left top  width height  text                     visible tab  colour    font          options     limit
        {ProgressLabel,   53, 117, 404,  24, "",                           false, -1, clDefault, &kWhiteBold,  doWordWrap},
        {HintLabel,       53, 184, 404,  40, "",                           false, -1, clYellow,  nullptr,      doWordWrap},
        {BackButton,     168,  79,  89,  33, "&Back",                      false, 14},
        {StartLineLabel, 200,   6, 420,  34, "Players give the words: choose Random Story or a story from the List of Stories",
                                                                           false, -1, clDefault, &kWhitePlain, doWordWrap},
        {PlayersLabel,   200,  42,  60,  20, "Players:",                   false, -1, clDefault, &kWhitePlain, doAutoSize},
        {PlayersEdit,    265,  40, 355,  22, "",                           false, 15, clDefault, nullptr,      0,          255},
    });
    // clang-format on
    for (TLabel* label : {HintLabel, StartLineLabel}) label->CondenseToFit();
    SetAccessibleNames({
        {PlayersEdit, "Players", "The players' names, commas between: each question names whose turn it is"},
    });
}

void TForm1::MakeResultButtons() {
    ReadAloudButton = Add<TButton>();
    PrintButton = Add<TButton>();
    // Where "&Save Story" and "&Cancel edit" stand on the editor's screen, and as large: on the
    // result screen that place is free. Their tab stops follow the asking controls'.
    // clang-format off
    ApplyLayout({
    //   control          left top  width height  text             visible tab
        {ReadAloudButton, 433,  39,  89,  33, "&Stop Reading",     false, 16},
        {PrintButton,     529,  39,  89,  33, "&Print...",         false, 17},
    });
    // clang-format on
    // Whole inside their frames with the stand-in fonts: measured as they are first shown, the
    // reading button with the longer of its two captions.
    for (TButton* button : {ReadAloudButton, PrintButton}) button->CondenseToFit();
    ReadAloudButton->OnClick = [this](TObject* s) { ReadAloudClick(s); };
    PrintButton->OnClick = [this](TObject* s) { PrintClick(s); };
}

// Runs while the other windows do not exist yet, so it touches only its own controls. The types
// are loaded here because PickWord looks them up in ComboBox1 even if the word list screen was
// never opened.
void TForm1::FormCreate(TObject*) {
    rtl::Randomize();
    FirstActivation = true;
    LoadTypes(*ComboBox1);
    if (ComboBox1->Items().Count() > 0) ComboBox1->SetItemIndex(0);
}

void TForm1::FormActivate(TObject*) {
    if (!FirstActivation) return;
    // The text itself, not the lines as Form4's narrower box would wrap them.
    helpmemo->SetText(Form4->Memo1->Text());
    FirstActivation = false;
    ListStories(*Form2->ListBox1);
    if (AskForWords) ShowStartLine();
}

// The help screen.
void TForm1::Help1Click(TObject*) {
    using enum TScreenChange;
    ApplyScreen({
        {{Label1}, Caption, "Quazzle"},
        {{helpmemo}, Show},
        {{Memo1, Button1, Button4, Label5, Label3, Button8, Button3, ListBox1, Edit2, Button6, Button7,
          Label4, Label2, Edit1, Button2},
         Hide},
    });
    if (AskForWords) ShowStartLine();
}

// Leaves the screen as it is, so an edit or an asked play continues after the message.
void TForm1::Purchase1Click(TObject*) {
    ShowMessage(PurchaseMessage);
}

void TForm1::Exit1Click(TObject*) {
    Close();
}

bool TForm1::MayLeaveAskedPlay() {
    if (AskForWords && Button2->Visible() &&
        ConfirmDialogPos("Stop this story? The words given so far will be lost.", 205, 240,
                         /*noByDefault=*/true) != mrYes)
        return false;
    HideAskingControls();
    return true;
}

void TForm1::HideAskingControls() {
    using enum TScreenChange;
    ApplyScreen({
        {{ProgressLabel, HintLabel, BackButton, StartLineLabel, PlayersLabel, PlayersEdit}, Hide},
    });
}

void TForm1::ShowStartLine() {
    using enum TScreenChange;
    ApplyScreen({
        {{StartLineLabel, PlayersLabel, PlayersEdit}, Show},
    });
}
