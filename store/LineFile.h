#pragma once
// Line files: each item followed by CR LF; read back split at CR LF, LF or a lone CR, up to the
// first NUL or Ctrl-Z (platform/LineCount holds those rules).

#include "platform/ItemModel.h"
#include "platform/Strings.h"

#include <optional>
#include <string>

// Writes every item, each followed by CR LF. The file is replaced whole or not at all:
// "Cannot create file %s" when it cannot be made, "Stream write error" when a write fails.
void SaveLineFile(const TStrings& items, const std::string& fileName);

// What a probe saw of a file it found present.
struct TProbe {
    long long Size = 0;
};
// Present when the file opens for reading and writing (without being created or emptied) and
// closes again. Missing files, directories and read-only files are absent. Never fails.
std::optional<TProbe> ProbeFile(const std::string& fileName);

// What a load that cannot read its file leaves in the list.
enum class TUnreadFile { KeepsItems, EmptiesList };
// Replaces the items with the lines of a file the probe found present: the probe has looked at
// the file already, so the load opens and reads it and no more. "Cannot open file %s" when it
// cannot; "Unable to insert a line" when the list is full, holding the first lines.
void LoadLineFile(TItemModel& items, const std::string& fileName, const TProbe& probe,
                  TUnreadFile unread = TUnreadFile::KeepsItems);
