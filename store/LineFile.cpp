#include "store/LineFile.h"

#include "runtime/Errors.h"
#include "runtime/RunTime.h"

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

std::optional<std::vector<std::string>> ReadLineFileItems(const std::string& fileName) {
    auto probe = ProbeFile(fileName);
    // Missing, it is an empty list. Absent to the probe but there (read-only, a folder), it is
    // what the list was read as when the list was read, which is not known here.
    if (!probe) return rtl::Exists(fileName) ? std::nullopt : std::optional(std::vector<std::string>{});
    TItemModel items(false);
    try {
        LoadLineFile(items, fileName, *probe);
    } catch (const EPlatformError&) {
        return std::nullopt;
    }
    return items.GetAll();
}

std::string another_window::Named(const char* text, std::string_view name) {
    std::string told = text;
    if (auto at = told.find("%s"); at != std::string::npos) told.replace(at, 2, name);
    return told;
}
