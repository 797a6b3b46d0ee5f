#include "store/StoryStore.h"

#include "controls/Dialogs.h"
#include "runtime/Errors.h"
#include "runtime/RunTime.h"
#include "runtime/SaveLock.h"
#include "store/LineFile.h"

#include <QWidget>
#include <map>
#include <optional>
#include <utility>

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

// What a story's file held, byte for byte (as far as a story may be long, and one byte more).
struct TStoryFile {
    bool Exists = false;
    std::string Bytes;
    bool operator==(const TStoryFile&) const = default;
};

// What the file holds now; nothing when that cannot be told (present but unreadable, or longer
// than a story): the save then goes on as it would have, and meets what is there itself.
std::optional<TStoryFile> StoryFileNow(const std::string& file) {
    if (!rtl::Exists(file)) return TStoryFile{};
    try {
        return TStoryFile{true, TMemo::ReadFileBytes(file)};
    } catch (const EPlatformError&) {
        return std::nullopt;
    }
}

// What each editor (a memo, by its box) last read from or wrote to a story's file, for its next
// save to see whether another Quazzle window wrote the file since. It goes with the box.
struct TStoryRead {
    std::string Name;
    TStoryFile File;
};
std::map<const QObject*, TStoryRead>& StoryReads() {
    static std::map<const QObject*, TStoryRead> reads;
    return reads;
}

void RememberStory(const TMemo& text, std::string_view name, TStoryFile file) {
    const QObject* box = text.Widget();
    auto [at, added] = StoryReads().insert_or_assign(box, TStoryRead{std::string(name), std::move(file)});
    if (added) QObject::connect(box, &QObject::destroyed, [box] { StoryReads().erase(box); });
}

// Writes the memo over a story's file once the file holds what this editor expects there (with
// nothing expected, as it is). When another window wrote it meanwhile the user is asked, with the
// lock let go, whether to replace it: No leaves the file as the other window left it; should it
// change again before the Yes is carried out, the user is asked again. True when written.
bool WriteStory(const TMemo& text, const ShortString& name, std::optional<TStoryFile> expected,
                const char* question) {
    for (;;) {
        std::string file;
        std::optional<TStoryFile> now;
        {
            TSaveLock lock;
            file = StoryFileName(name.view());
            if (expected) now = StoryFileNow(file);
            if (!expected || !now || *now == *expected) {
                try {
                    text.SaveToFile(file);
                } catch (const EPlatformError&) {
                    // Whatever the failed write left there is this window's own doing: no other
                    // window wrote while the lock was held.
                    if (auto left = StoryFileNow(file)) RememberStory(text, name.view(), std::move(*left));
                    throw;
                }
                RememberStory(text, name.view(), {true, text.Text()});
                return true;
            }
        }
        if (ConfirmDialogPos(another_window::Named(question, file), 205, 240, true) != mrYes) return false;
        expected = std::move(now);
    }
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

bool AddStory(TListBox& stories, const TMemo& text, const ShortString& name) {
    stories.Items().Add(name.view());
    // The name was free when it was checked: no file is expected under it.
    return WriteStory(text, name, TStoryFile{}, another_window::StoryMade);
}

bool SaveStory(const TMemo& text, const ShortString& name) {
    // A story this editor did not read is written as it is.
    std::optional<TStoryFile> expected;
    auto& reads = StoryReads();
    if (auto at = reads.find(text.Widget()); at != reads.end() && at->second.Name == name.view())
        expected = at->second.File;
    return WriteStory(text, name, std::move(expected), another_window::StoryChanged);
}

void LoadStory(TMemo& text, const ShortString& name) {
    // What the editor was given is known to the byte, for its save to compare with.
    std::string bytes = text.LoadFromFile(StoryFileName(name.view()));
    RememberStory(text, name.view(), {true, std::move(bytes)});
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
