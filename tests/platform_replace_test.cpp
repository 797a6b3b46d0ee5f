// A save that returned is on the disk, names and all; a file this user may not write is never
// replaced; a replaced file keeps its owner; where no new file can take its place, the file is
// rewritten where it is. The cases about other users run as "nobody" in a child process, so they
// hold for root too.

#include "platform/Errors.h"
#include "platform/RunTime.h"
#include "tests/TestSupport.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Saves, erases and creates real files through rtl and checks the bytes, names, inodes, owners and
// modes left on the disk. Where a step has to fail or be watched, a fault seam is installed,
// through CallLog or directly; it sees each reported file call and answers with an errno, or 0 to
// let it go on. That seam is one global hook, so it has to be cleared before its captures die. The
// other-user cases fork a child that gives up root and answers only by exit status: 0, 1 or 2 from
// Replace, 77 when the change of user failed, 99 when the child did not exit normally.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

using Call = std::pair<rtl::TFileCall, std::string>;

// Records every file call and fails the one asked for.
class CallLog {
public:
    // With the defaults nothing fails: Read is the chosen call, but its error is 0, so the log
    // only records. The look callback runs inside the call, which lets a test inspect the folder
    // at that very step.
    explicit CallLog(rtl::TFileCall failing = rtl::TFileCall::Read, int error = 0,
                     std::function<void(rtl::TFileCall)> look = {}) {
        // The closure copies the arguments but reaches Calls through this, so the hook must not
        // outlive the object, and a copied log would not be the one being filled.
        rtl::SetFileFaultSeam([=, this](rtl::TFileCall call, const std::string& name) {
            Calls.emplace_back(call, name);
            if (look) look(call);
            return call == failing ? error : 0;
        });
    }
    ~CallLog() { rtl::SetFileFaultSeam({}); }
    CallLog(const CallLog&) = delete;
    CallLog& operator=(const CallLog&) = delete;

    // Drops the names, so a test can compare the bare order of the steps.
    std::vector<rtl::TFileCall> Kinds() const {
        std::vector<rtl::TFileCall> kinds;
        for (const auto& [call, name] : Calls) kinds.push_back(call);
        return kinds;
    }
    std::vector<Call> Calls;
};

