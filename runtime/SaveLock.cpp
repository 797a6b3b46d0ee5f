#include "runtime/SaveLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// A lock belongs to the open folder it was taken on: a second open in this process would wait
// for the first, so one is kept for all the saves that nest.
int g_folder = -1;
int g_depth = 0;
bool g_locked = false;

} // namespace

TSaveLock::TSaveLock() {
    if (g_depth++ > 0) return;
    g_folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (g_folder < 0) return;
    int result = ::flock(g_folder, LOCK_EX);
    while (result != 0 && errno == EINTR) result = ::flock(g_folder, LOCK_EX);
    // Without locks (ENOLCK, EOPNOTSUPP, ENOSYS) or failing for any other reason, the save goes on.
    g_locked = result == 0;
}

TSaveLock::~TSaveLock() {
    if (--g_depth > 0) return;
    // Closing the folder lets the lock go.
    if (g_folder >= 0) ::close(g_folder);
    g_folder = -1;
    g_locked = false;
}

bool TSaveLock::Held() {
    return g_locked;
}
