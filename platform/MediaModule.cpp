#include "platform/MediaModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <unistd.h>

namespace {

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

TLoaded Open(const std::string& path) {
    TLoaded loaded;
    // Never closed: the engines and printers it makes may live as long as the program.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = ::dlerror();
        loaded.Why = error ? error : path + ": cannot be loaded";
        return loaded;
    }
    using TEntry = const TMediaModule* (*)();
    auto entry = reinterpret_cast<TEntry>(::dlsym(handle, kMediaEntry));
    const TMediaModule* module = entry ? entry() : nullptr;
    if (!module || !module->Build || std::strcmp(module->Build, QUAZZLE_MEDIA_BUILD) != 0)
        loaded.Why = path + ": not this version's media module";
    else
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
    std::fflush(nullptr);
    ::_exit(status);
}

bool MediaModuleLoaded() {
    for (const auto& [path, loaded] : Load().Tried)
        if (loaded.Module) return true;
    return false;
}
