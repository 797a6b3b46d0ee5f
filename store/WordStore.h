#pragma once
// The word store: the type list in the word type box, the words of one type in the word list,
// and on disk the type file and one word file per type position.
//
// Another Quazzle window on the same folder may write the same files. So a change looks first,
// under the save lock, whether the type file and the word file still hold what this window read
// (or last wrote) there. Where another window changed one, this window's list is read again from
// it and the change made to the list as it is now: a word added unless it is there already, a
// word deleted by its text if it is still there, a type appended after the types on disk (full
// at twenty of them), each with a box saying the list was read again. A word of a type that has
// gone from the type file is not saved, and the box says so.

#include "controls/Lists.h"
#include "runtime/ShortString.h"
#include "store/LineFile.h"

#include <string>
#include <string_view>

constexpr int MaxTypes = 20;
inline constexpr const char* TypeFileName = "wordtype.w";
inline constexpr std::string_view WordFilePrefix = "wordlist.";

enum class TAddTypeResult { Full, Ignored, Added };
enum class TAddWordResult { Ignored, Added };

// WordFilePrefix followed by the position in decimal.
std::string WordFileName(int position);
// Empties the box (text and items) and loads the type file when it is present. Selects nothing.
void LoadTypes(TComboBox& types);
// Loads the word file of a position into the list when present, else empties the list.
// True when the file was present. A file present but unreadable raises "Cannot open file %s",
// leaving the list as `unread` says.
bool LoadWords(TListBox& words, int position, TUnreadFile unread = TUnreadFile::KeepsItems);
// The first type equal to the name without regard to the case of A-Z; -1 for none.
int FindType(const TComboBox& types, std::string_view name);
// Adds the typed type: refused with "Twenty types: full" when the list is full (before any other
// test), ignored when empty or already there; otherwise appended, saved, selected and its words loaded.
// After a load of the type file failed or stopped part-way, "Cannot create file wordtype.w"
// refuses it until a load has gone through: the list would be written over the whole file.
TAddTypeResult AddType(TComboBox& types, TListBox& words, std::string_view text);
// Adds a word to the selected type and rewrites its word file; empties the entry on success.
TAddWordResult AddWord(TComboBox& types, TListBox& words, TEdit& entry);
// Removes the selected word of the selected type and rewrites its word file.
void DeleteWord(TComboBox& types, TListBox& words);
// Empties the type list and the type file, and erases the word files of the erased positions.
// Meant as a wipe: it writes without looking what another window left there.
void EraseTypes(TComboBox& types, TListBox& words);
