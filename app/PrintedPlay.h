#pragma once
// --play and --random: a story filled by the windows' own play, with no one to see the windows,
// and the filled lines printed instead of shown.

#include "app/CommandLine.h"

#include <cstdio>

// Needs a QApplication (offscreen for the program). Works in the current folder and writes
// nothing there. The filled lines go to out in UTF-8, one a line; every box the windows would
// have shown goes to err, word for word, and makes the status 1. With Ask, each star-word is
// asked for on err ("Ann, NOUN (3 of 19) — a person, place or thing: ") and answered by one line of in, in
// UTF-8, as if typed in the window's entry; an empty line, or the end of in, leaves the word to the draw.
int PrintPlay(const TCommandLine& line, std::FILE* in, std::FILE* out, std::FILE* err);
