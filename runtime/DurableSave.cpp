#include "runtime/FileCalls.h"

#include "runtime/Errors.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace rtl {

namespace {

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

} // namespace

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

void WriteWholeFile(const std::string& name, std::string_view bytes) {
    // Outside the working folder no start sweeps what a killed save of this name left beside it.
    SweepLeftoversOf(name);
    int made = CreateWholeFile(name, bytes);
    // A folder that takes no new file may still hold one this user may write: replaced as a save
    // replaces a story there, in place.
    bool refusedHere = (made == EACCES || made == EPERM) && Exists(name);
    if (made == EEXIST || refusedHere) {
        ReplaceWholeFile(name, bytes);
        return;
    }
    if (made != 0) RaiseError("Cannot create file %s", name);
}

} // namespace rtl
