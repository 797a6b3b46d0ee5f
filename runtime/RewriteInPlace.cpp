#include "runtime/FileCalls.h"

#include "runtime/Errors.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace rtl {

namespace {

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

} // namespace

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

} // namespace rtl
