// A save that returned is on the disk, names and all; a file this user may not write is never
// replaced; a replaced file keeps its owner; where no new file can take its place, the file is
// rewritten where it is. The cases about other users run as "nobody" in a child process, so they
// hold for root too.

#include "runtime/Errors.h"
#include "runtime/RunTime.h"
#include "tests/LineFormat.h"
#include "tests/TestSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

using Call = std::pair<rtl::TFileCall, std::string>;

// Records every file call and fails the one asked for.
class CallLog {
public:
    explicit CallLog(rtl::TFileCall failing = rtl::TFileCall::Read, int error = 0,
                     std::function<void(rtl::TFileCall)> look = {}) {
        rtl::SetFileFaultSeam([=, this](rtl::TFileCall call, const std::string& name) {
            Calls.emplace_back(call, name);
            if (look) look(call);
            return call == failing ? error : 0;
        });
    }
    ~CallLog() { rtl::SetFileFaultSeam({}); }
    CallLog(const CallLog&) = delete;
    CallLog& operator=(const CallLog&) = delete;

    std::vector<rtl::TFileCall> Kinds() const {
        std::vector<rtl::TFileCall> kinds;
        for (const auto& [call, name] : Calls) kinds.push_back(call);
        return kinds;
    }
    std::vector<Call> Calls;
};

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
        if (kind != C::Open) steps.push_back(kind);
    EXPECT_EQ(steps, (std::vector<C>{C::CreateBeside, C::Lock, C::Attributes, C::Write, C::Sync, C::Rename,
                                     C::SyncFolder}));
    EXPECT_EQ(dir.Read("wordlist.0"), "dog\r\n");
}

TEST(Replace, AFailedSyncOfTheFolderIsAFailedSave) {
    TempDir dir;
    dir.Write("ZOO.DAT", "old");
    CallLog log(rtl::TFileCall::SyncFolder, EIO);
    EXPECT_EQ(ErrorOf([] { rtl::ReplaceWholeFile("ZOO.DAT", "new"); }), "Stream write error");
    EXPECT_EQ(Names(), std::vector<std::string>{"ZOO.DAT"});
}

TEST(Replace, AnEraseSyncsTheFolderAndSaysWhenThatFails) {
    TempDir dir;
    dir.Write("A.DAT", "a");
    dir.Write("B.DAT", "b");
    {
        CallLog log;
        EXPECT_EQ(rtl::EraseFile("A.DAT"), rtl::TErased::Yes);
        EXPECT_EQ(log.Kinds(),
                  (std::vector<rtl::TFileCall>{rtl::TFileCall::Erase, rtl::TFileCall::SyncFolder}));
    }
    CallLog failing(rtl::TFileCall::SyncFolder, EIO);
    EXPECT_EQ(rtl::EraseFile("B.DAT"), rtl::TErased::NotSynced);
    EXPECT_TRUE(Names().empty()); // erased all the same
}

TEST(Replace, ASaveUnderWayHasNoNameUntilItIsWholeAndIsLockedWhileItHasOne) {
    TempDir dir;
    dir.Write("wordlist.0", "cat\r\n");
    std::vector<std::string> whileWriting;
    std::vector<std::string> atTheMove;
    bool lockedAtTheMove = false;
    CallLog log(rtl::TFileCall::Read, 0, [&](rtl::TFileCall call) {
        if (call == rtl::TFileCall::Write) whileWriting = Names();
        if (call != rtl::TFileCall::Rename) return;
        atTheMove = Names();
        for (const std::string& name : atTheMove) {
            if (name == "wordlist.0") continue;
            int fd = ::open(name.c_str(), O_RDONLY);
            lockedAtTheMove = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
            if (fd >= 0) ::close(fd);
        }
    });
    rtl::ReplaceWholeFile("wordlist.0", "dog\r\n");
    EXPECT_EQ(whileWriting, std::vector<std::string>{"wordlist.0"});
    ASSERT_EQ(atTheMove.size(), 2u);
    // The program's own mark in its name, so the sweep never takes a user's file for it.
    EXPECT_TRUE(atTheMove[0].starts_with(".wordlist.0.quazzle-temp-")) << atTheMove[0];
    EXPECT_EQ(atTheMove[0].size(), std::string(".wordlist.0.quazzle-temp-").size() + 6);
    EXPECT_TRUE(lockedAtTheMove);
    EXPECT_EQ(Names(), std::vector<std::string>{"wordlist.0"});
}

