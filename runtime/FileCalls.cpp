#include "runtime/FileCalls.h"

#include "runtime/CodePage.h"

#include <QFile>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/uio.h>
#include <unistd.h>

namespace rtl {

namespace {

bool IsTagCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

TFileFaultSeam& FaultSeam() {
    static TFileFaultSeam seam;
    return seam;
}

} // namespace

// Read-only is decided by the mode bits alone, whoever runs the program.
bool GrantsWrite(mode_t mode) {
    return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

// 0, or the errno a test put in place of this call.
int Fault(TFileCall call, const std::string& native) {
    const TFileFaultSeam& seam = FaultSeam();
    return seam ? seam(call, native) : 0;
}

// Opens a name, links followed, without blocking: a pipe with no writer cannot hold the
// program. A regular file reads and writes the same either way, so the flag stays.
int OpenNonBlocking(const std::string& native, int access) {
    if (int fault = Fault(TFileCall::Open, native)) return -fault;
    int fd = ::open(native.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    return fd < 0 ? -errno : fd;
}

// The same, and anything but a regular file is refused. `info` gets the file's status.
int OpenRegular(const std::string& native, int access, struct stat* info) {
    int fd = OpenNonBlocking(native, access);
    if (fd < 0) return fd;
    // The status goes straight where it is wanted: the call fills it, nothing needs clearing first.
    struct stat own;
    struct stat* st = info ? info : &own;
    if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
        ::close(fd);
        return -EINVAL;
    }
    return fd;
}

// The file a name stands for: a link is replaced at its target, as an editor would.
std::string Target(const std::string& native) {
    struct stat st {};
    if (::lstat(native.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return native;
    char* resolved = ::realpath(native.c_str(), nullptr);
    if (!resolved) return native;
    std::string target = resolved;
    std::free(resolved);
    return target;
}

// Writes the bytes and then `tail` (up to one byte) at the file's position, the two in one call
// where the system takes them whole: a text and the NUL that ends it never land apart unless one
// call is cut short in the middle.
bool WriteAll(int fd, std::string_view bytes, const std::string& native, std::string_view tail) {
    while (!bytes.empty() || !tail.empty()) {
        if (int fault = Fault(TFileCall::Write, native)) {
            errno = fault;
            return false;
        }
        iovec pieces[2] = {{const_cast<char*>(bytes.data()), bytes.size()},
                           {const_cast<char*>(tail.data()), tail.size()}};
        const int first = bytes.empty() ? 1 : 0;
        ssize_t n = ::writev(fd, pieces + first, 2 - first);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;
        if (n <= 0) return false;
        auto done = static_cast<std::size_t>(n);
        const std::size_t fromBytes = std::min(done, bytes.size());
        bytes.remove_prefix(fromBytes);
        tail.remove_prefix(done - fromBytes);
    }
    return true;
}

mode_t NewFileMode() {
    return CreationMode(0666);
}

// The folder of a path, as a name that opens it.
std::string FolderOf(const std::string& native) {
    std::size_t slash = native.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : native.substr(0, slash);
}

// The last part of a path.
std::string BaseOf(const std::string& native) {
    std::size_t slash = native.rfind('/');
    return slash == std::string::npos ? native : native.substr(slash + 1);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// The names in a folder (a file moved in, linked in or erased) reach the disk only when the
// folder itself is synced. A file system that keeps no folder to sync says so with EINVAL.
bool SyncFolderOf(const std::string& native) {
    if (Fault(TFileCall::SyncFolder, native) != 0) return false;
    return SyncFolder(FolderOf(native));
}

// The same for a folder named as itself.
bool SyncNamedFolder(const std::string& folder) {
    return Fault(TFileCall::SyncFolder, folder) == 0 && SyncFolder(folder);
}

// A lock on a file or folder this process is making, so the sweep at another start leaves it. A
// file system that has no locks still takes the file: the sweep, which cannot lock either, then
// removes nothing there.
bool LockMade(int fd, const std::string& native, int& error) {
    error = Fault(TFileCall::Lock, native);
    if (error == 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) error = errno;
    if (error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS) error = 0;
    return error == 0;
}

// A lock on what a killed save or start may have left, taken only where nothing holds it.
bool LockLeftover(int fd, const std::string& native) {
    return Fault(TFileCall::Lock, native) == 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

// The base of such a name, or empty.
std::string LeftoverOf(const std::string& raw) {
    const std::size_t tail = kTempMark.size() + kTagLength;
    if (raw.size() < tail + 2 || raw[0] != '.') return {};
    const std::size_t mark = raw.size() - tail;
    if (std::string_view(raw).substr(mark, kTempMark.size()) != kTempMark) return {};
    for (std::size_t i = mark + kTempMark.size(); i < raw.size(); ++i)
        if (!IsTagCharacter(raw[i])) return {};
    return raw.substr(1, mark - 1);
}

// The name for `base` with the tag left as "XXXXXX", as mkdtemp takes it.
std::string TempNameOf(const std::string& base, const std::string& tag) {
    return "." + base + std::string(kTempMark) + tag;
}

std::string NewTag() {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937_64 tags(
        std::random_device{}() ^ static_cast<std::uint64_t>(::getpid()) << 32 ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::string tag(kTagLength, 'A');
    for (char& c : tag) c = kLetters[tags() % (sizeof kLetters - 1)];
    return tag;
}

// Plain ASCII is the same bytes in every encoding the file system may use.
bool IsAscii(const std::string& name) {
    for (char c : name)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// The name as the file system takes it: `name` itself when it is plain ASCII (no copy: every
// star-word of a play opens its word file twice), else `converted`, made so.
const std::string& NativeNameIn(const std::string& name, std::string& converted) {
    if (IsAscii(name)) return name;
    converted = QFile::encodeName(AnsiToQt(name)).toStdString();
    return converted;
}

void SetFileFaultSeam(TFileFaultSeam seam) {
    FaultSeam() = std::move(seam);
}

mode_t CreationMode(mode_t mode) {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mode & ~mask;
}

bool SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return synced;
}

} // namespace rtl