// Sorted because readdir promises no order. A folder that cannot be opened gives an empty list,
// not a failure.
std::vector<std::string> Names(const std::string& folder = ".") {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    while (dirent* e = dir ? ::readdir(dir) : nullptr) {
        std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    if (dir) ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// A missing file is recorded as a failure, but the test goes on with a zeroed struct.
struct stat StatOf(const std::string& name) {
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) ADD_FAILURE() << "no " << name;
    return st;
}

TEST(Replace, TheFolderIsSyncedAfterTheMoveAndASaveIsDoneOnlyThen) {
    TempDir dir;
    dir.Write("wordlist.0", "cat\r\n");
    CallLog log;
    rtl::ReplaceWholeFile("wordlist.0", "dog\r\n");
    using C = rtl::TFileCall;
    std::vector<C> kinds = log.Kinds();
    // The steps of a save in their order; the read side (opening the old file) comes first.
    std::vector<C> steps;
    for (C kind : kinds)
        if (kind != C::OpenForReading) steps.push_back(kind);
    // The bytes are synced before the rename, so the name never leads to contents that are not yet
    // on the disk; the folder sync comes last because it makes the rename itself durable.
    EXPECT_EQ(steps, (std::vector<C>{C::CreateBeside, C::Write, C::Sync, C::Rename, C::SyncFolder}));
    EXPECT_EQ(dir.Read("wordlist.0"), "dog\r\n");
}

TEST(Replace, AFailedSyncOfTheFolderIsAFailedSave) {
    TempDir dir;
    dir.Write("ZOO.DAT", "old");
    CallLog log(rtl::TFileCall::SyncFolder, EIO);
    // By this step the move is already done, yet the caller must still get an error. Only the
    // names are checked afterwards: no helper file may stay behind.
    EXPECT_EQ(ErrorOf([] { rtl::ReplaceWholeFile("ZOO.DAT", "new"); }), "Stream write error");
    EXPECT_EQ(Names(), std::vector<std::string>{"ZOO.DAT"});
}

TEST(Replace, AnEraseSyncsTheFolderAndSaysWhenThatFails) {
    TempDir dir;
    dir.Write("A.DAT", "a");
    dir.Write("B.DAT", "b");
    {
        // The block ends this log, and with it the hook, before the second log installs its own.
        CallLog log;
        EXPECT_TRUE(rtl::EraseFile("A.DAT"));
        EXPECT_EQ(log.Kinds(), std::vector<rtl::TFileCall>{rtl::TFileCall::SyncFolder});
    }
    CallLog failing(rtl::TFileCall::SyncFolder, EIO);
    EXPECT_FALSE(rtl::EraseFile("B.DAT"));
}

TEST(Replace, ASaveUnderWayHasNoNameUntilItIsWholeAndIsLockedWhileItHasOne) {
    TempDir dir;
    dir.Write("wordlist.0", "cat\r\n");
    std::vector<std::string> whileWriting;
    std::vector<std::string> atTheMove;
    bool lockedAtTheMove = false;
    CallLog log(rtl::TFileCall::Read, 0, [&](rtl::TFileCall call) {
        // Each write overwrites the list, so the last one seen is kept.
        if (call == rtl::TFileCall::Write) whileWriting = Names();
        if (call != rtl::TFileCall::Rename) return;
        atTheMove = Names();
        for (const std::string& name : atTheMove) {
            if (name == "wordlist.0") continue;
            // A flock belongs to the open file description, so this second open conflicts with the
            // saver's lock even within one process. LOCK_NB is needed: a blocking request would
            // wait forever on a lock held by this same thread.
            int fd = ::open(name.c_str(), O_RDONLY);
            lockedAtTheMove = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
            if (fd >= 0) ::close(fd);
        }
    });
    rtl::ReplaceWholeFile("wordlist.0", "dog\r\n");
    EXPECT_EQ(whileWriting, std::vector<std::string>{"wordlist.0"});
    // Must stop the test when it fails, since the next line indexes the list. The dot sorts before
    // 'w', so the new file's name is at 0.
    ASSERT_EQ(atTheMove.size(), 2u);
    EXPECT_TRUE(atTheMove[0].starts_with(".wordlist.0.")) << atTheMove[0];
    EXPECT_TRUE(lockedAtTheMove);
    EXPECT_EQ(Names(), std::vector<std::string>{"wordlist.0"});
}

TEST(Replace, AFolderThatTakesNoNewFileHasTheFileRewrittenInPlace) {
    TempDir dir;
    dir.Write("wordlist.0", "ant\r\ndog\r\nemu\r\n");
    // A rename would bring in another inode, so the same number afterwards shows that the old file
    // itself was rewritten. The new text has 5 bytes against 15, so a tail left uncut would show
    // in the contents.
    ino_t before = StatOf("wordlist.0").st_ino;
    CallLog log(rtl::TFileCall::CreateBeside, EACCES);
    rtl::ReplaceWholeFile("wordlist.0", "cat\r\n");
    EXPECT_EQ(dir.Read("wordlist.0"), "cat\r\n");
    EXPECT_EQ(StatOf("wordlist.0").st_ino, before);
}

TEST(Replace, AFailedRewriteInPlaceIsAFailedSave) {
    TempDir dir;
    dir.Write("wordlist.0", "ant\r\n");
    for (rtl::TFileCall call : {rtl::TFileCall::Write, rtl::TFileCall::Sync}) {
        rtl::SetFileFaultSeam([call](rtl::TFileCall seen, const std::string&) {
            // Two calls have to fail here, which CallLog cannot do: EACCES on CreateBeside forces
            // the rewrite in place, then EIO hits the write or the sync within it.
            return seen == rtl::TFileCall::CreateBeside ? EACCES : seen == call ? EIO : 0;
        });
        EXPECT_EQ(ErrorOf([] { rtl::ReplaceWholeFile("wordlist.0", "cat\r\n"); }), "Stream write error");
        // No destructor clears the hook here, so each round does it by hand.
        rtl::SetFileFaultSeam({});
    }
}

TEST(Replace, WithoutAnExistingFileAFolderThatTakesNoNewFileCannotBeSavedIn) {
    TempDir dir;
    CallLog log(rtl::TFileCall::CreateBeside, EACCES);
    EXPECT_EQ(ErrorOf([] { rtl::ReplaceWholeFile("wordlist.3", "cat\r\n"); }),
              "Cannot create file wordlist.3");
    EXPECT_TRUE(Names().empty());
}

TEST(CreateWhole, MakesAWholeFileAndNeverReplacesOne) {
    TempDir dir;
    dir.Write("SAMPLEA.DAT", "mine");
    // CreateWholeFile answers with an errno value, 0 for success, where ReplaceWholeFile throws.
    EXPECT_EQ(rtl::CreateWholeFile("SAMPLEA.DAT", "sample"), EEXIST);
    EXPECT_EQ(rtl::CreateWholeFile("SAMPLEB.DAT", "sample"), 0);
    EXPECT_EQ(dir.Read("SAMPLEA.DAT"), "mine");
    EXPECT_EQ(dir.Read("SAMPLEB.DAT"), "sample");
    {
        // The limit of 3 is below the 6 bytes of the text, so the write fails midway; the listing
        // below then proves that no part of SAMPLEC.DAT remains.
        FileSizeLimit full(3);
        EXPECT_EQ(rtl::CreateWholeFile("SAMPLEC.DAT", "sample"), EFBIG);
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"SAMPLEA.DAT", "SAMPLEB.DAT"}));
}

