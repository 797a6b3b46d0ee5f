#include "store/WordStore.h"

#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/RunTime.h"

namespace {

// Set while the type list in the box may not be the whole type file: a load of it failed or
// stopped part-way. An add would then write that part over the file, so none does until a
// load has gone through (or the list was erased on purpose).
bool g_typesIncomplete = false;

} // namespace

std::string WordFileName(int position) {
    return "wordlist." + rtl::IntToStr(position);
}

void LoadTypes(TComboBox& types) {
    g_typesIncomplete = true;
    types.Items().Clear();
    types.SetText("");
    if (auto probe = ProbeFile(TypeFileName)) LoadLineFile(types.Items(), TypeFileName, *probe);
    types.SetItemIndex(-1);
    g_typesIncomplete = false;
}

bool LoadWords(TListBox& words, int position, TUnreadFile unread) {
    std::string name = WordFileName(position);
    if (auto probe = ProbeFile(name)) {
        LoadLineFile(words.Items(), name, *probe, unread);
        return true;
    }
    words.Items().Clear();
    return false;
}

int FindType(const TComboBox& types, std::string_view name) {
    return types.Items().IndexOf(name);
}

TAddTypeResult AddType(TComboBox& types, TListBox& words, std::string_view text) {
    if (types.Items().Count() >= MaxTypes) {
        ShowMessage("Twenty types: full");
        return TAddTypeResult::Full;
    }
    ShortString name = TrimLower(text);
    if (FindType(types, name.view()) >= 0) return TAddTypeResult::Ignored;
    if (name.empty()) return TAddTypeResult::Ignored;
    if (g_typesIncomplete) RaiseError("Cannot create file %s", TypeFileName);
    words.Items().Clear();
    types.Items().Add(name.view());
    int position = types.Items().Count() - 1;
    SaveLineFile(types.Items(), TypeFileName);
    types.SetItemIndex(position);
    LoadWords(words, position);
    return TAddTypeResult::Added;
}

TAddWordResult AddWord(const TComboBox& types, TListBox& words, TEdit& entry) {
    int type = types.ItemIndex();
    if (type < 0) return TAddWordResult::Ignored;
    ShortString word = TrimLower(entry.Text().view());
    if (word.empty()) return TAddWordResult::Ignored;
    if (words.Items().IndexOf(word.view()) >= 0) return TAddWordResult::Ignored;
    words.Items().Add(word.view());
    SaveLineFile(words.Items(), WordFileName(type));
    entry.Clear();
    return TAddWordResult::Added;
}

void DeleteWord(const TComboBox& types, TListBox& words) {
    int type = types.ItemIndex();
    int word = words.ItemIndex();
    if (type < 0 || word < 0) return;
    words.Items().Delete(word);
    SaveLineFile(words.Items(), WordFileName(type));
}

void EraseTypes(TComboBox& types, TListBox& words) {
    int erased = types.Items().Count();
    types.Items().Clear();
    types.SetText("");
    SaveLineFile(types.Items(), TypeFileName);
    g_typesIncomplete = false;
    words.Items().Clear();
    // The erased types take their words with them: a type added later starts empty.
    for (int position = 0; position < erased; ++position) rtl::EraseFile(WordFileName(position));
}
