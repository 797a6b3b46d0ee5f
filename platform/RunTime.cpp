#include "platform/RunTime.h"

#include "platform/CodePage.h"
#include "platform/Errors.h"

#include <QFile>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace rtl {

namespace {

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

// Opens a regular file, links followed. Non-blocking, so a pipe with no writer cannot hold the
// program; anything but a regular file is then refused. A regular file reads and writes the
// same either way, so the flag stays. `info` gets the file's status from the check.
int OpenNonBlocking(const std::string& native, int access) {
    if (int fault = Fault(TFileCall::OpenForReading, native)) return -fault;
    int fd = ::open(native.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    return fd < 0 ? -errno : fd;
}

int OpenRegular(const std::string& native, int access, struct stat* info = nullptr) {
    int fd = OpenNonBlocking(native, access);
    if (fd < 0) return fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -EINVAL;
    }
    if (info) *info = st;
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
        if (Fault(TFileCall::Write, native) != 0) return false;
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

mode_t NewFileMode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

std::mt19937_64& Generator() {
    static std::mt19937_64 generator(5489u);
    return generator;
}
std::uint64_t g_draws = 0;

} // namespace

std::string NativeName(const std::string& name) {
    // Plain ASCII is the same bytes in every encoding the file system may use.
    bool ascii = true;
    for (char c : name) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return name;
    return QFile::encodeName(AnsiToQt(name)).toStdString();
}

int OpenReadWrite(const std::string& name, long long* size) {
    // The mode bits decide, whoever runs the program; they come with the open, not a look first.
    struct stat st {};
    int fd = OpenRegular(NativeName(name), O_RDWR, &st);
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
    return ::unlink(NativeName(name).c_str()) == 0;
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

TFileReader::TFileReader(const std::string& name) : m_name(name), m_native(NativeName(name)) {
    struct stat st {};
    m_handle = OpenRegular(m_native, O_RDONLY, &st);
    if (m_handle < 0) RaiseError("Cannot open file %s", name);
    m_size = st.st_size;
}

TFileReader::TFileReader(const std::string& name, long long probedSize)
    : m_name(name), m_native(NativeName(name)), m_size(std::max(probedSize, 0LL)) {
    m_handle = OpenNonBlocking(m_native, O_RDONLY);
    if (m_handle < 0) RaiseError("Cannot open file %s", name);
}

TFileReader::~TFileReader() {
    if (m_handle >= 0) ::close(m_handle);
}

std::size_t TFileReader::Read(char* buffer, std::size_t size) {
    for (;;) {
        if (Fault(TFileCall::Read, m_native) != 0) RaiseError("Cannot open file %s", m_name);
        ssize_t n = ::read(m_handle, buffer, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) RaiseError("Cannot open file %s", m_name);
    }
}

void ReplaceWholeFile(const std::string& name, std::string_view bytes) {
    std::string target = Target(NativeName(name));
    struct stat old {};
    bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists) {
        // Never replace what is not a plain file, nor one the program could not have read:
        // its list would have shown empty, and the save would put that in place of its words.
        int probe = GrantsWrite(old.st_mode) ? OpenRegular(target, O_RDONLY) : -EACCES;
        if (probe < 0) RaiseError("Cannot create file %s", name);
        ::close(probe);
    }

    std::size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temp = folder + "." + base + ".XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) RaiseError("Cannot create file %s", name);
    ::fchmod(fd, exists ? (old.st_mode & 07777) : NewFileMode());

    // The old file is replaced only by a copy that reached the disk whole.
    bool written = WriteAll(fd, bytes, target);
    bool synced = written && Fault(TFileCall::Sync, target) == 0 && ::fsync(fd) == 0;
    bool closed = ::close(fd) == 0;
    bool moved = written && synced && closed && Fault(TFileCall::Rename, target) == 0 &&
                 ::rename(temp.c_str(), target.c_str()) == 0;
    if (!moved) {
        ::unlink(temp.c_str());
        RaiseError("Stream write error");
    }
}

void SetFileFaultSeam(TFileFaultSeam seam) {
    FaultSeam() = std::move(seam);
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
