#include "controls/MediaLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// What is said when a story cannot be printed or read aloud, each message with what is wrong and
// what to install or check (MediaLoader.h).
const char* const MediaModuleDamagedMessage =
    "The print and speech module is damaged: %s (install Quazzle again to print and read aloud)";
const char* const NoSpeechEngineMessage =
    "No speech engine: install qt6-speech-flite-plugin, or speech-dispatcher with "
    "qt6-speech-speechd-plugin, to have stories read aloud";
const char* const NoSoundDeviceMessage = "No sound device: the story cannot be read aloud";
const char* const PrintFailedMessage =
    "Cannot print %s: check that the printer is switched on, connected and has paper, and that it "
    "is set up on this computer";

// The running program's own ELF header (the linker defines it): a module must be built as it was.
extern "C" const Elf64_Ehdr __ehdr_start __attribute__((visibility("hidden")));

namespace {

static_assert(sizeof(void*) == 8, "the module's file is read as a 64-bit ELF file");

constexpr char kMark[] = QUAZZLE_MEDIA_MARK_PREFIX QUAZZLE_MEDIA_BUILD;

struct TLoaded {
    const TMediaModule* Module = nullptr;
    std::string Why;
};

struct TLoad {
    std::map<std::string, TLoaded> Tried; // by path: each is tried once
    std::string Path;                     // a test's place for it, else ""
};

TLoad& Load() {
    static TLoad load;
    return load;
}

std::string Said(const char* message, const std::string& detail) {
    std::string text = message;
    if (auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, detail);
    return text;
}

// Whether `length` bytes from `at` lie within a file of `size` bytes.
bool Inside(std::uint64_t at, std::uint64_t length, std::uint64_t size) {
    return at <= size && length <= size - at;
}

// Reads `length` bytes from `at`; false when the file has fewer.
bool ReadAt(int fd, std::uint64_t at, void* to, std::size_t length) {
    auto* bytes = static_cast<char*>(to);
    while (length > 0) {
        ssize_t got = ::pread(fd, bytes, length, off_t(at));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        at += std::uint64_t(got);
        length -= std::size_t(got);
    }
    return true;
}

template <class T> bool ReadTable(int fd, std::uint64_t at, std::size_t count, std::vector<T>& table) {
    table.resize(count);
    return ReadAt(fd, at, table.data(), count * sizeof(T));
}

// What keeps the module file open at `fd` (`size` bytes) from being loaded, said of the file
// ("is cut short"), or "" when it may be. The loader maps every segment the program headers name
// and dies where one reaches past the end, so each must lie inside the file; the section table,
// the last thing in the file, is where a copy cut short shows first.
std::string FileFault(int fd, std::uint64_t size) {
    static constexpr const char* kCutShort = "is cut short";
    static constexpr const char* kNotAModule = "is not a program module";
    if (size == 0) return "is empty";
    Elf64_Ehdr head{};
    if (size < sizeof head) {
        char start[SELFMAG] = {};
        std::size_t have = std::min<std::uint64_t>(size, SELFMAG);
        if (!ReadAt(fd, 0, start, have)) return kCutShort;
        return std::memcmp(start, ELFMAG, have) == 0 ? kCutShort : kNotAModule;
    }
    if (!ReadAt(fd, 0, &head, sizeof head)) return kCutShort;
    const unsigned char wordSize = head.e_ident[EI_CLASS], byteOrder = head.e_ident[EI_DATA];
    if (std::memcmp(head.e_ident, ELFMAG, SELFMAG) != 0 ||
        (wordSize != ELFCLASS32 && wordSize != ELFCLASS64) ||
        (byteOrder != ELFDATA2LSB && byteOrder != ELFDATA2MSB))
        return kNotAModule;
    const Elf64_Ehdr& own = __ehdr_start;
    if (wordSize != ELFCLASS64 || byteOrder != own.e_ident[EI_DATA] || head.e_machine != own.e_machine)
        return "is built for another machine";
    if (head.e_ident[EI_VERSION] != EV_CURRENT || head.e_type != ET_DYN || head.e_ehsize != sizeof head ||
        head.e_phentsize != sizeof(Elf64_Phdr) || head.e_phnum == 0 ||
        (head.e_shnum != 0 && head.e_shentsize != sizeof(Elf64_Shdr)))
        return kNotAModule;
    if (!Inside(head.e_phoff, std::uint64_t(head.e_phnum) * sizeof(Elf64_Phdr), size) ||
        !Inside(head.e_shoff, std::uint64_t(head.e_shnum) * sizeof(Elf64_Shdr), size))
        return kCutShort;
    std::vector<Elf64_Phdr> segments;
    if (!ReadTable(fd, head.e_phoff, head.e_phnum, segments)) return kCutShort;
    for (const Elf64_Phdr& segment : segments)
        if (!Inside(segment.p_offset, segment.p_filesz, size)) return kCutShort;
    std::vector<Elf64_Shdr> sections;
    if (!ReadTable(fd, head.e_shoff, head.e_shnum, sections)) return kCutShort;
    for (const Elf64_Shdr& section : sections)
        if (section.sh_type != SHT_NOBITS && !Inside(section.sh_offset, section.sh_size, size))
            return kCutShort;

    // The mark, found by its section's name; a module without it is someone else's.
    static constexpr const char* kNotOurs = "is not Quazzle's print and speech module";
    if (head.e_shstrndx == SHN_UNDEF || head.e_shstrndx >= sections.size()) return kNotOurs;
    const Elf64_Shdr& names = sections[head.e_shstrndx];
    if (names.sh_type != SHT_STRTAB) return kNotOurs;
    std::string nameBytes(names.sh_size, '\0');
    if (!ReadAt(fd, names.sh_offset, nameBytes.data(), nameBytes.size())) return kCutShort;
    for (const Elf64_Shdr& section : sections) {
        if (section.sh_name >= nameBytes.size() ||
            std::strcmp(nameBytes.c_str() + section.sh_name, kMediaMarkSection) != 0)
            continue;
        std::string mark(std::min<std::uint64_t>(section.sh_size, sizeof kMark), '\0');
        if (section.sh_type == SHT_NOBITS || !ReadAt(fd, section.sh_offset, mark.data(), mark.size()))
            return kNotOurs;
        if (section.sh_size != sizeof kMark || std::memcmp(mark.data(), kMark, sizeof kMark) != 0)
            return "is from another build of Quazzle";
        return {};
    }
    return kNotOurs;
}

// Opens the module file and looks it over: the open file, or -1 with `fault` said of it.
int LookedOver(const std::string& path, std::string& fault) {
    // Without blocking, should a pipe stand in its place.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        int error = errno;
        fault = error == ENOENT || error == ENOTDIR
                    ? "is missing"
                    : std::string("cannot be opened: ") + std::strerror(error);
        return -1;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        fault = std::string("cannot be read: ") + std::strerror(errno);
    else if (S_ISDIR(status.st_mode))
        fault = "is a folder";
    else if (!S_ISREG(status.st_mode))
        fault = "is not a file";
    else
        fault = FileFault(fd, std::uint64_t(status.st_size));
    if (fault.empty()) return fd;
    ::close(fd);
    return -1;
}

// Whether the path still names the file open at `fd`.
bool StillThere(const std::string& path, int fd) {
    struct stat named {};
    struct stat open {};
    return ::stat(path.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 && named.st_dev == open.st_dev &&
           named.st_ino == open.st_ino;
}

TLoaded Open(const std::string& path) {
    TLoaded loaded;
    auto refuse = [&](const std::string& fault) {
        loaded.Why = Said(MediaModuleDamagedMessage, path + " " + fault);
        return loaded;
    };
    // The file loaded is the one looked over: one put in its place meanwhile (an update) is looked
    // over in its turn. The loader is given the path, so that it knows the module by its name.
    // A file cut short between the look and the load can still bring the loader down; only a
    // broken install does that, and no look before the load can rule it out.
    std::string fault;
    int fd = -1;
    for (int look = 0; look < 3 && fd < 0; ++look) {
        fd = LookedOver(path, fault);
        if (fd < 0) return refuse(fault);
        if (StillThere(path, fd)) break;
        ::close(fd);
        fd = -1;
    }
    if (fd < 0) return refuse("is being replaced");
    // Never closed: the engines and printers it makes may live as long as the program.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ::close(fd);
    if (!handle) {
        const char* error = ::dlerror();
        std::string why = error ? error : "";
        if (why.starts_with(path + ": ")) why.erase(0, path.size() + 2);
        return refuse("cannot be loaded" + (why.empty() ? std::string() : ": " + why));
    }
    using TEntry = const TMediaModule* (*)();
    auto entry = reinterpret_cast<TEntry>(::dlsym(handle, kMediaEntry));
    const TMediaModule* module = entry ? entry() : nullptr;
    if (!module) return refuse("is not Quazzle's print and speech module");
    if (!module->Build || std::strcmp(module->Build, QUAZZLE_MEDIA_BUILD) != 0)
        return refuse("is from another build of Quazzle");
    loaded.Module = module;
    return loaded;
}

bool Within(const QString& dir, const QString& tree) {
    return !tree.isEmpty() && (dir == tree || dir.startsWith(tree + QLatin1Char('/')));
}

} // namespace

std::string MediaModulePath() {
    if (!Load().Path.empty()) return Load().Path;
    // The program's own folder, links followed: a program run from the build tree takes the
    // module built beside it, an installed one only its own install's. No name from outside
    // the program (an environment variable, the working folder) can choose what is loaded.
    QString dir = QDir(QCoreApplication::applicationDirPath()).canonicalPath();
    QString tree = QDir(QStringLiteral(QUAZZLE_BUILD_TREE)).canonicalPath();
    if (Within(dir, tree)) return QUAZZLE_BUILT_MEDIA;
    return QDir::cleanPath(dir + QStringLiteral("/" QUAZZLE_MEDIA_FROM_BIN)).toStdString();
}

void SetMediaModulePath(std::string path) {
    Load().Path = std::move(path);
}

const TMediaModule* MediaModule(std::string* why) {
    std::string path = MediaModulePath();
    auto& tried = Load().Tried;
    auto at = tried.find(path);
    if (at == tried.end()) at = tried.emplace(path, Open(path)).first;
    if (why) *why = at->second.Why;
    return at->second.Module;
}

int EndRunAfterMedia(int status) {
    if (!MediaModuleLoaded()) return status;
    // The program's own streams only: a speech library's reader thread may hold the lock of a
    // stream of its own for good, and a flush of every stream would wait for it.
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(status);
}

bool MediaModuleLoaded() {
    for (const auto& [path, loaded] : Load().Tried)
        if (loaded.Module) return true;
    return false;
}
