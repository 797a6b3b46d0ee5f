#pragma once
// The run-time library and the one place files are opened, read and written: raw handles with
// result codes, erasing, directory search, the file reader, the whole-file replace and create,
// the mode a new file or folder takes, a folder's sync, the sweep of what a killed save left, the
// fault seam the tests use, number text and the program's one random generator. As the program
// loads, freed memory is set to be kept for the program's next use, up to a few MiB, instead of
// going back to the system at once: every play frees and asks again for the same room (the filled
// story on its way into the box), and room given back comes back as page faults.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace rtl {

// File names are in the program's code page; this is the name the file system knows.
std::string NativeName(const std::string& name);

// Opens an existing regular file for reading and writing, creating and truncating nothing.
// Returns a handle (>= 0) or a negative error code. A file whose mode grants no write
// permission is refused as read-only, whoever runs the program; so is one this user may not
// open so, and anything that is not a regular file once links are followed (a pipe, a device,
// a directory), without blocking.
// `size`, when given, gets the file's size.
int OpenReadWrite(const std::string& name, long long* size = nullptr);
// 0 when the handle closed cleanly.
int CloseFile(int handle);
// What an erase came to: the file erased and its folder synced, so it stays erased after a power
// cut; not erased (errno says why); or erased with its folder's sync failed. Callers that drop
// the result may.
enum class TErased { Yes, No, NotSynced };
TErased EraseFile(const std::string& name);
// Whether a name is there at all (file, directory or anything else).
bool Exists(const std::string& name);
// Whether this process may change the file, judged as a save judges it: OpenReadWrite opens it.
bool MayWrite(const std::string& name);
// What a name stands for, links followed: a link that leads nowhere is Other, as are a pipe, a
// socket or a device.
enum class TEntryKind { None, RegularFile, Folder, Other };
TEntryKind KindOf(const std::string& name);
// What a file is, whatever names it has (links followed): two names with one identity are one
// file, and a write through either lands in it.
struct TFileIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
    bool operator==(const TFileIdentity&) const = default;
};
// The identity of what the name stands for; false when there is nothing there.
bool IdentityOf(const std::string& name, TFileIdentity& identity);

// Attribute bits of a found entry.
enum : int {
    faReadOnly = 0x01,
    faHidden = 0x02,
    faSysFile = 0x04,
    faVolumeID = 0x08,
    faDirectory = 0x10,
    faArchive = 0x20,
    faAnyFile = 0x3F,
};

struct TSearchRec {
    std::string Name; // as the directory holds it, in the program's code page
    int Attr = 0;
    void* Handle = nullptr;
};

// Wildcards '*' and '?', matched without regard to case. Entries whose attributes are not
// all within the mask are skipped; names the code page cannot hold are not returned.
// 0 when an entry was found.
int FindFirst(const std::string& pattern, int attr, TSearchRec& rec);
int FindNext(TSearchRec& rec);
void FindClose(TSearchRec& rec);

// A regular file open for reading, read in pieces. Pipes and devices are refused without
// blocking on them. Every failure raises "Cannot open file %s".
class TFileReader {
public:
    explicit TFileReader(const std::string& name);
    // A file that OpenReadWrite has just found a regular file of `probedSize` bytes: opened
    // without looking at it again. Should it have been swapped for something else since, the
    // open and the reads still never block. The size is a guess: reads go on to the file's end.
    TFileReader(const std::string& name, long long probedSize);
    ~TFileReader();
    TFileReader(const TFileReader&) = delete;
    TFileReader& operator=(const TFileReader&) = delete;

    // The file's size when it was opened.
    long long Size() const { return m_size; }
    // Up to `size` bytes into `buffer`; 0 at the end of the file. Fewer than `size` only at the
    // end of the file: it is a regular file.
    std::size_t Read(char* buffer, std::size_t size);

private:
    // The name as the file system takes it.
    const std::string& Native() const { return m_native.empty() ? m_name : m_native; }
    std::string m_name;
    std::string m_native; // the name as the file system takes it, when those are other bytes
    int m_handle = -1;
    long long m_size = 0;
};

