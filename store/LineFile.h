#pragma once
// Line files: each item followed by CR LF; read back split at CR LF, LF or a lone CR, up to the
// first NUL or Ctrl-Z (platform/LineCount holds those rules).

#include "runtime/ItemModel.h"
#include "runtime/Strings.h"

#include <optional>
#include <string>
#include <vector>

// Writes every item, each followed by CR LF. The file is replaced whole or not at all:
// "Cannot create file %s" when it cannot be made, "Stream write error" when a write fails.
void SaveLineFile(const TStrings& items, const std::string& fileName);

// What a probe saw of a file it found present.
struct TProbe {
    long long Size = 0;
};
// Present when the file opens for reading and writing (without being created or emptied) and
// closes again. Missing files, directories and read-only files are absent. Never fails.
std::optional<TProbe> ProbeFile(const std::string& fileName);

// What a load that cannot read its file leaves in the list.
enum class TUnreadFile { KeepsItems, EmptiesList };
// Replaces the items with the lines of a file the probe found present: the probe has looked at
// the file already, so the load opens and reads it and no more. "Cannot open file %s" when it
// cannot; "Unable to insert a line" when the list is full, holding the first lines.
void LoadLineFile(TItemModel& items, const std::string& fileName, const TProbe& probe,
                  TUnreadFile unread = TUnreadFile::KeepsItems);

// The items a load of the file would give a list, in file order, for a save that looks whether
// the file still holds what its list was read from: none for a missing file, as a load empties
// its list then. Nothing when it cannot be told: a file the probe finds absent that is there all
// the same (read-only now or then, the list may hold what it held or nothing), one present but
// unreadable, or one holding more lines than a list takes (no list was read from it whole).
std::optional<std::vector<std::string>> ReadLineFileItems(const std::string& fileName);

// What a save says when another Quazzle window on the same folder wrote its file since this one
// read it (every text of that kind is here). The story questions take the file's name.
namespace another_window {
inline constexpr const char* ListReadAgain =
    "The word list was changed by another Quazzle window: it has been read again";
inline constexpr const char* TypeGone =
    "The word type %s was erased by another Quazzle window: nothing has been saved";
inline constexpr const char* StoryChanged =
    "%s was changed by another Quazzle window since it was opened.\r\nReplace it?";
inline constexpr const char* StoryMade = "Another Quazzle window has saved a story as %s.\r\nReplace it?";
// The text with the name in place of its %s.
std::string Named(const char* text, std::string_view name);
} // namespace another_window
