#include "runtime/FileCalls.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace rtl {

namespace {

// The entries of a folder but "." and ".."; false when it cannot be read.
bool EntriesOf(const std::string& folder, std::vector<std::string>& names) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return false;
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return true;
}

// Whether a folder holds nothing but the mark, if that.
bool HoldsAtMost(const std::string& folder, const std::string& mark) {
    std::vector<std::string> names;
    return EntriesOf(folder, names) &&
           std::all_of(names.begin(), names.end(), [&](const std::string& name) { return name == mark; });
}

// A folder open as a handle; `why` gets the errno when it cannot be.
int OpenFolder(const std::string& native, int& why, int flags = 0) {
    why = Fault(TFileCall::Open, native);
    if (why != 0) return -1;
    int fd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags);
    if (fd < 0) why = errno;
    return fd;
}

// The mark file, empty, made where nothing of its name is. 0, or the errno.
int MakeMark(const std::string& native) {
    if (int fault = Fault(TFileCall::CreateBeside, native)) return fault;
    int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, NewFileMode());
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

// A made folder's mode: the one a new folder takes.
int GiveFolderMode(const std::string& native) {
    if (int fault = Fault(TFileCall::Attributes, native)) return fault;
    return ::chmod(native.c_str(), CreationMode(0777)) == 0 ? 0 : errno;
}

// Syncs an open folder, so the names in it reach the disk; one that keeps none counts as synced.
int SyncOpenFolder(int fd, const std::string& native) {
    if (int fault = Fault(TFileCall::Sync, native)) return fault;
    return ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
}

// A folder made in place has this mode until its mark is in: private and sticky, which no one
// gives a folder of their own, so a start killed before the mark went in is known by it.
constexpr mode_t kUnfinishedMode = S_ISVTX | S_IRWXU;

// Gives a folder made in place its mark, then its mode, and syncs it.
int FinishInPlace(const std::string& path, const std::string& mark) {
    int why = MakeMark(JoinPath(path, mark));
    if (why == EEXIST) why = 0; // another start got there first
    if (why == 0) why = GiveFolderMode(path);
    if (why != 0) return why;
    TOpenHandle folder(OpenFolder(path, why));
    if (why == 0) why = SyncOpenFolder(folder.Get(), path);
    return why;
}

// Makes the folder under its own name, never over anything there: a folder made so is known as
// unfinished by its mode until it holds its mark.
int MakeMarkedInPlace(const std::string& path, const std::string& mark) {
    if (int fault = Fault(TFileCall::CreateBeside, path)) return fault;
    if (::mkdir(path.c_str(), kUnfinishedMode) != 0) return errno;
    int why = FinishInPlace(path, mark);
    if (why != 0) {
        ::unlink(JoinPath(path, mark).c_str());
        ::rmdir(path.c_str());
        return why;
    }
    return SyncNamedFolder(FolderOf(path)) ? 0 : EIO;
}

// Removes the hidden folders a killed making of `base` left in `parent`: holding the mark at most,
// and no start making one now (that start holds its lock).
void SweepUnmadeFolders(const std::string& parent, const std::string& base, const std::string& mark) {
    std::vector<std::string> names;
    if (!EntriesOf(parent, names)) return;
    bool removed = false;
    for (const std::string& name : names) {
        if (LeftoverOf(name) != base) continue;
        const std::string path = JoinPath(parent, name);
        struct stat named {};
        if (::lstat(path.c_str(), &named) != 0 || !S_ISDIR(named.st_mode) || !HoldsAtMost(path, mark))
            continue;
        int why = 0;
        TOpenHandle folder(OpenFolder(path, why, O_NOFOLLOW));
        if (why != 0) continue;
        // Still the folder of that name, once locked: a making that took its name since keeps it.
        struct stat held {};
        struct stat now {};
        if (!LockLeftover(folder.Get(), path) || ::fstat(folder.Get(), &held) != 0 ||
            ::lstat(path.c_str(), &now) != 0 || now.st_dev != held.st_dev || now.st_ino != held.st_ino ||
            Fault(TFileCall::Erase, path) != 0)
            continue;
        ::unlinkat(folder.Get(), mark.c_str(), 0);
        removed = ::rmdir(path.c_str()) == 0 || removed;
    }
    if (removed) SyncNamedFolder(parent);
}

} // namespace

int MakeFolder(const std::string& path) {
    if (int fault = Fault(TFileCall::CreateBeside, path)) return fault;
    return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno;
}

int EnterFolder(const std::string& path) {
    if (int fault = Fault(TFileCall::Open, path)) return fault;
    return ::chdir(path.c_str()) == 0 ? 0 : errno;
}

int MakeMarkedFolder(const std::string& path, const std::string& mark) {
    const std::string parent = FolderOf(path);
    const std::string base = BaseOf(path);
    SweepUnmadeFolders(parent, base, mark);
    if (int fault = Fault(TFileCall::CreateBeside, path)) return fault;
    std::string temp = JoinPath(parent, TempNameOf(base, "XXXXXX"));
    if (!::mkdtemp(temp.data())) return errno;
    int why = 0;
    TOpenHandle folder(OpenFolder(temp, why));
    if (why == 0) LockMade(folder.Get(), temp, why);
    if (why == 0) why = MakeMark(JoinPath(temp, mark));
    if (why == 0) why = GiveFolderMode(temp);
    if (why == 0) why = SyncOpenFolder(folder.Get(), temp);
    if (why == 0) {
        why = Fault(TFileCall::Rename, path);
        if (why == 0 && ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0)
            why = errno;
    }
    if (why != 0) {
        ::unlink(JoinPath(temp, mark).c_str());
        ::rmdir(temp.c_str());
    }
    folder.Close();
    // A file system that cannot rename without replacing (some FUSE ones) has it made in place.
    if (why == EINVAL) return MakeMarkedInPlace(path, mark);
    if (why == 0 && !SyncNamedFolder(parent)) why = EIO;
    return why;
}

bool FinishMarkedFolder(const std::string& path, const std::string& mark) {
    // A making that fell back to the folder's own name may have been killed with its first try
    // still beside it: nothing makes the folder again to sweep that.
    SweepUnmadeFolders(FolderOf(path), BaseOf(path), mark);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 07777) != kUnfinishedMode || !HoldsAtMost(path, mark))
        return false;
    return FinishInPlace(path, mark) == 0;
}

std::string UserHome() {
    const passwd* user = ::getpwuid(::getuid());
    return user && user->pw_dir ? user->pw_dir : "";
}

bool HoldsOwnMark(const std::string& mark) {
    struct stat file {};
    struct stat folder {};
    return ::lstat(mark.c_str(), &file) == 0 && S_ISREG(file.st_mode) && ::stat(".", &folder) == 0 &&
           folder.st_uid == ::geteuid();
}

} // namespace rtl