// Replaces a file with the bytes, whole or not at all: they are written beside it, flushed to
// the disk and moved over it, and the folder is synced, so a save that returned survives a power
// cut. The new file takes the old one's mode, owner and group. "Cannot create file %s" when
// nothing could be started (a directory, a read-only file or one this user may not open for
// reading and writing in the way, no room for the new one); "Stream write error" when a write,
// a flush, the move or the folder's sync fails. The old file then stays. Where the folder takes no
// new file, or the new one could not keep the old one's owner and group, the file is rewritten
// in place instead (then a failure part-way leaves it part-written).
void ReplaceWholeFile(const std::string& name, std::string_view bytes);

// Writes a whole file a user named (a PDF): a new one made whole, or one that is there replaced
// whole (in place where its folder takes no new file), what killed saves of that name left
// beside it taken first. "Cannot create file %s" or "Stream write error" when that fails.
void WriteWholeFile(const std::string& name, std::string_view bytes);

// Makes a file that is not there yet with the bytes, whole or not at all, never replacing
// anything, and syncs its folder. 0, EEXIST when the name is taken, or the errno of what failed.
int CreateWholeFile(const std::string& name, std::string_view bytes);

// The mode a new file or folder takes: `mode` less the process's umask.
mode_t CreationMode(mode_t mode);
// Syncs a folder (a native path), so the names moved, linked or erased in it reach the disk. A
// file system that keeps no folder to sync counts as synced.
bool SyncFolder(const std::string& folder);

// Makes a folder (a native path) whose parent is there. 0, or the errno of what failed.
int MakeFolder(const std::string& path);
// Makes it the current folder. 0, or the errno of what failed.
int EnterFolder(const std::string& path);
// Makes the last part of a path (native, its parent there) holding the file `mark` from the
// moment it has its name, so no one finds it there unmarked: it is built under a hidden name
// beside ("." + its name + ".quazzle-temp-" and six letters or digits, locked while it is built)
// and then takes its own, never over anything there. Where the file system cannot rename that
// way, it is made under its name with the mode 01700 (private and sticky, which no one gives a
// folder of their own) until the mark is in: FinishMarkedFolder knows it by that. Hidden folders a killed
// making left are swept first. 0, or the errno of what failed; EEXIST when something took the name first.
int MakeMarkedFolder(const std::string& path, const std::string& mark);
// A folder a killed making left under its own name (this process's, of the mode 01700, holding
// nothing but the mark) is given the mark and its mode. True when it was one. The hidden folders
// a killed making left beside it are swept first.
bool FinishMarkedFolder(const std::string& path, const std::string& mark);
// The home folder of this process's user in the password database (a native path), or empty.
std::string UserHome();
// Whether the current folder is this process's own and holds `mark` as a regular file: a mark
// in someone else's folder is not the program's to act on.
bool HoldsOwnMark(const std::string& mark);

// Removes from the current folder what saves killed on the way left behind: regular files named
// "." + NAME + ".quazzle-temp-" and six letters or digits, for each NAME that `ours` accepts,
// that no running save holds (a file that cannot be locked, on a file system without locks, is
// kept). Returns how many went.
int SweepLeftovers(const std::function<bool(const std::string& name)>& ours);
// The same for the left-overs of one file, in its own folder: a file the program writes outside
// the working folder (a PDF) takes those of its name at each save.
int SweepLeftoversOf(const std::string& name);

// For tests: a fault put in place of a file call. The seam gets the call and the file's name as
// the file system knows it (for SyncFolder and CreateBeside, the file whose folder it is, or the
// folder itself where no file is meant: the sweep's ".", a made folder's parent), and
// returns 0 to let the call go on or an errno value to fail it. `Open` is every open, for
// reading or writing, of a file or a folder; `Reserve` takes the room of a rewrite in place,
// `Cut` gives it its length; `Attributes` gives a new file or folder the mode, owner and
// extended attributes it is to have.
enum class TFileCall {
    Open,
    Read,
    CreateBeside,
    Lock,
    Attributes,
    Reserve,
    Write,
    Cut,
    Sync,
    Rename,
    Erase,
    SyncFolder
};
using TFileFaultSeam = std::function<int(TFileCall call, const std::string& nativeName)>;
// An empty seam takes the faults away.
void SetFileFaultSeam(TFileFaultSeam seam);

std::string IntToStr(long long value);

// The random generator of the run.
void Randomize();                  // seeds from the clock
void RandSeed(std::uint64_t seed); // a fixed seed, for tests and benchmarks
int Random(int count);             // 0 .. count-1, each equally likely; count >= 1
// Counts draws, so tests can tell whether one was made.
std::uint64_t RandomDraws();

} // namespace rtl
