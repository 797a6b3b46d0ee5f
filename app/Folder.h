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
// A folder this call makes itself (`made`) is marked as waiting for its samples from the moment
// it is there, until SeedCurrentFolder has put every one in.
bool MakeFolder(const QString& path, QString& error, bool* made = nullptr);
// Makes it the current folder; false, with the reason, when it cannot be entered.
bool EnterFolder(const QString& path, QString& error);

// The installed sample stories and starter word list: share/quazzle beside the program's own
// bin folder, so an unpacked or moved install finds its own; else the source tree's samples,
// for a program run from its build folder. Empty when there is neither.
QString FindSamples(const QString& programDir);

// Whether the current folder is one the program made and has not finished seeding.
bool SeedingPending();
// Marks the current folder as waiting for its samples, so a seeding cut short is finished later.
bool MarkSeedingPending(QString& error);
// Whether the current folder holds none of the program's files: no type file, no word file, no
// story file. Only such a folder can be given the samples on request.
bool HoldsNoProgramFile();

struct TSeedResult {
    QStringList Copied;
    QStringList Failed; // "name: reason"
};
// Copies every sample story into the current folder, and the word files and then the type file
// where it has no type file yet, each whole or not at all and only where no entry of that name
// is there: nothing is ever replaced. When all went in, the folder's mark goes.
TSeedResult SeedCurrentFolder(const QString& samples);

// Whether a file of the samples folder is one the program uses.
bool IsSampleFileName(const QString& name);
// Whether a name is one of the program's files: the type file, a word file, a story file.
bool IsProgramFileName(const QString& name);

// Exit statuses of a folder that could not be made ready.
inline constexpr int kFolderUnusable = 2;
inline constexpr int kSeedingFailed = 1;

struct TFolderReady {
    int Status = 0; // 0, or the exit status
    QStringList Messages;
};
// Makes a folder ready for a window or for --init (`init`) and enters it: the folder given (empty
// for the current one) is made when missing, what killed saves left is swept away, and the
// samples are put in where the program made the folder itself (a seeding cut short is finished
// by the next start that names the folder) or, on --init, where it holds none of the program's
// files. A folder the user has is used as it is.
TFolderReady PrepareFolder(const QString& folder, bool init, const QString& samples);
