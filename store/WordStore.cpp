#include "store/WordStore.h"

#include "controls/Dialogs.h"
#include "runtime/Errors.h"
#include "runtime/RunTime.h"
#include "runtime/SaveLock.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

using Items = std::vector<std::string>;

// Set while the type list in the box may not be the whole type file: a load of it failed or
// stopped part-way. An add would then write that part over the file, so none does until a
// load has gone through (or the list was erased on purpose).
bool g_typesIncomplete = false;

// A save looks first whether the file still holds what this window takes it to hold: the list
// itself, as it was read or last written. Only where that is not the list is it kept here: a save
// of the list failed (the file kept what it held), or a word went to the file in a shape that
// reads back otherwise. A load of the list drops it, and so does the list's end.
struct TKnownFile {
    std::string File;
    Items OnDisk;
};
std::map<const TItemModel*, TKnownFile>& KnownFiles() {
    static std::map<const TItemModel*, TKnownFile> known;
    return known;
}

void Forget(const TItemModel& list) {
    // A play loads a word file a star-word: nothing is looked up while nothing is kept.
    if (auto& known = KnownFiles(); !known.empty()) known.erase(&list);
}

void Remember(const TItemModel& list, const std::string& file, Items onDisk) {
    auto [at, added] = KnownFiles().insert_or_assign(&list, TKnownFile{file, std::move(onDisk)});
    if (added) QObject::connect(&list, &QObject::destroyed, [&list] { KnownFiles().erase(&list); });
}

// What this window takes the file of the list to hold.
Items Expected(const TItemModel& list, const std::string& file) {
    auto& known = KnownFiles();
    if (auto at = known.find(&list); at != known.end() && at->second.File == file) return at->second.OnDisk;
    return list.GetAll();
}

// A word list is sorted: the same words in another order are the same list.
bool SameWords(Items a, Items b) {
    if (a.size() != b.size()) return false;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

// Whether every item comes back from its line as it is: none holds a line break or the text's end.
bool ReadsBackAsItIs(const TItemModel& list) {
    for (int i = 0, n = list.Count(); i < n; ++i)
        if (list.Raw(i).find_first_of(std::string_view("\r\n\0\x1A", 4)) != std::string_view::npos)
            return false;
    return true;
}

// Writes the list over its file under the save lock; `onDisk` is what the file held before.
void SaveList(const TItemModel& list, const std::string& file, Items onDisk) {
    try {
        SaveLineFile(list, file);
    } catch (const EPlatformError&) {
        // The file as the failed save left it (the old one, or part-written where it was rewritten
        // in place): no other window wrote it while the lock was held.
        auto left = ReadLineFileItems(file);
        Remember(list, file, left ? std::move(*left) : std::move(onDisk));
        throw;
    }
    if (ReadsBackAsItIs(list)) {
        Forget(list);
    } else if (auto items = ReadLineFileItems(file)) {
        Remember(list, file, std::move(*items));
    } else {
        Forget(list);
    }
}

// What a save found when it looked at the files, told once the lock is let go (no other
// window's save waits on a box).
struct TLook {
    bool ReadAgain = false; // another window changed them: this one's lists were read again
    std::string GoneType;   // the selected type, gone from the type file: nothing was saved

    void Tell() const {
        if (!GoneType.empty())
            ShowMessage(another_window::Named(another_window::TypeGone, GoneType));
        else if (ReadAgain)
            ShowMessage(another_window::ListReadAgain);
    }
};

// Runs a save's look and write under the save lock, then tells what the look found, also when
// the write failed (its error box comes after).
template <class Step> void UnderSaveLock(TLook& look, Step&& step) {
    try {
        TSaveLock lock;
        step();
    } catch (...) {
        look.Tell();
        throw;
    }
    look.Tell();
}

// Loads the words of the type at a position. A load that stops part-way leaves the list without
// that type's words: the type is unselected, its name left in the field, so nothing writes that
// list over the word file.
void LoadWordsOrUnselect(TComboBox& types, TListBox& words, int position) {
    try {
        LoadWords(words, position);
    } catch (...) {
        ShortString name = types.Text();
        types.SetItemIndex(-1);
        types.SetText(name.view());
        throw;
    }
}

// Puts the type file's items, as another window left them, in the box. The type that was
// selected stays selected where it stands now, its words read again when it moved (unless the
// caller replaces them anyway); gone, nothing is selected, its name stays in the field and the
// word list is emptied. Its position now, or -1.
enum class TMovedWords { Read, Replaced };
int ShowTypesOnDisk(TComboBox& types, TListBox& words, Items onDisk, TMovedWords moved) {
    int before = types.ItemIndex();
    ShortString name = before >= 0 ? types.Items().Get(before) : types.Text();
    types.Items().SetAll(std::move(onDisk));
    Forget(types.Items());
    g_typesIncomplete = false;
    int now = before >= 0 ? FindType(types, name.view()) : -1;
    if (now < 0) {
        types.SetItemIndex(-1);
        types.SetText(name.view());
        if (before >= 0) {
            words.Items().Clear();
            Forget(words.Items());
        }
        return -1;
    }
    types.SetItemIndex(now);
    if (now != before && moved == TMovedWords::Read) LoadWordsOrUnselect(types, words, now);
    return now;
}

// Looks at the type file under the lock: when another window changed it, it is shown in the box
// (ShowTypesOnDisk, which is told what becomes of the word list). The selected type's position now, or -1.
// `onDisk` gets what the file holds.
int LookAtTypes(TComboBox& types, TListBox& words, TLook& look, Items& onDisk, TMovedWords moved) {
    int selected = types.ItemIndex();
    Items expected = Expected(types.Items(), TypeFileName);
    std::optional<Items> now = ReadLineFileItems(TypeFileName);
    if (!now || *now == expected) {
        onDisk = now ? std::move(*now) : std::move(expected);
        return selected;
    }
    look.ReadAgain = true;
    onDisk = *now;
    return ShowTypesOnDisk(types, words, std::move(*now), moved);
}

// Before a word of the selected type is saved, under the lock: the type found again in the type
// file and the word list made what its word file holds now, where another window changed them.
// The type's position now, -1 when it has gone (look.GoneType says so). `onDisk` gets what the
// word file holds.
int LookAtWords(TComboBox& types, TListBox& words, TLook& look, Items& onDisk) {
    int selected = types.ItemIndex();
    ShortString name = types.Items().Get(selected);
    Items typeFile;
    int position = LookAtTypes(types, words, look, typeFile, TMovedWords::Read);
    if (position < 0) {
        look.GoneType = name.str();
        return -1;
    }
    std::string file = WordFileName(position);
    if (position != selected) {
        // Read from that type's own word file just now.
        onDisk = words.Items().GetAll();
        return position;
    }
    Items expected = Expected(words.Items(), file);
    std::optional<Items> now = ReadLineFileItems(file);
    if (!now || SameWords(*now, expected)) {
        onDisk = now ? std::move(*now) : std::move(expected);
        return position;
    }
    look.ReadAgain = true;
    onDisk = *now;
    words.Items().SetAll(std::move(*now));
    Forget(words.Items());
    return position;
}

} // namespace

