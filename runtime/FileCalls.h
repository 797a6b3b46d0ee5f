#pragma once
// Inside the run-time library: the calls every file operation is made of, each through the file
// fault seam, and the names a file or folder has while it is being made. Not for use outside it.

#include "runtime/RunTime.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace rtl {

// Read-only is decided by the mode bits alone, whoever runs the program.
bool GrantsWrite(mode_t mode);

// 0, or the errno a test put in place of this call.
int Fault(TFileCall call, const std::string& native);

// Opens a name, links followed, without blocking: a pipe with no writer cannot hold the
// program. A regular file reads and writes the same either way, so the flag stays.
int OpenNonBlocking(const std::string& native, int access);

// The same, and anything but a regular file is refused. `info` gets the file's status.
int OpenRegular(const std::string& native, int access, struct stat* info = nullptr);

// The file a name stands for: a link is replaced at its target, as an editor would.
std::string Target(const std::string& native);

// Writes the bytes and then `tail` (up to one byte) at the file's position, the two in one call
// where the system takes them whole: a text and the NUL that ends it never land apart unless one
// call is cut short in the middle.
bool WriteAll(int fd, std::string_view bytes, const std::string& native, std::string_view tail = {});

// The mode a new file takes: read and write for all, less the umask.
mode_t NewFileMode();

// The folder of a path, as a name that opens it.
std::string FolderOf(const std::string& native);

// The last part of a path.
std::string BaseOf(const std::string& native);

// A name in a folder, the root folder's without a doubled slash.
std::string JoinPath(const std::string& folder, const std::string& name);

// The names in a folder (a file moved in, linked in or erased) reach the disk only when the
// folder itself is synced. A file system that keeps no folder to sync says so with EINVAL.
bool SyncFolderOf(const std::string& native);

// The same for a folder named as itself.
bool SyncNamedFolder(const std::string& folder);

// A lock on a file or folder this process is making, so the sweep at another start leaves it. A
// file system that has no locks still takes the file: the sweep, which cannot lock either, then
// removes nothing there.
bool LockMade(int fd, const std::string& native, int& error);

// A lock on what a killed save or start may have left, taken only where nothing holds it.
bool LockLeftover(int fd, const std::string& native);

// The name a file or folder has beside `base` while it is being made: "." + base + the mark
// ".quazzle-temp-" and six letters or digits. The mark says the name is the program's own: only
// names of that shape are ever swept, never a user's ".ZOO.DAT.backup".
constexpr std::size_t kTagLength = 6;
constexpr std::string_view kTempMark = ".quazzle-temp-";

// The base of such a name, or empty.
std::string LeftoverOf(const std::string& raw);

// The name for `base` with the tag left as "XXXXXX", as mkdtemp takes it.
std::string TempNameOf(const std::string& base, const std::string& tag);

// Six letters or digits, drawn anew each time.
std::string NewTag();

// Plain ASCII is the same bytes in every encoding the file system may use.
bool IsAscii(const std::string& name);

// The name as the file system takes it: `name` itself when it is plain ASCII (no copy: every
// star-word of a play opens its word file twice), else `converted`, made so.
const std::string& NativeNameIn(const std::string& name, std::string& converted);

// A handle closed when it goes out of scope.
class TOpenHandle {
public:
    explicit TOpenHandle(int fd) : m_fd(fd) {}
    ~TOpenHandle() { Close(); }
    TOpenHandle(const TOpenHandle&) = delete;
    TOpenHandle& operator=(const TOpenHandle&) = delete;
    int Get() const { return m_fd; }
    void Close() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

// Rewrites the file open as `fd` (`oldSize` bytes long) with the bytes. The room for them is
// reserved first, so a full disk fails the save with the old text whole. The new bytes then go
// over the old ones with a NUL after them where the old text was longer, in one write, and the
// file is cut to their length: a kill before the write leaves the old text, one after it the new
// text and a NUL, and a text ends at its first NUL. Only a kill inside that one write mixes them
// (the kernel stops it at a page's edge: new pages, then the old text's).
void RewriteInPlace(int fd, off_t oldSize, std::string_view bytes, const std::string& native);

} // namespace rtl