// --- other users, for real

// Runs the call as "nobody" in a child process; its exit status is the call's result.
int AsNobody(const std::function<int()>& call) {
    pid_t child = ::fork();
    if (child == 0) {
        // The groups go first and the user last, because after setuid the process may no longer
        // change its groups. Leaving by _exit keeps the child from running the parent's exit
        // handlers and destructors, which would clean up the folder still in use.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0) ::_exit(77);
        ::_exit(call());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal has no exit status and gives 99, which no caller expects.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

// 0 when the replace went through, 1 for "Cannot create file NAME", 2 for another error.
int Replace(const std::string& name, const std::string& bytes) {
    // The error is turned into a number because an exception cannot cross from the child to the
    // parent.
    try {
        rtl::ReplaceWholeFile(name, bytes);
    } catch (const EPlatformError& e) {
        return std::string(e.what()) == "Cannot create file " + name ? 1 : 2;
    }
    return 0;
}

class OtherUserTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running.
        if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
        ::chmod(dir.Path().c_str(), 0777);
    }
    // A file of the given owner, group and mode.
    void File(const std::string& name, const std::string& bytes, uid_t uid, gid_t gid, mode_t mode) {
        // The asserts leave only this helper, not the test that called it.
        dir.Write(name, bytes);
        ASSERT_EQ(::chown(name.c_str(), uid, gid), 0);
        ASSERT_EQ(::chmod(name.c_str(), mode), 0);
    }
    TempDir dir;
};

TEST_F(OtherUserTest, AFileTheUserMayReadButNotWriteIsNeverReplaced) {
    const std::vector<std::pair<std::string, std::string>> files = {
        {"wordtype.w", "noun\r\nverb\r\n"}, {"wordlist.0", "ant\r\ndog\r\n"}, {"ZOO.DAT", "A story."}};
    for (const auto& [name, bytes] : files) {
        // The folder is open to everyone, so a rename over this file would succeed for nobody;
        // only a look at the file's own write permission can refuse it.
        File(name, bytes, 0, 0, 0644);
        std::string file = name;
        int result = AsNobody([file] { return Replace(file, "cat\r\n"); });
        ASSERT_NE(result, 77) << "could not become nobody";
        EXPECT_EQ(result, 1) << name;
        EXPECT_EQ(dir.Read(name), bytes) << name;
    }
    EXPECT_EQ(Names().size(), files.size());
}

TEST_F(OtherUserTest, RootReplacingAUsersFileLeavesItTheUsers) {
    File("wordlist.0", "ant\r\n", kNobody, kNogroup, 0640);
    // Runs in this process, still as root. A new file made by root would belong to root, so owner,
    // group and mode have to be carried over to it.
    ASSERT_EQ(Replace("wordlist.0", "cat\r\n"), 0);
    struct stat st = StatOf("wordlist.0");
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_gid, kNogroup);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(dir.Read("wordlist.0"), "cat\r\n");
}

TEST_F(OtherUserTest, AFileSharedThroughItsGroupIsRewrittenInPlaceAndKeepsItsOwner) {
    // The child's group is kNogroup, so 0664 lets it write. It could not give a new file back to
    // root, which is why the rewrite has to happen in place.
    File("wordlist.0", "ant\r\ndog\r\n", 0, kNogroup, 0664);
    ino_t before = StatOf("wordlist.0").st_ino;
    int result = AsNobody([] { return Replace("wordlist.0", "cat\r\n"); });
    ASSERT_NE(result, 77) << "could not become nobody";
    EXPECT_EQ(result, 0);
    struct stat st = StatOf("wordlist.0");
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_gid, kNogroup);
    EXPECT_EQ(st.st_ino, before);
    EXPECT_EQ(dir.Read("wordlist.0"), "cat\r\n");
    EXPECT_EQ(Names(), std::vector<std::string>{"wordlist.0"});
}

TEST_F(OtherUserTest, AWritableFileInAFolderTheUserMayNotWriteIsRewrittenInPlace) {
    // The file is nobody's own, but the folder is closed to it by the chmod below, so no file can
    // be made beside this one. The old story is the longer, so the rewrite must also cut the file.
    File("ZOO.DAT", "An old story, longer than the new one.", kNobody, kNogroup, 0644);
    ::chmod(dir.Path().c_str(), 0755);
    int result = AsNobody([] { return Replace("ZOO.DAT", "A new story."); });
    ASSERT_NE(result, 77) << "could not become nobody";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(dir.Read("ZOO.DAT"), "A new story.");
    // A new file still cannot be made there.
    result = AsNobody([] { return Replace("NEW.DAT", "x"); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Names(), std::vector<std::string>{"ZOO.DAT"});
}

} // namespace
