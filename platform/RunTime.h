#pragma once
// The run-time library: raw file handles with result codes, erasing, directory search,
// number text and the program's one random generator.

#include <cstdint>
#include <string>
#include <string_view>

namespace rtl {

// File names are in the program's code page; this is the name the file system knows.
std::string NativeName(const std::string& name);

// Opens an existing file for reading and writing, creating and truncating nothing.
// Returns a handle (>= 0) or a negative error code. A file whose mode grants no write
// permission is refused as read-only, whoever runs the program.
int OpenReadWrite(const std::string& name);
// 0 when the handle closed cleanly.
int CloseFile(int handle);
// True when the file was erased; callers that drop the result may.
bool EraseFile(const std::string& name);
// Whether a name is there at all (file, directory or anything else).
bool Exists(const std::string& name);
bool IsDirectory(const std::string& name);
// True when the file exists and its mode grants no write permission to anyone.
bool IsReadOnlyFile(const std::string& name);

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

std::string IntToStr(long long value);

// The random generator of the run.
void Randomize();                  // seeds from the clock
void RandSeed(std::uint64_t seed); // a fixed seed, for tests and benchmarks
int Random(int count);             // 0 .. count-1, each equally likely; count >= 1
// Counts draws, so tests can tell whether one was made.
std::uint64_t RandomDraws();

} // namespace rtl
