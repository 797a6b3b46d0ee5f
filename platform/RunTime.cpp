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
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rtl {

namespace {

// Freed memory is kept for the next use, set as the program loads, before anything is allocated:
// the free room at the top of the heap goes back to the system only past 4 MiB. Fixing that also
// fixes the size from which a block is mapped on its own, and unmapped when freed, at 128 KiB; a
// play's larger blocks of up to 256 KiB come from the heap too, so only a large word file's list
// is mapped.
const bool g_freedMemoryKept = [] {
#ifdef __GLIBC__
    ::mallopt(M_TRIM_THRESHOLD, 4 << 20);
    ::mallopt(M_MMAP_THRESHOLD, 256 << 10);
#endif
    return true;
}();

// Read-only is decided by the mode bits alone, whoever runs the program.
bool GrantsWrite(mode_t mode) {
    return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

bool StatOf(const std::string& name, struct stat& st) {
    return ::stat(NativeName(name).c_str(), &st) == 0;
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
    if (int fault = Fault(TFileCall::OpenForReading, native)) return -fault;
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

bool WriteAll(int fd, std::string_view bytes, const std::string& native) {
    while (!bytes.empty()) {
        if (int fault = Fault(TFileCall::Write, native)) {
            errno = fault;
            return false;
        }
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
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

// The name a file is written under beside `base` until it is moved over it: "." + base + "."
// and six letters or digits. Returns the base of such a name, or empty.
constexpr std::size_t kTagLength = 6;
bool IsTagCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
std::string LeftoverOf(const std::string& raw) {
    if (raw.size() < kTagLength + 3 || raw[0] != '.') return {};
    std::size_t dot = raw.size() - kTagLength - 1;
    if (raw[dot] != '.') return {};
    for (std::size_t i = dot + 1; i < raw.size(); ++i)
        if (!IsTagCharacter(raw[i])) return {};
    return raw.substr(1, dot - 1);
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

    // The old file's owner, group and mode; false where this process cannot give them.
    bool TakeOwnerAndMode(const struct stat& old) {
        struct stat now {};
        if (::fstat(m_fd, &now) != 0) return false;
        if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
            if (::fchown(m_fd, old.st_uid, old.st_gid) != 0 || ::fstat(m_fd, &now) != 0) return false;
            if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) return false;
        }
        SetMode(old.st_mode & 07777);
        return true;
    }
    void SetMode(mode_t mode) { ::fchmod(m_fd, mode); }

    bool WriteAndSync(std::string_view bytes) {
        if (!WriteAll(m_fd, bytes, m_native)) return Failed(errno);
        if (int fault = Fault(TFileCall::Sync, m_native)) return Failed(fault);
        if (::fsync(m_fd) != 0) return Failed(errno);
        return true;
    }

    // Moves the complete file over the name, replacing what is there.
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
        if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) return Failed(errno);
        return true;
    }
    std::string TempName() const {
        std::size_t slash = m_native.rfind('/');
        std::string folder = slash == std::string::npos ? std::string() : m_native.substr(0, slash + 1);
        std::string base = slash == std::string::npos ? m_native : m_native.substr(slash + 1);
        return folder + "." + base + "." + NewTag();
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

// Rewrites the file open as `fd` with the bytes. The new bytes go over the old ones first and the
// file is cut to their length after, so no room beyond the larger of the two is ever needed.
void RewriteInPlace(int fd, std::string_view bytes, const std::string& native) {
    bool written = ::lseek(fd, 0, SEEK_SET) == 0 && WriteAll(fd, bytes, native) &&
                   ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
    bool synced = written && Fault(TFileCall::Sync, native) == 0 && ::fsync(fd) == 0;
    if (!synced) RaiseError("Stream write error");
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

bool EraseFile(const std::string& name) {
    std::string native = NativeName(name);
    return ::unlink(native.c_str()) == 0 && SyncFolderOf(native);
}

bool Exists(const std::string& name) {
    struct stat st {};
    return ::lstat(NativeName(name).c_str(), &st) == 0;
}

bool IsDirectory(const std::string& name) {
    struct stat st {};
    return StatOf(name, st) && S_ISDIR(st.st_mode);
}

bool IsReadOnlyFile(const std::string& name) {
    struct stat st {};
    return StatOf(name, st) && !S_ISDIR(st.st_mode) && !GrantsWrite(st.st_mode);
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
        inPlace = GrantsWrite(old.st_mode) ? OpenRegular(target, O_RDWR) : -EACCES;
        if (inPlace < 0) RaiseError("Cannot create file %s", name);
    }
    TOpenHandle oldFile(inPlace);

    TNewFile beside(target);
    if (!beside.Open()) {
        // A folder that refuses new files may still hold a file this user may write.
        if (exists && (beside.Error() == EACCES || beside.Error() == EPERM)) {
            RewriteInPlace(oldFile.Get(), bytes, target);
            return;
        }
        RaiseError("Cannot create file %s", name);
    }
    if (exists && !beside.TakeOwnerAndMode(old)) {
        // A new file would belong to someone else than the old one (a file shared through its
        // group): the old one is rewritten, so its owner and group stay.
        beside.Discard();
        RewriteInPlace(oldFile.Get(), bytes, target);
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

int SweepLeftovers(const std::function<bool(const std::string& name)>& ours) {
    DIR* dir = ::opendir(".");
    if (!dir) return 0;
    int removed = 0;
    while (dirent* e = ::readdir(dir)) {
        std::string raw = e->d_name;
        std::string base = LeftoverOf(raw);
        if (base.empty() || !ours(base)) continue;
        // Only a file no save holds any more: a save under way keeps its lock on it.
        int fd = ::open(raw.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held {
        }, named{};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
            ::lstat(raw.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino &&
            ::unlink(raw.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    if (removed > 0) SyncFolderOf("./.");
    return removed;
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
