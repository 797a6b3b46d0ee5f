#include "ui/Unit2.h"

#include "controls/Dialogs.h"
#include "controls/Screens.h"
#include "store/StoryStore.h"
#include "ui/Unit1.h"

TForm2* Form2 = nullptr;

namespace {

const TFontDesign kWindowFont{"System", 13, clWindowText, false};
const TFontDesign kAquaBold{"System", 13, clAqua, true};

} // namespace

TForm2::TForm2() {
    // The window's font and colours first: its controls take them as they are made.
    ApplyFormDesign({122, 108, 337, 282, true, "CHOOSE STORY ", clBlue, &kWindowFont, TBorderStyle::Dialog});
    Label1 = Add<TLabel>();
    ListBox1 = Add<TListBox>();
    Button1 = Add<TButton>();
    Button2 = Add<TButton>();
    Button3 = Add<TButton>();

    // clang-format off
    ApplyLayout({
    //   control   left top  width height text             visible tab colour     font        options     limit
        {Label1,    24,  43,  44,  16, "Label1",         true,  -1, clDefault, &kAquaBold, doAutoSize},
        {ListBox1,  68,  83, 121, 182, nullptr,          true,   0, clDefault, nullptr,    doSorted,   16},
        {Button1,  220,  83,  89,  33, "E&xit",          true,   1},
        {Button2,  220, 131, 101,  33, "&Load Game",     true,   2},
        {Button3,  220, 179, 101,  33, "&Delete Story",  true,   3},
    });
    // clang-format on
    SetAccessibleNames({{ListBox1, "Stories", "The stored stories"}});

    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnDeactivate = [this](TObject* s) { FormDeactivate(s); };
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };
    Button2->OnClick = [this](TObject* s) { Button2Click(s); };
    Button3->OnClick = [this](TObject* s) { Button3Click(s); };
    ListBox1->OnDblClick = [this](TObject* s) { ListBox1DblClick(s); };
}

void TForm2::FormActivate(TObject*) {
    ListBox1->SetItemIndex(ListBox1->Items().Count() > 0 ? 0 : -1);
    bool editing = Form1->Tag == EditMode;
    SetColor(editing ? clGray : clBlue);
    Button2->SetCaption(editing ? "&Edit Story" : "&Play Game");
    Label1->SetCaption(editing ? "Choose game to Edit" : "Choose game to Play");
    Button3->SetVisible(editing);
}

void TForm2::FormDeactivate(TObject*) {
    Form1->Tag = 0;
    Close();
}

void TForm2::Button1Click(TObject*) {
    Close();
}

void TForm2::Button2Click(TObject*) {
    int selected = ListBox1->ItemIndex();
    if (Form1->Tag != EditMode) {
        if (selected < 0) return;
        ShortString name = ListBox1->Items().Get(selected);
        LoadStory(*Form1->Memo1, name);
        Close();
        Form1->PlayStory(name + ".DAT");
        return;
    }
    if (selected >= 0) {
        ShortString name = ListBox1->Items().Get(selected);
        // Read before the editor opens: "&Save Story" writes to whatever name the list has
        // selected, so no editor may stay open for an unread story while the chooser lets the
        // user pick another name.
        LoadStory(*Form1->Memo1, name);
        using enum TScreenChange;
        ShortString title = StoryTitle(name);
        bool sample = IsSampleStory(name);
        ApplyScreen({
            {{Form1->Label1}, Caption, title.view()},
            {{Form1->Memo1}, Show},
            {{Form1->Memo1}, sample ? ReadOnly : Editable},
            {{Form1->ComboBox1}, ShowAt, {}, 272, 46},
            {{Form1->Button1, Form1->Button4}, Show},
            {{Form1->Label5}, sample ? Show : Hide},
        });
        Form1->Memo1->SetAccessibleName("Story", "The story being written");
    }
    Close();
}

void TForm2::Button3Click(TObject*) {
    DeleteStory(*ListBox1, ListBox1->ItemIndex());
}

void TForm2::ListBox1DblClick(TObject* Sender) {
    Button2Click(Sender);
}
