#include "platform/RunTime.h"

#include "platform/CodePage.h"
#include "platform/Errors.h"

#include <QFile>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <pwd.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace rtl {

namespace {

// Read-only is decided by the mode bits alone, whoever runs the program.
bool GrantsWrite(mode_t mode) {
    return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

struct Search {
    DIR* dir = nullptr;
    std::string pattern;
    int attr = 0;
};

int NextMatch(TSearchRec& rec) {
    auto* s = static_cast<Search*>(rec.Handle);
    if (!s || !s->dir) return -1;
    while (dirent* e = ::readdir(s->dir)) {
        std::string raw = e->d_name;
        if (raw == "." || raw == "..") continue;
        // The program speaks Windows-1252; a name it cannot hold is left unseen rather than garbled.
        QString unicode = QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
        if (unicode.toUtf8().toStdString() != raw || !FitsCodePage(unicode)) continue;
        std::string name = QtToAnsi(unicode);
        if (::fnmatch(s->pattern.c_str(), name.c_str(), FNM_CASEFOLD) != 0) continue;
        struct stat st {};
        if (::lstat(raw.c_str(), &st) != 0) continue;
        int attr = faArchive;
        if (S_ISDIR(st.st_mode)) attr = faDirectory;
        if (!GrantsWrite(st.st_mode)) attr |= faReadOnly;
        if (!name.empty() && name[0] == '.') attr |= faHidden;
        if ((attr & ~s->attr & (faDirectory | faHidden | faSysFile | faVolumeID)) != 0) continue;
        rec.Name = name;
        rec.Attr = attr;
        return 0;
    }
    return -1;
}

TFileFaultSeam& FaultSeam() {
    static TFileFaultSeam seam;
    return seam;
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
int OpenRegular(const std::string& native, int access, struct stat* info = nullptr) {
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
bool WriteAll(int fd, std::string_view bytes, const std::string& native, std::string_view tail = {}) {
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

// The name a file or folder has beside `base` while it is being made: "." + base + the mark
// ".quazzle-temp-" and six letters or digits. The mark says the name is the program's own: only
// names of that shape are ever swept, never a user's ".ZOO.DAT.backup".
constexpr std::size_t kTagLength = 6;
constexpr std::string_view kTempMark = ".quazzle-temp-";
bool IsTagCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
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

// Where a file open without a name can be given one by an ordinary user.
bool CanLinkUnnamedFiles() {
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

// Every extended attribute of one open file given to another; false when one cannot be read or
// set (a file system without them counts as having none).
bool CopyExtendedAttributes(int from, int to) {
    ssize_t size = ::flistxattr(from, nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    std::string names(static_cast<std::size_t>(size), '\0');
    size = ::flistxattr(from, names.data(), names.size());
    if (size < 0) return false;
    names.resize(static_cast<std::size_t>(size));
    std::string value;
    for (std::size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
        const char* name = names.c_str() + at;
        ssize_t length = ::fgetxattr(from, name, nullptr, 0);
        if (length < 0) return false;
        value.resize(static_cast<std::size_t>(length));
        length = ::fgetxattr(from, name, value.data(), value.size());
        if (length < 0 || ::fsetxattr(to, name, value.data(), static_cast<std::size_t>(length), 0) != 0)
            return false;
    }
    return true;
}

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

// A new file written in the folder of `native` before it takes its place. Where the system
// allows, it has no name until it is complete, so a save killed on the way leaves nothing
// behind. Any name it has on the way is the leftover pattern, and the file stays locked while
// this process holds it, so the sweep at the next start can tell a save under way from the
// remains of one that was killed.
class TNewFile {
public:
    explicit TNewFile(std::string native) : m_native(std::move(native)) {}
    ~TNewFile() { Discard(); }
    TNewFile(const TNewFile&) = delete;
    TNewFile& operator=(const TNewFile&) = delete;

    bool Open() {
        if (int fault = Fault(TFileCall::CreateBeside, m_native)) return Failed(fault);
        std::string folder = FolderOf(m_native);
        if (CanLinkUnnamedFiles()) {
            m_fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
            if (m_fd >= 0) return Lock();
            // A file system without unnamed files takes a named one instead.
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return Failed(errno);
        }
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = TempName();
            m_fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (m_fd >= 0) {
                m_name = name;
                return Lock();
            }
            if (errno != EEXIST) return Failed(errno);
        }
        return Failed(EEXIST);
    }
    int Error() const { return m_error; }

    // The old file's owner, group, mode and extended attributes (a POSIX ACL among them); false
    // where this process cannot give them all.
    bool TakeAttributesOf(int oldFd, const struct stat& old) {
        if (Fault(TFileCall::Attributes, m_native) != 0) return false;
        struct stat now {};
        if (::fstat(m_fd, &now) != 0) return false;
        if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
            if (::fchown(m_fd, old.st_uid, old.st_gid) != 0 || ::fstat(m_fd, &now) != 0) return false;
            if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) return false;
        }
        SetMode(old.st_mode & 07777);
        return CopyExtendedAttributes(oldFd, m_fd);
    }
    void SetMode(mode_t mode) { ::fchmod(m_fd, mode); }

    bool WriteAndSync(std::string_view bytes) {
        if (!WriteAll(m_fd, bytes, m_native)) return Failed(errno);
        if (int fault = Fault(TFileCall::Sync, m_native)) return Failed(fault);
        if (::fsync(m_fd) != 0) return Failed(errno);
        return true;
    }

    // Moves the complete file over the name, replacing what is there. An unnamed file is named
    // first: only rename replaces a name, and it moves only a file that has one (linkat, which
    // gives an unnamed file its name, never replaces one).
    bool MoveOver() {
        if (m_name.empty() && !Name()) return false;
        if (Fault(TFileCall::Rename, m_native) != 0 || ::rename(m_name.c_str(), m_native.c_str()) != 0)
            return false;
        m_name.clear();
        return true;
    }

    // Links the complete file in under a name that must be free: 0, EEXIST, or another errno.
    int LinkAs(const std::string& native) {
        if (int fault = Fault(TFileCall::Rename, m_native)) return fault;
        int result =
            m_name.empty() ? LinkUnnamed(native) : (::link(m_name.c_str(), native.c_str()) == 0 ? 0 : errno);
        if (result == 0 && !m_name.empty()) {
            ::unlink(m_name.c_str());
            m_name.clear();
        }
        return result;
    }

    void Discard() {
        if (!m_name.empty()) ::unlink(m_name.c_str());
        m_name.clear();
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }

private:
    bool Failed(int error) {
        m_error = error;
        return false;
    }
    bool Lock() {
        // Unnamed, nobody else can reach it yet; named, only the sweep would look.
        int error = 0;
        return LockMade(m_fd, m_native, error) || Failed(error);
    }
    std::string TempName() const {
        std::size_t slash = m_native.rfind('/');
        std::string folder = slash == std::string::npos ? std::string() : m_native.substr(0, slash + 1);
        std::string base = slash == std::string::npos ? m_native : m_native.substr(slash + 1);
        return folder + TempNameOf(base, NewTag());
    }
    int LinkUnnamed(const std::string& native) {
        std::string self = "/proc/self/fd/" + std::to_string(m_fd);
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, native.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    }
    // An unnamed file takes a leftover name for the moment of the move.
    bool Name() {
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = TempName();
            int result = LinkUnnamed(name);
            if (result == 0) {
                m_name = name;
                return true;
            }
            if (result != EEXIST) return Failed(result);
        }
        return Failed(EEXIST);
    }

    std::string m_native;
    std::string m_name; // empty while the file has no name
    int m_fd = -1;
    int m_error = 0;
};

// Room on the disk for a file of `newSize` bytes, taken before a byte of the old text is
// overwritten; where it cannot be had, the file is cut back to its old length and keeps its text.
bool ReserveRoom(int fd, off_t oldSize, off_t newSize, const std::string& native) {
    if (newSize <= oldSize) return true;
    // Where the file system keeps no such reservations the library writes the new room out itself.
    int error = Fault(TFileCall::Reserve, native);
    if (error == 0) error = ::posix_fallocate(fd, oldSize, newSize - oldSize);
    if (error == 0) return true;
    // A cut back that fails leaves zeros past the old text, and a text ends at its first NUL.
    [[maybe_unused]] const int cutBack = ::ftruncate(fd, oldSize);
    return false;
}

// Rewrites the file open as `fd` (`oldSize` bytes long) with the bytes. The room for them is
// reserved first, so a full disk fails the save with the old text whole. The new bytes then go
// over the old ones with a NUL after them where the old text was longer, in one write, and the
// file is cut to their length: a kill before the write leaves the old text, one after it the new
// text and a NUL, and a text ends at its first NUL. Only a kill inside that one write mixes them
// (the kernel stops it at a page's edge: new pages, then the old text's).
void RewriteInPlace(int fd, off_t oldSize, std::string_view bytes, const std::string& native) {
    const off_t newSize = static_cast<off_t>(bytes.size());
    const std::string_view end = newSize < oldSize ? std::string_view("", 1) : std::string_view();
    bool written = ReserveRoom(fd, oldSize, newSize, native) && ::lseek(fd, 0, SEEK_SET) == 0 &&
                   WriteAll(fd, bytes, native, end);
    bool cut = written && Fault(TFileCall::Cut, native) == 0 && ::ftruncate(fd, newSize) == 0;
    bool synced = cut && Fault(TFileCall::Sync, native) == 0 && ::fsync(fd) == 0;
    if (!synced) RaiseError("Stream write error");
}

// The last part of a path.
std::string BaseOf(const std::string& native) {
    std::size_t slash = native.rfind('/');
    return slash == std::string::npos ? native : native.substr(slash + 1);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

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

std::mt19937_64& Generator() {
    static std::mt19937_64 generator(5489u);
    return generator;
}
std::uint64_t g_draws = 0;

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

} // namespace

std::string NativeName(const std::string& name) {
    std::string converted;
    return NativeNameIn(name, converted);
}

int OpenReadWrite(const std::string& name, long long* size) {
    // The mode bits decide, whoever runs the program; they come with the open, not a look first.
    struct stat st;
    std::string converted;
    int fd = OpenRegular(NativeNameIn(name, converted), O_RDWR, &st);
    if (fd < 0) return fd;
    if (!GrantsWrite(st.st_mode)) {
        ::close(fd);
        return -EACCES;
    }
    if (size) *size = st.st_size;
    return fd;
}

int CloseFile(int handle) {
    return ::close(handle) == 0 ? 0 : -errno;
}

TErased EraseFile(const std::string& name) {
    std::string native = NativeName(name);
    if (int fault = Fault(TFileCall::Erase, native)) {
        errno = fault;
        return TErased::No;
    }
    if (::unlink(native.c_str()) != 0) return TErased::No;
    return SyncFolderOf(native) ? TErased::Yes : TErased::NotSynced;
}

bool Exists(const std::string& name) {
    struct stat st {};
    return ::lstat(NativeName(name).c_str(), &st) == 0;
}

bool MayWrite(const std::string& name) {
    int handle = OpenReadWrite(name);
    return handle >= 0 && CloseFile(handle) == 0;
}

TEntryKind KindOf(const std::string& name) {
    const std::string native = NativeName(name);
    struct stat st {};
    if (::stat(native.c_str(), &st) != 0)
        return ::lstat(native.c_str(), &st) == 0 ? TEntryKind::Other : TEntryKind::None;
    if (S_ISREG(st.st_mode)) return TEntryKind::RegularFile;
    return S_ISDIR(st.st_mode) ? TEntryKind::Folder : TEntryKind::Other;
}

bool IdentityOf(const std::string& name, TFileIdentity& identity) {
    struct stat st {};
    if (::stat(NativeName(name).c_str(), &st) != 0) return false;
    identity = {st.st_dev, st.st_ino};
    return true;
}

int FindFirst(const std::string& pattern, int attr, TSearchRec& rec) {
    FindClose(rec);
    DIR* dir = ::opendir(".");
    if (!dir) return -1;
    rec.Handle = new Search{dir, pattern, attr};
    int result = NextMatch(rec);
    if (result != 0) FindClose(rec);
    return result;
}

int FindNext(TSearchRec& rec) {
    return NextMatch(rec);
}

void FindClose(TSearchRec& rec) {
    if (auto* s = static_cast<Search*>(rec.Handle)) {
        if (s->dir) ::closedir(s->dir);
        delete s;
    }
    rec.Handle = nullptr;
}

TFileReader::TFileReader(const std::string& name) : m_name(name) {
    struct stat st {};
    m_handle = OpenRegular(NativeNameIn(m_name, m_native), O_RDONLY, &st);
    if (m_handle < 0) RaiseError("Cannot open file %s", name);
    m_size = st.st_size;
}

TFileReader::TFileReader(const std::string& name, long long probedSize)
    : m_name(name), m_size(std::max(probedSize, 0LL)) {
    m_handle = OpenNonBlocking(NativeNameIn(m_name, m_native), O_RDONLY);
    if (m_handle < 0) RaiseError("Cannot open file %s", name);
}

TFileReader::~TFileReader() {
    if (m_handle >= 0) ::close(m_handle);
}

std::size_t TFileReader::Read(char* buffer, std::size_t size) {
    for (;;) {
        if (Fault(TFileCall::Read, Native()) != 0) RaiseError("Cannot open file %s", m_name);
        ssize_t n = ::read(m_handle, buffer, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) RaiseError("Cannot open file %s", m_name);
    }
}

void ReplaceWholeFile(const std::string& name, std::string_view bytes) {
    std::string target = Target(NativeName(name));
    struct stat old {};
    bool exists = ::stat(target.c_str(), &old) == 0;
    int inPlace = -1; // the old file, open for reading and writing, while it may be rewritten in place
    if (exists) {
        // Never replace what is not a plain file, nor one this user could not have opened for
        // reading and writing: its list would have shown empty, and the save would put that in
        // place of its words. The kernel judges, for whoever runs the program.
        inPlace = GrantsWrite(old.st_mode) ? OpenRegular(target, O_RDWR, &old) : -EACCES;
        if (inPlace < 0) RaiseError("Cannot create file %s", name);
    }
    TOpenHandle oldFile(inPlace);

    TNewFile beside(target);
    if (!beside.Open()) {
        // A folder that refuses new files may still hold a file this user may write.
        if (exists && (beside.Error() == EACCES || beside.Error() == EPERM)) {
            RewriteInPlace(oldFile.Get(), old.st_size, bytes, target);
            return;
        }
        RaiseError("Cannot create file %s", name);
    }
    if (exists && !beside.TakeAttributesOf(oldFile.Get(), old)) {
        // A new file would belong to someone else than the old one (a file shared through its
        // group), or lose an attribute of it: the old one is rewritten, so it keeps them all.
        beside.Discard();
        RewriteInPlace(oldFile.Get(), old.st_size, bytes, target);
        return;
    }
    if (!exists) beside.SetMode(NewFileMode());
    oldFile.Close();

    // The old file is replaced only by a copy that reached the disk whole, and the replacing
    // itself reaches the disk before the save counts as done.
    if (!beside.WriteAndSync(bytes) || !beside.MoveOver() || !SyncFolderOf(target))
        RaiseError("Stream write error");
}

int CreateWholeFile(const std::string& name, std::string_view bytes) {
    std::string native = NativeName(name);
    TNewFile file(native);
    if (!file.Open()) return file.Error();
    file.SetMode(NewFileMode());
    if (!file.WriteAndSync(bytes)) return file.Error() ? file.Error() : EIO;
    if (int error = file.LinkAs(native)) return error;
    return SyncFolderOf(native) ? 0 : EIO;
}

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

std::string IntToStr(long long value) {
    return std::to_string(value);
}

void Randomize() {
    auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    Generator().seed(static_cast<std::uint64_t>(now));
}

void RandSeed(std::uint64_t seed) {
    Generator().seed(seed);
}

int Random(int count) {
    ++g_draws;
    if (count <= 1) return 0;
    std::uniform_int_distribution<int> pick(0, count - 1);
    return pick(Generator());
}

std::uint64_t RandomDraws() {
    return g_draws;
}

} // namespace rtl
