/*
 * Wraps POSIX file calls for a program whose file names are Windows-1252 strings. Names pass
 * through a native-name conversion before they reach the system, and names found in a folder are
 * converted back. A folder search keeps its state behind the handle of the caller's record, from
 * FindFirst through FindNext to FindClose. The reader class owns one descriptor from constructor
 * to destructor and reports failures by raising an error, where the free functions return codes.
 */
#include "runtime/FileCalls.h"

#include "runtime/CodePage.h"
#include "runtime/Errors.h"

#include <QString>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <unistd.h>

namespace rtl {

namespace {

struct Search {
    DIR* dir = nullptr;
    std::string pattern;
    int attr = 0;
};

// Fills rec and returns 0 for the next match, or returns -1 when entries run out or no search is
// open. Entries are looked up by bare name, so the current folder must stay the one FindFirst
// opened.
int NextMatch(TSearchRec& rec) {
    auto* s = static_cast<Search*>(rec.Handle);
    if (!s || !s->dir) return -1;
    while (dirent* e = ::readdir(s->dir)) {
        std::string raw = e->d_name;
        if (raw == "." || raw == "..") continue;
        // The program speaks Windows-1252; a name it cannot hold is left unseen rather than garbled.
        QString unicode = QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
        // Bytes that are not valid UTF-8 decode to replacement characters, so encoding them again
        // gives a different string and the entry is skipped.
        if (unicode.toUtf8().toStdString() != raw || !FitsCodePage(unicode)) continue;
        std::string name = QtToAnsi(unicode);
        if (::fnmatch(s->pattern.c_str(), name.c_str(), FNM_CASEFOLD) != 0) continue;
        struct stat st {};
        if (::lstat(raw.c_str(), &st) != 0) continue;
        int attr = faArchive;
        if (S_ISDIR(st.st_mode)) attr = faDirectory;
        if (!GrantsWrite(st.st_mode)) attr |= faReadOnly;
        if (!name.empty() && name[0] == '.') attr |= faHidden;
        // Only these four bits can exclude an entry: a hidden folder is passed over when the
        // search asked for faDirectory alone, while a read-only file matches even with attr 0.
        if ((attr & ~s->attr & (faDirectory | faHidden | faSysFile | faVolumeID)) != 0) continue;
        rec.Name = name;
        rec.Attr = attr;
        return 0;
    }
    return -1;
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
    // The name is already gone here; NotSynced says only that the folder change was not confirmed
    // on disk.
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
    // stat follows links, so a dangling link fails here, is found by lstat and counts as Other,
    // not None.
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
    // Frees a search still held by rec, so its Handle must be null or live on entry.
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

// Takes the size from the caller's earlier look, with a negative one becoming 0.
TFileReader::TFileReader(const std::string& name, long long probedSize)
    : m_name(name), m_size(std::max(probedSize, 0LL)) {
    m_handle = OpenNonBlocking(NativeNameIn(m_name, m_native), O_RDONLY);
    if (m_handle < 0) RaiseError("Cannot open file %s", name);
}

TFileReader::~TFileReader() {
    if (m_handle >= 0) ::close(m_handle);
}

// Returns 0 at the end of the file, and tries again when a signal interrupts the call.
std::size_t TFileReader::Read(char* buffer, std::size_t size) {
    for (;;) {
        if (Fault(TFileCall::Read, Native()) != 0) RaiseError("Cannot open file %s", m_name);
        ssize_t n = ::read(m_handle, buffer, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) RaiseError("Cannot open file %s", m_name);
    }
}

} // namespace rtl
