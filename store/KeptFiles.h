#pragma once
// The files Quazzle keeps in its working folder: the stories, the type file and the word files.
// Nothing else the program writes (a story saved as a PDF file) may go over one of them.

#include <string>

// Whether a file of the working folder by this name is one of the program's own: a story (a name
// that ends in .DAT), the type file, or a word file ("wordlist." and a number); the case of A-Z
// ignored.
bool IsKeptName(const std::string& name);

// Why a finished story may not be written under that path: it names one of the kept files, or is
// another name of one (a hard link, in the folder or anywhere on its disk). "" when it may.
std::string RefusedStoryFileName(const std::string& path);
