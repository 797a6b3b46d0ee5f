#pragma once
// The story store: one file NAME.DAT per story in the working directory, and the story list
// (a sorted list box) that indexes them for the run.

#include "controls/Lists.h"
#include "controls/Memo.h"
#include "runtime/ShortString.h"

#include <string>

constexpr int MaxStories = 100;

// Empties the list and gathers the stories of the working directory, at most MaxStories.
void ListStories(TListBox& stories);
// A valid upper-case name, or false (with the message shown, none for an empty text).
bool CheckStoryName(std::string_view typed, const TListBox& stories, ShortString& name);
// Another Quazzle window on the same folder may save the same story. A save looks first, under
// the save lock, whether the file holds what this editor read from it (for a new name: nothing);
// when another window wrote it since, the user is asked whether to replace it.

// Lists the name, then writes the text of the memo to its new file. False when a file another
// window saved under the name meanwhile was kept, as the user chose.
bool AddStory(TListBox& stories, const TMemo& text, const ShortString& name);
// Writes the text of the memo over the story's file. False when the user kept the file another
// window wrote since this memo read it.
bool SaveStory(const TMemo& text, const ShortString& name);
// Reads the story's file into the memo, which keeps in mind what the file held.
void LoadStory(TMemo& text, const ShortString& name);
// Removes the story at a position of the list and erases its file; samples are refused. A file
// this process may not change (as a save judges it) stays listed: "Cannot delete file %s". An
// erase whose folder could not be synced takes the name out and says "Stream write error".
void DeleteStory(TListBox& stories, int position);
bool IsSampleStory(std::string_view name);
// The file that holds a story: an existing file whose name matches without regard to case,
// else NAME.DAT as new files are written.
std::string StoryFileName(std::string_view name);
