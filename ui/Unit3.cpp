#include "ui/Unit3.h"

#include "store/StoryStore.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

TForm3* Form3 = nullptr;

namespace {
const TFontDesign kWindowFont{"System", 13, clWindowText, false};
} // namespace

TForm3::TForm3() {
    // The window's font and colours first: its controls take them as they are made.
    ApplyFormDesign(
        {113, 213, 354, 144, false, "Game Name", clDefault, &kWindowFont, TBorderStyle::Sizeable});
    Label1 = Add<TLabel>();
    Edit1 = Add<TEdit>();
    Button1 = Add<TButton>();
    Button2 = Add<TButton>();

    // clang-format off
    ApplyLayout({
    //   control  left top width height text                                 visible tab colour     font     options limit
        {Label1,   13, 24, 206, 16, "Name for story: 8 or less letters", true,  -1},
        {Edit1,    65, 54, 121, 24, "",                                  true,   0, clDefault, nullptr, 0,      11},
        {Button1, 233, 10,  89, 33, "O&k",                               true,   1},
        {Button2, 233, 58,  89, 33, "&Cancel",                           true,   2},
    });
    // clang-format on
    // On one line inside its box, not running under "O&k".
    Label1->CondenseToFit();
    SetAccessibleNames({{Edit1, "Name for story", "8 or less letters"}});

    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnDeactivate = [this](TObject* s) { FormDeactivate(s); };
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };
    Button2->OnClick = [this](TObject* s) { Button2Click(s); };
}

void TForm3::FormActivate(TObject*) {
    Edit1->Clear();
    Edit1->SetFocus();
}

void TForm3::FormDeactivate(TObject*) {
    Form1->Memo1->Hide();
    Form1->Button1->Hide();
    Form1->Button4->Hide();
    Close();
}

void TForm3::Button1Click(TObject*) {
    ShortString name;
    if (!CheckStoryName(Edit1->Text().view(), *Form2->ListBox1, name)) return;
    // Held back for a story another window saved under the name meanwhile: the dialog stays, and
    // the editor with it, for another name.
    if (!AddStory(*Form2->ListBox1, *Form1->Memo1, name)) return;
    Close();
}

void TForm3::Button2Click(TObject*) {
    Close();
}