std::string WordFileName(int position) {
    return std::string(WordFilePrefix) + rtl::IntToStr(position);
}

void LoadTypes(TComboBox& types) {
    g_typesIncomplete = true;
    Forget(types.Items());
    types.Items().Clear();
    types.SetText("");
    if (auto probe = ProbeFile(TypeFileName)) LoadLineFile(types.Items(), TypeFileName, *probe);
    types.SetItemIndex(-1);
    g_typesIncomplete = false;
}

bool LoadWords(TListBox& words, int position, TUnreadFile unread) {
    Forget(words.Items());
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
    TAddTypeResult result = TAddTypeResult::Added;
    TLook look;
    UnderSaveLock(look, [&] {
        Items onDisk;
        LookAtTypes(types, words, look, onDisk, TMovedWords::Replaced);
        // Read again, the list is judged as the file holds it.
        if (types.Items().Count() >= MaxTypes) {
            result = TAddTypeResult::Full;
            return;
        }
        if (FindType(types, name.view()) >= 0) {
            result = TAddTypeResult::Ignored;
            return;
        }
        words.Items().Clear();
        Forget(words.Items());
        types.Items().Add(name.view());
        int position = types.Items().Count() - 1;
        SaveList(types.Items(), TypeFileName, std::move(onDisk));
        types.SetItemIndex(position);
        LoadWords(words, position);
    });
    if (result == TAddTypeResult::Full) ShowMessage("Twenty types: full");
    return result;
}

TAddWordResult AddWord(TComboBox& types, TListBox& words, TEdit& entry) {
    int type = types.ItemIndex();
    if (type < 0) return TAddWordResult::Ignored;
    ShortString word = TrimLower(entry.Text().view());
    if (word.empty()) return TAddWordResult::Ignored;
    if (words.Items().IndexOf(word.view()) >= 0) return TAddWordResult::Ignored;
    TAddWordResult result = TAddWordResult::Ignored;
    TLook look;
    UnderSaveLock(look, [&] {
        Items onDisk;
        int position = LookAtWords(types, words, look, onDisk);
        // Gone with its type, or there already as the other window left the list.
        if (position < 0 || words.Items().IndexOf(word.view()) >= 0) return;
        words.Items().Add(word.view());
        SaveList(words.Items(), WordFileName(position), std::move(onDisk));
        result = TAddWordResult::Added;
    });
    if (result == TAddWordResult::Added) entry.Clear();
    return result;
}

void DeleteWord(TComboBox& types, TListBox& words) {
    int type = types.ItemIndex();
    int word = words.ItemIndex();
    if (type < 0 || word < 0) return;
    ShortString deleted = words.Items().Get(word);
    TLook look;
    UnderSaveLock(look, [&] {
        Items onDisk;
        int position = LookAtWords(types, words, look, onDisk);
        if (position < 0) return;
        // The list read again: the word found by its text, unless the other window took it out.
        if (look.ReadAgain) word = words.Items().IndexOf(deleted.view());
        if (word < 0) return;
        words.Items().Delete(word);
        SaveList(words.Items(), WordFileName(position), std::move(onDisk));
    });
}

void EraseTypes(TComboBox& types, TListBox& words) {
    // A wipe on purpose, whatever the files hold; under the lock all the same, so that it never
    // falls between another window's look and its write.
    TSaveLock lock;
    int erased = types.Items().Count();
    Items before = Expected(types.Items(), TypeFileName);
    types.Items().Clear();
    types.SetText("");
    SaveList(types.Items(), TypeFileName, std::move(before));
    g_typesIncomplete = false;
    words.Items().Clear();
    Forget(words.Items());
    // The erased types take their words with them: a type added later starts empty.
    for (int position = 0; position < erased; ++position) rtl::EraseFile(WordFileName(position));
}