TEST(Replace, AFolderThatTakesNoNewFileHasTheFileRewrittenInPlace) {
    TempDir dir;
    dir.Write("wordlist.0", "ant\r\ndog\r\nemu\r\n");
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
            return seen == rtl::TFileCall::CreateBeside ? EACCES : seen == call ? EIO : 0;
        });
        EXPECT_EQ(ErrorOf([] { rtl::ReplaceWholeFile("wordlist.0", "cat\r\n"); }), "Stream write error");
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
    EXPECT_EQ(rtl::CreateWholeFile("SAMPLEA.DAT", "sample"), EEXIST);
    EXPECT_EQ(rtl::CreateWholeFile("SAMPLEB.DAT", "sample"), 0);
    EXPECT_EQ(dir.Read("SAMPLEA.DAT"), "mine");
    EXPECT_EQ(dir.Read("SAMPLEB.DAT"), "sample");
    {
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
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0) ::_exit(77);
        ::_exit(call());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

// 0 when the replace went through, 1 for "Cannot create file NAME", 2 for another error.
int Replace(const std::string& name, const std::string& bytes) {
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
        if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
        ::chmod(dir.Path().c_str(), 0777);
    }
    // A file of the given owner, group and mode.
    void File(const std::string& name, const std::string& bytes, uid_t uid, gid_t gid, mode_t mode) {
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
    ASSERT_EQ(Replace("wordlist.0", "cat\r\n"), 0);
    struct stat st = StatOf("wordlist.0");
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_gid, kNogroup);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(dir.Read("wordlist.0"), "cat\r\n");
}

