#pragma once
// Line files: each item followed by CR LF; read back split at CR LF, LF or a lone CR.

#include "platform/Strings.h"

#include <string>

// Writes every item, each followed by CR LF. The file is replaced whole or not at all:
// "Cannot create file %s" when it cannot be made, "Stream write error" when a write fails.
void SaveLineFile(const TStrings& items, const std::string& fileName);
// Replaces the items with the lines of the file. "Cannot open file %s" leaves them as they were.
void LoadLineFile(TStrings& items, const std::string& fileName);
// Present when the file opens for reading and writing (without being created or emptied) and
// closes again. Missing files, directories and read-only files are absent. Never fails.
bool ProbeFile(const std::string& fileName);
// What a probe saw of a file it found present.
struct TProbe {
    long long Size = 0;
};
bool ProbeFile(const std::string& fileName, TProbe& probe);
// What a load that cannot read its file leaves in the list.
enum class TUnreadFile { KeepsItems, EmptiesList };
// The load that follows a probe which found the file present: the probe has looked at the file
// already, so the load opens and reads it and no more.
void LoadLineFile(TStrings& items, const std::string& fileName, const TProbe& probe,
                  TUnreadFile unread = TUnreadFile::KeepsItems);
// The items a file's bytes give: the text ends at the first NUL or Ctrl-Z; each line keeps its
// first 255 characters; a break at the very end adds no item.
std::vector<std::string> SplitLines(std::string_view bytes);
