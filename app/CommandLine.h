#pragma once
// The program's command line. Every option but --ask only chooses where the program works or runs
// a play without a window; --ask has every play ask the player for the words.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

enum class TRunMode {
    Window,  // the program's windows, in the chosen folder
    Play,    // --play NAME: that story filled, printed, no window
    Random,  // --random: a story picked at random, filled, printed, no window
    Prepare, // --init: the folder made ready as for the window, then the end
    Help,
    Version,
    Usage, // a command line the program cannot take; Error says why
};

struct TCommandLine {
    TRunMode Mode = TRunMode::Window;
    // The folder to work in; empty for the current folder (or the user's folder, below).
    QString Folder;
    bool UserFolder = false;
    QString Story;    // for Play, as given
    bool Ask = false; // with Window, Play and Random: the player gives the words
    QString Players;  // with Ask: the players' names, commas between, who take the questions in turn
    std::optional<std::uint64_t> Seed;
    bool Speak = false; // with Play and Random: the filled story read aloud after it is printed
    QString Pdf;        // with Play and Random: the PDF file written in place of the print, made absolute
    QString Error;
    QString HelpText;
};

// arguments[0] is the program itself, as in argv.
TCommandLine ParseCommandLine(const QStringList& arguments);

// A run that opens no window needs no display.
bool NeedsNoDisplay(TRunMode mode);

QString VersionText();
