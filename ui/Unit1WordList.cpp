// The word list screen of the main window: word types, their words, erasing the list.

#include "controls/Dialogs.h"
#include "controls/Screens.h"
#include "store/WordStore.h"
#include "ui/Unit1.h"

namespace {

// Runs a load of the word list. When it stops part-way (a word file too large for the list, or
// one gone between the probe and the read), the list no longer holds the selected type's words:
// the type is unselected, its name left in the field, so no add or delete writes that list back
// over the type's word file.
template <class Load> void LoadOrUnselect(TComboBox& types, Load&& load) {
    try {
        load();
    } catch (...) {
        ShortString name = types.Text();
        types.SetItemIndex(-1);
        types.SetText(name.view());
        throw;
    }
}

// What a change of the word list found of the type box before it ran.
struct TTypesBefore {
    int Chosen;
    int Count;
};
TTypesBefore TypesBefore(const TComboBox& types) {
    return {types.ItemIndex(), types.Items().Count()};
}

// After a change that read the type list again, as another window left it: a chosen type that
// has gone takes its caption with it, and a list another window erased shows the screen's form
// for no types, as the erase does here.
void ShowTypesReadAgain(TForm1& form, const TTypesBefore& before) {
    using enum TScreenChange;
    if (before.Chosen >= 0 && form.ComboBox1->ItemIndex() < 0) ApplyScreen({{{form.Label4}, Hide}});
    if (before.Count > 0 && form.ComboBox1->Items().Count() == 0)
        ApplyScreen({{{form.ListBox1, form.Edit2, form.Button6, form.Button7, form.Label4}, Hide}});
}

} // namespace

void TForm1::WordList1Click(TObject*) {
    using enum TScreenChange;
    NewStory = 1;
    ApplyScreen({
        {{Label1}, Caption, "Quazzle"},
        {{helpmemo, Memo1}, Hide},
        {{ComboBox1}, ShowAt, {}, 178, 153},
        {{Button1, Button4, Label5}, Hide},
        {{Label3, Button8, Button3}, Show},
        {{Edit2}, Empty},
        {{Label2, Edit1, Button2}, Hide},
    });
    LoadTypes(*ComboBox1);
    if (ComboBox1->Items().Count() == 0) return;
    ApplyScreen({
        {{ListBox1, Edit2, Button6, Button7}, Show},
    });
    ComboBox1->SetItemIndex(0);
    ComboBox1Click(ComboBox1);
}

void TForm1::ComboBox1Click(TObject*) {
    int type = ComboBox1->ItemIndex();
    bool present = false;
    LoadOrUnselect(*ComboBox1, [&] { present = LoadWords(*ListBox1, type); });
    using enum TScreenChange;
    if (!present) {
        ApplyScreen({{{Label4}, Hide}});
        return;
    }
    ShortString heading = ComboBox1->Items().Get(type) + " list";
    ApplyScreen({
        {{Label4}, Caption, heading.view()},
        {{Label4}, Show},
    });
}

void TForm1::Button8Click(TObject*) {
    TAddTypeResult result = TAddTypeResult::Ignored;
    TTypesBefore before = TypesBefore(*ComboBox1);
    LoadOrUnselect(*ComboBox1, [&] { result = AddType(*ComboBox1, *ListBox1, ComboBox1->Text().view()); });
    if (result != TAddTypeResult::Added) {
        ShowTypesReadAgain(*this, before);
        return;
    }
    ComboBox1Click(ComboBox1);
    using enum TScreenChange;
    ApplyScreen({
        {{Label3, ListBox1, Edit2, Button6, Button7}, Show},
    });
}

void TForm1::Button6Click(TObject*) {
    TTypesBefore before = TypesBefore(*ComboBox1);
    AddWord(*ComboBox1, *ListBox1, *Edit2);
    ShowTypesReadAgain(*this, before);
}

void TForm1::Button7Click(TObject*) {
    TTypesBefore before = TypesBefore(*ComboBox1);
    DeleteWord(*ComboBox1, *ListBox1);
    ShowTypesReadAgain(*this, before);
}

void TForm1::Button3Click(TObject*) {
    if (ComboBox1->Items().Count() == 0) return;
    if (ConfirmDialogPos("Delete entire word list?", 205, 240) != mrYes) return;
    EraseTypes(*ComboBox1, *ListBox1);
    using enum TScreenChange;
    ApplyScreen({
        {{ListBox1, Edit2, Button6, Button7, Label4}, Hide},
    });
}
