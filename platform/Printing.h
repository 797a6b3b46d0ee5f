#pragma once
// A finished story on paper or in a PDF file. The memo's own part (its document under a heading,
// its context menu's commands) is declared with TMemo; what the commands need besides is here.

#include <string>

// The user's documents folder, without a slash at its end, in the program's code page.
std::string DocumentsFolder();
// The file's name when the file lies in the working folder (its folder's links followed),
// else "". Names are in the program's code page.
std::string NameInWorkingFolder(const std::string& path);
// Writes a whole file through the one file path: a new one made whole, or one that is there
// replaced whole. "Cannot create file %s" or "Stream write error" when that fails.
void WriteWholeFile(const std::string& name, std::string_view bytes);