TEST_F(OtherUserTest, AFileSharedThroughItsGroupIsRewrittenInPlaceAndKeepsItsOwner) {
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

// --- the rewrite in place: the old text whole until the new one can take its place

namespace {

// Every save rewrites in place: the folder takes no new file. `failing` fails with `error`.
void RewriteOnly(rtl::TFileCall failing = rtl::TFileCall::Read, int error = 0) {
    rtl::SetFileFaultSeam([=](rtl::TFileCall call, const std::string&) {
        if (call == rtl::TFileCall::CreateBeside) return EACCES;
        return call == failing ? error : 0;
    });
}

std::string Repeated(const std::string& line, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += line;
    return text;
}

// 2,700 old bytes, 7,920 new: a disk with room for 4,096 holds the old but not the new.
const std::string kOldText = Repeated("old line\r\n", 270);
const std::string kNewText = Repeated("new line\r\n", 792);

TEST(RewriteInPlace, AFullDiskFailsTheSaveWithTheOldTextWhole) {
    TempDir dir;
    dir.Write("wordlist.0", kOldText);
    RewriteOnly();
    std::string error;
    {
        FileSizeLimit full(4096);
        error = ErrorOf([] { rtl::ReplaceWholeFile("wordlist.0", kNewText); });
    }
    rtl::SetFileFaultSeam({});
    EXPECT_EQ(error, "Stream write error");
    EXPECT_EQ(dir.Read("wordlist.0"), kOldText);
}

TEST(RewriteInPlace, RoomThatCannotBeHadLeavesTheOldTextAndLength) {
    TempDir dir;
    dir.Write("ZOO.DAT", kOldText);
    RewriteOnly(rtl::TFileCall::Reserve, ENOSPC);
    EXPECT_EQ(ErrorOf([] { rtl::ReplaceWholeFile("ZOO.DAT", kNewText); }), "Stream write error");
    rtl::SetFileFaultSeam({});
    EXPECT_EQ(dir.Read("ZOO.DAT"), kOldText);
}

TEST(RewriteInPlace, TheRoomIsTakenBeforeTheFirstOldByteIsOverwritten) {
    TempDir dir;
    dir.Write("ZOO.DAT", kOldText);
    std::vector<rtl::TFileCall> steps;
    rtl::SetFileFaultSeam([&](rtl::TFileCall call, const std::string&) {
        if (call != rtl::TFileCall::Open) steps.push_back(call);
        return call == rtl::TFileCall::CreateBeside ? EACCES : 0;
    });
    rtl::ReplaceWholeFile("ZOO.DAT", kNewText);
    rtl::SetFileFaultSeam({});
    using C = rtl::TFileCall;
    EXPECT_EQ(steps, (std::vector<C>{C::CreateBeside, C::Reserve, C::Write, C::Cut, C::Sync}));
    EXPECT_EQ(dir.Read("ZOO.DAT"), kNewText);
}

// A kill between the write and the cut: the seam stops the save right there.
TEST(RewriteInPlace, ACutThatNeverCameLeavesTheNewTextEndedByANul) {
    TempDir dir;
    dir.Write("ZOO.DAT", kNewText);
    RewriteOnly(rtl::TFileCall::Cut, EIO);
    EXPECT_EQ(ErrorOf([] { rtl::ReplaceWholeFile("ZOO.DAT", kOldText); }), "Stream write error");
    rtl::SetFileFaultSeam({});
    std::string left = dir.Read("ZOO.DAT");
    ASSERT_NE(left.find('\0'), std::string::npos);
    EXPECT_EQ(left.substr(0, left.find('\0')), kOldText);
}

// A kill at any call of a rewrite in place, both ways (a shorter text and a longer one): the file
// then reads as the old text or the new one, never the new text followed by the old one's tail.
// The kill is real: the save runs in a child that ends at once, right where the call would be.
TEST(RewriteInPlace, AKillAtAnyCallLeavesTheOldTextOrTheNew) {
    const std::string shortText = Repeated("short\r\n", 10);
    const std::string longText = Repeated("a longer line\r\n", 500);
    for (const auto& [from, to] : {std::pair(longText, shortText), std::pair(shortText, longText)}) {
        std::size_t calls = 0;
        {
            TempDir dir;
            dir.Write("ZOO.DAT", from);
            rtl::SetFileFaultSeam([&](rtl::TFileCall call, const std::string&) {
                ++calls;
                return call == rtl::TFileCall::CreateBeside ? EACCES : 0;
            });
            rtl::ReplaceWholeFile("ZOO.DAT", to);
            rtl::SetFileFaultSeam({});
            ASSERT_EQ(dir.Read("ZOO.DAT"), to);
        }
        ASSERT_GE(calls, 5u);
        for (std::size_t killedAt = 0; killedAt <= calls; ++killedAt) {
            TempDir dir;
            dir.Write("ZOO.DAT", from);
            pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                std::size_t seen = 0;
                rtl::SetFileFaultSeam([&](rtl::TFileCall call, const std::string&) {
                    if (seen++ == killedAt) ::_exit(0);
                    return call == rtl::TFileCall::CreateBeside ? EACCES : 0;
                });
                try {
                    rtl::ReplaceWholeFile("ZOO.DAT", to);
                } catch (...) {
                    ::_exit(1);
                }
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            std::vector<std::string> left = ReadLinesSlowly(dir.Read("ZOO.DAT"));
            SCOPED_TRACE((from.size() > to.size() ? "shorter, killed at call " : "longer, killed at call ") +
                         std::to_string(killedAt));
            EXPECT_TRUE(left == ReadLinesSlowly(from) || left == ReadLinesSlowly(to))
                << left.size() << " lines";
        }
    }
}

// --- what a replace carries over besides the bytes

// A POSIX ACL as the file system keeps it: the owner may read and write, "nobody" may read too.
std::string AclGrantingNobody() {
    auto put16 = [](std::string& s, unsigned v) {
        s += static_cast<char>(v & 0xFF);
        s += static_cast<char>(v >> 8);
    };
    auto put32 = [&](std::string& s, unsigned v) {
        put16(s, v & 0xFFFF);
        put16(s, v >> 16);
    };
    std::string acl;
    put32(acl, 2); // version
    const unsigned kUndefined = 0xFFFFFFFF;
    const struct {
        unsigned tag, perm, id;
    } entries[] = {{0x01, 6, kUndefined},
                   {0x02, 4, kNobody},
                   {0x04, 4, kUndefined},
                   {0x10, 4, kUndefined},
                   {0x20, 4, kUndefined}};
    for (const auto& e : entries) {
        put16(acl, e.tag);
        put16(acl, e.perm);
        put32(acl, e.id);
    }
    return acl;
}

std::string Attribute(const std::string& file, const char* name) {
    char value[256];
    ssize_t n = ::getxattr(file.c_str(), name, value, sizeof value);
    return n < 0 ? std::string("<none>") : std::string(value, static_cast<std::size_t>(n));
}

struct AttributeCase : NamedCase {
    const char* attribute;
    std::string value;
};

class AttributeTest : public ::testing::TestWithParam<AttributeCase> {
protected:
    void SetUp() override {
        dir.Write("ZOO.DAT", "old");
        const AttributeCase& c = GetParam();
        if (::setxattr("ZOO.DAT", c.attribute, c.value.data(), c.value.size(), 0) != 0)
            GTEST_SKIP() << "the file system takes no " << c.attribute << ": " << std::strerror(errno);
        before = StatOf("ZOO.DAT").st_ino;
    }
    TempDir dir;
    ino_t before = 0;
};

TEST_P(AttributeTest, GoesOverToTheNewFile) {
    rtl::ReplaceWholeFile("ZOO.DAT", "new");
    EXPECT_EQ(dir.Read("ZOO.DAT"), "new");
    EXPECT_NE(StatOf("ZOO.DAT").st_ino, before);
    EXPECT_EQ(Attribute("ZOO.DAT", GetParam().attribute), GetParam().value);
}

TEST_P(AttributeTest, ThatCannotGoOverKeepsTheFileRewrittenInPlace) {
    CallLog log(rtl::TFileCall::Attributes, EPERM);
    rtl::ReplaceWholeFile("ZOO.DAT", "new");
    EXPECT_EQ(dir.Read("ZOO.DAT"), "new");
    EXPECT_EQ(StatOf("ZOO.DAT").st_ino, before);
    EXPECT_EQ(Attribute("ZOO.DAT", GetParam().attribute), GetParam().value);
    EXPECT_EQ(Names(), std::vector<std::string>{"ZOO.DAT"});
}

INSTANTIATE_TEST_SUITE_P(Replace, AttributeTest,
                         ::testing::Values(AttributeCase{{"UserAttribute"}, "user.quazzle.note", "kept"},
                                           AttributeCase{
                                               {"Acl"}, "system.posix_acl_access", AclGrantingNobody()}),
                         CaseName());

// --- a file system without locks

TEST(Replace, AFileSystemWithoutLocksStillTakesSaves) {
    for (int error : {ENOLCK, EOPNOTSUPP}) {
        TempDir dir;
        dir.Write("wordlist.0", "cat\r\n");
        CallLog log(rtl::TFileCall::Lock, error);
        EXPECT_EQ(ErrorOf([] { rtl::ReplaceWholeFile("wordlist.0", "dog\r\n"); }), "") << error;
        EXPECT_EQ(rtl::CreateWholeFile("ZOO.DAT", "story"), 0) << error;
        EXPECT_EQ(dir.Read("wordlist.0"), "dog\r\n");
        EXPECT_EQ(Names(), (std::vector<std::string>{"ZOO.DAT", "wordlist.0"}));
    }
}

TEST(Sweep, ALeftoverThatCannotBeLockedIsKept) {
    TempDir dir;
    dir.Write(".ZOO.DAT.quazzle-temp-AbC123", "a save, perhaps under way");
    auto all = [](const std::string&) { return true; };
    {
        CallLog log(rtl::TFileCall::Lock, ENOLCK);
        EXPECT_EQ(rtl::SweepLeftovers(all), 0);
    }
    EXPECT_EQ(Names(), std::vector<std::string>{".ZOO.DAT.quazzle-temp-AbC123"});
    EXPECT_EQ(rtl::SweepLeftovers(all), 1);
    EXPECT_TRUE(Names().empty());
}

TEST(Sweep, TakesOnlyTheMarkedShapeAndSyncsTheFolder) {
    TempDir dir;
    for (const char* name : {".ZOO.DAT.quazzle-temp-AbC123", ".ZOO.DAT.backup", ".ZOO.DAT.AbC123",
                             ".ZOO.DAT.quazzle-temp-AbC12!", ".quazzle-temp-AbC123"})
        dir.Write(name, "x");
    CallLog log;
    EXPECT_EQ(rtl::SweepLeftovers([](const std::string& name) { return name == "ZOO.DAT"; }), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{".ZOO.DAT.AbC123", ".ZOO.DAT.backup",
                                                 ".ZOO.DAT.quazzle-temp-AbC12!", ".quazzle-temp-AbC123"}));
    ASSERT_FALSE(log.Calls.empty());
    EXPECT_EQ(log.Calls.back(), (Call{rtl::TFileCall::SyncFolder, "."}));
}

// A file written outside the working folder takes what killed saves of its own name left in its
// own folder, and nothing else: another name's, a user's look-alike, one a save still holds.
TEST(Sweep, TheLeftoversOfOneFileGoInItsOwnFolder) {
    TempDir dir;
    dir.MakeDir("out");
    for (const char* name : {".story.pdf.quazzle-temp-AbC123", ".story.pdf.quazzle-temp-Held01",
                             ".other.pdf.quazzle-temp-AbC123", ".story.pdf.backup"})
        dir.Write(std::string("out/") + name, "x");
    dir.MakeDir("out/.story.pdf.quazzle-temp-Folder");
    dir.Write(".story.pdf.quazzle-temp-AbC123", "in the working folder");
    int held = ::open((dir.Path() + "/out/.story.pdf.quazzle-temp-Held01").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    CallLog log;
    EXPECT_EQ(rtl::SweepLeftoversOf(dir.Path() + "/out/story.pdf"), 1);
    ::close(held);
    EXPECT_EQ(Names("out"),
              (std::vector<std::string>{".other.pdf.quazzle-temp-AbC123", ".story.pdf.backup",
                                        ".story.pdf.quazzle-temp-Folder", ".story.pdf.quazzle-temp-Held01"}));
    EXPECT_EQ(Names(), (std::vector<std::string>{".story.pdf.quazzle-temp-AbC123", "out"}));
    ASSERT_FALSE(log.Calls.empty());
    EXPECT_EQ(log.Calls.back(), (Call{rtl::TFileCall::SyncFolder, dir.Path() + "/out"}));
}

} // namespace

// --- making a marked folder: whole under its name or nothing there

namespace {

const std::string kMark = ".quazzle-seeding";

mode_t ModeOf(const std::string& name) {
    return StatOf(name).st_mode & 07777;
}

TEST(MarkedFolder, IsBuiltBesideLockedAndMarkedBeforeItTakesItsName) {
    TempDir dir;
    std::vector<std::string> atTheRename;
    bool locked = false;
    CallLog log(rtl::TFileCall::Read, 0, [&](rtl::TFileCall call) {
        if (call != rtl::TFileCall::Rename) return;
        atTheRename = Names();
        if (atTheRename.size() != 1) return;
        atTheRename.push_back(Names(atTheRename[0]).empty() ? "<empty>" : Names(atTheRename[0])[0]);
        int fd = ::open(atTheRename[0].c_str(), O_RDONLY | O_DIRECTORY);
        locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (fd >= 0) ::close(fd);
    });
    EXPECT_EQ(rtl::MakeMarkedFolder(dir.Path() + "/made", kMark), 0);
    using C = rtl::TFileCall;
    EXPECT_EQ(log.Kinds(), (std::vector<C>{C::CreateBeside, C::Open, C::Lock, C::CreateBeside, C::Attributes,
                                           C::Sync, C::Rename, C::SyncFolder}));
    ASSERT_EQ(atTheRename.size(), 2u);
    EXPECT_TRUE(atTheRename[0].starts_with(".made.quazzle-temp-")) << atTheRename[0];
    EXPECT_EQ(atTheRename[1], kMark);
    EXPECT_TRUE(locked);
    EXPECT_EQ(Names(), std::vector<std::string>{"made"});
    EXPECT_EQ(Names("made"), std::vector<std::string>{kMark});
    EXPECT_EQ(ModeOf("made"), rtl::CreationMode(0777));
}

// Both ways of making it: renamed into place, and made under its name where the file system
// refuses a rename that may not replace (EINVAL in place of the rename).
TEST(MarkedFolder, AFaultAtAnyCallLeavesNothingButAMarkedFolderAndSaysWhy) {
    for (bool inPlace : {false, true}) {
        auto seam = [inPlace](rtl::TFileCall call) {
            return inPlace && call == rtl::TFileCall::Rename ? EINVAL : 0;
        };
        std::size_t calls = 0;
        {
            TempDir dir;
            std::size_t seen = 0;
            rtl::SetFileFaultSeam([&](rtl::TFileCall call, const std::string&) {
                ++seen;
                return seam(call);
            });
            ASSERT_EQ(rtl::MakeMarkedFolder(dir.Path() + "/made", kMark), 0);
            rtl::SetFileFaultSeam({});
            calls = seen;
        }
        for (std::size_t failing = 0; failing < calls; ++failing) {
            TempDir dir;
            std::size_t seen = 0;
            bool failed = false;
            rtl::SetFileFaultSeam([&](rtl::TFileCall call, const std::string&) {
                if (int error = seam(call)) return (++seen, error);
                failed = failed || seen == failing;
                return seen++ == failing ? EIO : 0;
            });
            int result = rtl::MakeMarkedFolder(dir.Path() + "/made", kMark);
            rtl::SetFileFaultSeam({});
            SCOPED_TRACE(std::string(inPlace ? "in place, " : "renamed, ") + "call " +
                         std::to_string(failing));
            if (!failed) continue; // the rename that the file system refuses
            EXPECT_EQ(result, EIO);
            // Only the last call, the parent's sync, comes after the name is taken.
            std::vector<std::string> left = Names();
            if (failing + 1 == calls) {
                EXPECT_EQ(left, std::vector<std::string>{"made"});
                EXPECT_EQ(Names("made"), std::vector<std::string>{kMark});
            } else {
                EXPECT_TRUE(left.empty()) << left[0];
            }
        }
    }
}

TEST(MarkedFolder, WhereRenameCannotRefuseToReplaceItIsMadeUnderItsNameAndMarked) {
    TempDir dir;
    // Until its mark is in, the folder under its name has the mode a later start knows it by.
    mode_t whileUnmarked = 0;
    rtl::SetFileFaultSeam([&](rtl::TFileCall call, const std::string& name) {
        if (call == rtl::TFileCall::CreateBeside && name.ends_with("made/" + kMark))
            whileUnmarked = ModeOf("made");
        return call == rtl::TFileCall::Rename ? EINVAL : 0;
    });
    EXPECT_EQ(rtl::MakeMarkedFolder(dir.Path() + "/made", kMark), 0);
    rtl::SetFileFaultSeam({});
    EXPECT_EQ(whileUnmarked, 01700u);
    EXPECT_EQ(Names(), std::vector<std::string>{"made"});
    EXPECT_EQ(Names("made"), std::vector<std::string>{kMark});
    EXPECT_EQ(ModeOf("made"), rtl::CreationMode(0777));
}

TEST(MarkedFolder, MadeUnderItsNameItNeverGoesOverAFolderThatTookTheName) {
    TempDir dir;
    rtl::SetFileFaultSeam([&](rtl::TFileCall call, const std::string&) {
        if (call != rtl::TFileCall::Rename) return 0;
        dir.MakeDir("made");
        dir.Write("made/mine", "the user's");
        return EINVAL;
    });
    int result = rtl::MakeMarkedFolder(dir.Path() + "/made", kMark);
    rtl::SetFileFaultSeam({});
    EXPECT_EQ(result, EEXIST);
    EXPECT_EQ(Names(), std::vector<std::string>{"made"});
    EXPECT_EQ(Names("made"), std::vector<std::string>{"mine"});
}

// The sweep of what killed makings left: a fault at any of its calls keeps the unmade folder
// (a later making sweeps it), and the making goes on.
TEST(MarkedFolder, AFaultInTheSweepOfUnmadeFoldersKeepsThemAndTheMakingGoesOn) {
    for (rtl::TFileCall failing : {rtl::TFileCall::Open, rtl::TFileCall::Lock, rtl::TFileCall::Erase}) {
        TempDir dir;
        dir.MakeDir(".made.quazzle-temp-AbC123");
        dir.Write(".made.quazzle-temp-AbC123/" + kMark, "");
        bool failed = false;
        rtl::SetFileFaultSeam([&](rtl::TFileCall call, const std::string& name) {
            bool hit = !failed && call == failing && name.ends_with(".made.quazzle-temp-AbC123");
            failed = failed || hit;
            return hit ? EIO : 0;
        });
        EXPECT_EQ(rtl::MakeMarkedFolder(dir.Path() + "/made", kMark), 0);
        rtl::SetFileFaultSeam({});
        EXPECT_TRUE(failed);
        EXPECT_EQ(Names(), (std::vector<std::string>{".made.quazzle-temp-AbC123", "made"}));
        EXPECT_EQ(Names(".made.quazzle-temp-AbC123"), std::vector<std::string>{kMark});
    }
}

// A making that fell back to the folder's own name, killed with its first try beside it: the
// folder is there at the next start, so nothing makes it again; finishing it sweeps that try (not
// one a making under way holds, nor a user's folder of that shape holding more than the mark).
TEST(MarkedFolder, TheFirstTryOfAMakingUnderItsOwnNameGoesOnceTheFolderIsThere) {
    TempDir dir;
    dir.MakeDir("made");
    dir.Write("made/" + kMark, "");
    dir.MakeDir(".made.quazzle-temp-AbC123");
    dir.Write(".made.quazzle-temp-AbC123/" + kMark, "");
    dir.MakeDir(".made.quazzle-temp-Held01");
    dir.MakeDir(".made.quazzle-temp-Mine01");
    dir.Write(".made.quazzle-temp-Mine01/story", "the user's");
    int held = ::open((dir.Path() + "/.made.quazzle-temp-Held01").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    EXPECT_FALSE(rtl::FinishMarkedFolder(dir.Path() + "/made", kMark));
    ::close(held);
    EXPECT_EQ(Names(),
              (std::vector<std::string>{".made.quazzle-temp-Held01", ".made.quazzle-temp-Mine01", "made"}));
    EXPECT_EQ(Names("made"), std::vector<std::string>{kMark});
}

// What a making under its own name leaves when it is killed, and what looks like it but is not.
struct UnfinishedCase : NamedCase {
    mode_t mode;
    bool marked;
    const char* other; // a file of the user's in it
    bool finished;
};

class UnfinishedFolderTest : public ::testing::TestWithParam<UnfinishedCase> {};

TEST_P(UnfinishedFolderTest, IsFinishedOnlyWhenItIsOne) {
    const UnfinishedCase& c = GetParam();
    TempDir dir;
    dir.MakeDir("made");
    if (c.marked) dir.Write("made/" + kMark, "");
    if (c.other) dir.Write(std::string("made/") + c.other, "mine");
    dir.SetMode("made", c.mode);
    std::vector<std::string> before = Names("made");
    EXPECT_EQ(rtl::FinishMarkedFolder(dir.Path() + "/made", kMark), c.finished);
    if (c.finished) {
        EXPECT_EQ(Names("made"), std::vector<std::string>{kMark});
        EXPECT_EQ(ModeOf("made"), rtl::CreationMode(0777));
    } else {
        EXPECT_EQ(Names("made"), before);
        EXPECT_EQ(ModeOf("made"), c.mode);
    }
}

INSTANTIATE_TEST_SUITE_P(
    MarkedFolder, UnfinishedFolderTest,
    ::testing::Values(UnfinishedCase{{"KilledBeforeTheMark"}, 01700, false, nullptr, true},
                      UnfinishedCase{{"KilledAfterTheMark"}, 01700, true, nullptr, true},
                      UnfinishedCase{{"AnOrdinaryEmptyFolder"}, 0700, false, nullptr, false},
                      UnfinishedCase{{"AMarkedFolder"}, 0755, true, nullptr, false},
                      UnfinishedCase{{"HoldingAFileOfTheUsers"}, 01700, false, "mine", false}),
    CaseName());

} // namespace
