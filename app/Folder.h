#pragma once
// The folder the program works in. Its files are read and written relative to the current
// folder, so choosing the folder means entering it before the windows are made.

#include <QString>
#include <QStringList>

// The user's own folder, under the home folder, used when started from the desktop menu.
QString UserFolderName();
// The home folder is HOME, or when HOME is unset or empty the user's entry in the password
// database; empty, with the reason, when that names none or only the root folder.
QString UserFolderPath(QString& error);

// Makes the folder and any missing parents; false, with the reason, when that cannot be done.
bool MakeFolder(const QString& path, QString& error);
// Makes it the current folder; false, with the reason, when it cannot be entered.
bool EnterFolder(const QString& path, QString& error);

// The installed sample stories and starter word list: share/quazzle beside the program's own
// bin folder, so an unpacked or moved install finds its own; else the source tree's samples,
// for a program run from its build folder. Empty when there is neither.
QString FindSamples(const QString& programDir);

// A folder is new when it holds neither the type file nor any story file.
bool CurrentFolderIsNew();

struct TSeedResult {
    QStringList Copied;
    QStringList Failed; // "name: reason"
};
// Copies every sample story, the type file and the word files from samples into the current
// folder, each only where no entry of that name is there yet: nothing is ever replaced.
TSeedResult SeedCurrentFolder(const QString& samples);

// Whether a file of the samples folder is one the program uses.
bool IsSampleFileName(const QString& name);
