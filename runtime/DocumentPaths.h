#pragma once
// Where files outside the working folder go, and whether a path leads into it. Names are in the
// program's code page.

#include <string>

// The user's documents folder, without a slash at its end; the home folder where there is none.
std::string DocumentsFolder();
// The file's name when the file lies in the working folder (its folder's links followed, and a
// link to the file judged by the file it leads to), else "".
std::string NameInWorkingFolder(const std::string& path);
