#include "platform/RunTime.h"

#include "platform/CodePage.h"

#include <QFile>
#include <QString>
#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace rtl {

namespace {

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
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) attr |= faReadOnly;
        if (!name.empty() && name[0] == '.') attr |= faHidden;
        if ((attr & ~s->attr & (faDirectory | faHidden | faSysFile | faVolumeID)) != 0) continue;
        rec.Name = name;
        rec.Attr = attr;
        return 0;
    }
    return -1;
}

std::mt19937_64& Generator() {
    static std::mt19937_64 generator(5489u);
    return generator;
}
std::uint64_t g_draws = 0;

} // namespace

std::string NativeName(const std::string& name) {
    return QFile::encodeName(AnsiToQt(name)).toStdString();
}

int OpenReadWrite(const std::string& name) {
    if (IsReadOnlyFile(name)) return -EACCES;
    int fd = ::open(NativeName(name).c_str(), O_RDWR | O_CLOEXEC);
    return fd >= 0 ? fd : -errno;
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
    return StatOf(name, st) && !S_ISDIR(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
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
