#include "store/StoryStore.h"

#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/RunTime.h"

namespace {

const char* const kNameUsed = "Name already used\r\nTry another name";

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The story file already on disk under this name, whatever the case of its letters; empty if none.
std::string ExistingStoryFile(std::string_view name) {
    std::string wanted = std::string(name) + ".DAT";
    if (rtl::Exists(wanted)) return wanted;
    rtl::TSearchRec rec;
    std::string found;
    for (int r = rtl::FindFirst("*.dat", rtl::faAnyFile, rec); r == 0; r = rtl::FindNext(rec)) {
        if (SameText(rec.Name, wanted)) {
            found = rec.Name;
            break;
        }
    }
    rtl::FindClose(rec);
    return found;
}

} // namespace

std::string StoryFileName(std::string_view name) {
    std::string existing = ExistingStoryFile(name);
    return existing.empty() ? std::string(name) + ".DAT" : existing;
}

void ListStories(TListBox& stories) {
    stories.Items().Clear();
    rtl::TSearchRec rec;
    for (int r = rtl::FindFirst("*.dat", rtl::faAnyFile, rec); r == 0; r = rtl::FindNext(rec)) {
        // Names come back as the directory holds them; the list shows them in upper case,
        // and two files that differ only in case are one story.
        ShortString name = UpperLetters(std::string_view(rec.Name).substr(0, rec.Name.size() - 4));
        if (!name.empty() && stories.Items().IndexOf(name.view()) < 0) stories.Items().Add(name.view());
        if (stories.Items().Count() >= MaxStories) break;
    }
    rtl::FindClose(rec);
}

bool CheckStoryName(std::string_view typed, const TListBox& stories, ShortString& name) {
    ShortString trimmed = TrimLower(typed);
    if (trimmed.empty()) return false;
    if (trimmed.size() > 8) {
        ShowMessage("Must be 8 letters or less");
        return false;
    }
    for (char c : trimmed.view())
        if (!IsLetter(c)) {
            ShowMessage("letters only");
            return false;
        }
    ShortString upper = UpperLetters(trimmed.view());
    // A file of that name that the list does not know is never overwritten either.
    if (stories.Items().IndexOf(upper.view()) >= 0 || !ExistingStoryFile(upper.view()).empty()) {
        ShowMessage(kNameUsed);
        return false;
    }
    name = upper;
    return true;
}

void AddStory(TListBox& stories, const TMemo& text, const ShortString& name) {
    stories.Items().Add(name.view());
    text.SaveToFile(name.str() + ".DAT");
}

void SaveStory(const TMemo& text, const ShortString& name) {
    text.SaveToFile(StoryFileName(name.view()));
}

void LoadStory(TMemo& text, const ShortString& name) {
    text.LoadFromFile(StoryFileName(name.view()));
}

void DeleteStory(TListBox& stories, int position) {
    if (position < 0 || position >= stories.Items().Count()) return;
    ShortString name = stories.Items().Get(position);
    if (IsSampleStory(name.view())) {
        ShowMessage("Cannot delete sample story");
        return;
    }
    std::string file = ExistingStoryFile(name.view());
    // A file this process may not change stays, as a save would leave it, and so does its name; a
    // file that went takes its name with it, even when its going may not have reached the disk.
    // What is no file at all (a link to nothing, a pipe) no save could change: its entry goes
    // where the folder lets it, but a folder of that name never does.
    const rtl::TEntryKind kind = file.empty() ? rtl::TEntryKind::None : rtl::KindOf(file);
    const bool removable =
        kind == rtl::TEntryKind::Other || (kind == rtl::TEntryKind::RegularFile && rtl::MayWrite(file));
    rtl::TErased erased = kind == rtl::TEntryKind::None ? rtl::TErased::Yes
                          : removable                   ? rtl::EraseFile(file)
                                                        : rtl::TErased::No;
    if (erased == rtl::TErased::No) {
        stories.SetItemIndex(-1);
        RaiseError("Cannot delete file %s", file);
    }
    stories.Items().Delete(position);
    stories.SetItemIndex(-1);
    if (erased == rtl::TErased::NotSynced) RaiseError("Stream write error");
}

bool IsSampleStory(std::string_view name) {
    ShortString lower = LowerLetters(name);
    return lower == "samplea" || lower == "sampleb" || lower == "samplec";
}
