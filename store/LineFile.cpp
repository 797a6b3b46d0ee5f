/*
 * Writes a list as a line file and reads it back in two steps: ProbeFile finds the file and its
 * size, and LoadLineFile takes that size to its reader.
 */
#include "store/LineFile.h"

#include "platform/Errors.h"
#include "platform/RunTime.h"

void SaveLineFile(const TStrings& items, const std::string& fileName) {
    rtl::ReplaceWholeFile(fileName, JoinWithBreaks(items.GetAll(), "\r\n", true));
}

std::optional<TProbe> ProbeFile(const std::string& fileName) {
    TProbe probe;
    int handle = rtl::OpenReadWrite(fileName, &probe.Size);
    if (handle < 0 || rtl::CloseFile(handle) != 0) return std::nullopt;
    return probe;
}

void LoadLineFile(TItemModel& items, const std::string& fileName, const TProbe& probe, TUnreadFile unread) {
    bool whole = true;
    try {
        rtl::TFileReader file(fileName, probe.Size);
        // A play's list is emptied when its load fails: its items need no keeping meanwhile.
        whole = items.LoadLines(file, unread == TUnreadFile::KeepsItems);
    } catch (const EPlatformError&) {
        if (unread == TUnreadFile::EmptiesList) items.Clear();
        throw;
    }
    // Raised outside the try, so a list that filled up keeps its first lines even under
    // EmptiesList.
    if (!whole) RaiseError("Unable to insert a line");
}
