#include "runtime/FileCalls.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rtl {

namespace {

// The sweep of one folder (a native path; "." the current one, its names then as they are).
int SweepLeftoversIn(const std::string& folder, const std::function<bool(const std::string& name)>& ours) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    while (dirent* e = ::readdir(dir)) {
        std::string base = LeftoverOf(e->d_name);
        if (base.empty() || !ours(base)) continue;
        const std::string raw = folder == "." ? std::string(e->d_name) : JoinPath(folder, e->d_name);
        // Only a file no save holds any more: a save under way keeps its lock on it.
        int fd = OpenNonBlocking(raw, O_RDONLY | O_NOFOLLOW);
        if (fd < 0) continue;
        struct stat held;
        struct stat named;
        if (LockLeftover(fd, raw) && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
            ::lstat(raw.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino &&
            Fault(TFileCall::Erase, raw) == 0 && ::unlink(raw.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    if (removed > 0) SyncNamedFolder(folder);
    return removed;
}

} // namespace

int SweepLeftovers(const std::function<bool(const std::string& name)>& ours) {
    return SweepLeftoversIn(".", ours);
}

int SweepLeftoversOf(const std::string& name) {
    const std::string native = NativeName(name);
    const std::string base = BaseOf(native);
    return SweepLeftoversIn(FolderOf(native), [&](const std::string& of) { return of == base; });
}

} // namespace rtl
