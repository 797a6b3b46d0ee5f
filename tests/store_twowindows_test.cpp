// Quazzle started twice on one folder: two windows, each with its own lists, writing the same
// files. Here the two are two sets of the store's controls in one process: window A is the main
// window's, window B a second set made beside it. B's whole change runs between A's load and A's
// change, as two processes take turns at the files; the save lock itself is tried from a process
// of its own.

#include "runtime/Errors.h"
#include "runtime/RunTime.h"
#include "runtime/SaveLock.h"
#include "store/LineFile.h"
#include "store/StoryStore.h"
#include "store/WordStore.h"
#include "tests/TestSupport.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <QWidget>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Items = std::vector<std::string>;
using Files = std::vector<std::pair<std::string, std::string>>;

const std::string kReadAgain = another_window::ListReadAgain;

std::string TypeGone(const std::string& type) {
    return another_window::Named(another_window::TypeGone, type);
}

// --- another process at the save lock

// In a child process, which lets go of every descriptor it was born with (one of them may be
// this process's own lock on the folder): the save lock taken on a folder opened anew, waiting for
// it or not, then `then` run. The child's exit status: 0 when it got the lock, 1 when it was held,
// 2 when something else failed.
pid_t StartOtherProcess(bool wait, const std::function<void()>& then = {}) {
    pid_t child = ::fork();
    if (child != 0) return child;
    if (::close_range(3, ~0U, 0) != 0)
        for (int fd = 3; fd < 1024; ++fd) ::close(fd);
    int folder = ::open(".", O_RDONLY | O_DIRECTORY);
    if (folder < 0) ::_exit(2);
    if (::flock(folder, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) ::_exit(errno == EWOULDBLOCK ? 1 : 2);
    if (then) then();
    ::_exit(0);
}

// The child's exit status, or -1 when it did not end within ten seconds (it is then killed).
int EndOf(pid_t child) {
    for (int i = 0; i < 1000; ++i) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return -1;
}

// Whether another process may take the save lock of the current folder just now.
bool OtherProcessMayLock() {
    return EndOf(StartOtherProcess(false)) == 0;
}

// Copies a file with nothing but system calls (all a child of a forked process may do).
void CopyRaw(const char* from, const char* to) {
    int in = ::open(from, O_RDONLY);
    int out = ::open(to, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    char buffer[4096];
    for (ssize_t n; in >= 0 && out >= 0 && (n = ::read(in, buffer, sizeof buffer)) > 0;)
        if (::write(out, buffer, static_cast<std::size_t>(n)) != n) break;
    ::close(in);
    ::close(out);
}

TEST(SaveLock, IsTakenOnceInAProcessAndKeepsOtherProcessesOut) {
    TempDir dir;
    EXPECT_FALSE(TSaveLock::Held());
    ASSERT_TRUE(OtherProcessMayLock());
    {
        TSaveLock save;
        EXPECT_TRUE(TSaveLock::Held());
        EXPECT_FALSE(OtherProcessMayLock());
        {
            // A save inside a save does not wait for itself, and leaves the outer one locked.
            TSaveLock inner;
            EXPECT_TRUE(TSaveLock::Held());
        }
        EXPECT_TRUE(TSaveLock::Held());
        EXPECT_FALSE(OtherProcessMayLock());
    }
    EXPECT_FALSE(TSaveLock::Held());
    EXPECT_TRUE(OtherProcessMayLock());
}

// --- the two windows

// The store's controls of one window, and what its commands do with them.
struct Window {
    TComboBox& Types;
    TListBox& Words;
    TEdit& Entry;
    TMemo& Memo;
    TListBox& Stories;

    // "&Word List": the types read, the first chosen and its words shown.
    void OpenWordList() {
        LoadTypes(Types);
        if (Types.Items().Count() > 0) Choose(0);
    }
    void Choose(int position) {
        Types.SetItemIndex(position);
        LoadWords(Words, position);
    }
    TAddWordResult Add(const std::string& word) {
        Entry.SetText(word);
        return AddWord(Types, Words, Entry);
    }
    void Delete(const std::string& word) {
        int at = Words.Items().IndexOf(word);
        ASSERT_GE(at, 0) << word;
        Words.SetItemIndex(at);
        DeleteWord(Types, Words);
    }
    TAddTypeResult NewType(const std::string& name) { return AddType(Types, Words, name); }
    void Erase() { EraseTypes(Types, Words); }
    bool Save(const std::string& text, const char* name) {
        Memo.SetText(text);
        return SaveStory(Memo, name);
    }
    Items TypeList() const { return Types.Items().GetAll(); }
    Items WordList() const { return Words.Items().GetAll(); }
};

// The second window's controls, made beside the program's.
struct OtherControls {
    QWidget Host;
    TComboBox Types{&Host};
    TListBox Words{&Host};
    TEdit Entry{&Host};
    TMemo Memo{&Host};
    TListBox Stories{&Host};

    OtherControls() {
        for (TListBox* list : {&Words, &Stories}) {
            TDesign sorted{list, 0, 0, 120, 140, nullptr, true, -1};
            sorted.Options = doSorted;
            list->ApplyDesign(sorted);
        }
    }
};

class TwoWindows : public ProgramTest {
protected:
    // The files written, the program started on them and the second window made.
    void Start(const Files& files) {
        for (const auto& [name, bytes] : files) dir->Write(name, bytes);
        StartProgram(false);
        other = std::make_unique<OtherControls>();
    }
    void StartBothOnTheWordList(const Files& files) {
        Start(files);
        A().OpenWordList();
        B().OpenWordList();
    }
    void TearDown() override {
        rtl::SetFileFaultSeam({});
        other.reset();
        ProgramTest::TearDown();
    }
    static Window A() {
        return {*Form1->ComboBox1, *Form1->ListBox1, *Form1->Edit2, *Form1->Memo1, *Form2->ListBox1};
    }
    Window B() { return {other->Types, other->Words, other->Entry, other->Memo, other->Stories}; }
    // Each file as it should be: its bytes, or absent.
    void ExpectFiles(const Files& present, const Items& absent = {}) const {
        for (const auto& [name, bytes] : present) {
            EXPECT_TRUE(dir->Exists(name)) << name;
            EXPECT_EQ(Printable(dir->Read(name)), Printable(bytes)) << name;
        }
        for (const auto& name : absent) EXPECT_FALSE(dir->Exists(name)) << name;
    }

    std::unique_ptr<OtherControls> other;
};

const Files kNounCat = {{TypeFileName, "noun\r\n"}, {"wordlist.0", "cat\r\n"}};
const Files kNounVerb = {
    {TypeFileName, "noun\r\nverb\r\n"}, {"wordlist.0", "cat\r\n"}, {"wordlist.1", "run\r\n"}};

// --- words: B's change between A's load and A's change

struct WordOrderRow {
    Files files;
    std::function<void(Window)> other, own; // B's change, then A's
    std::string onDisk;                     // wordlist.0 afterwards
    Items ownList;                          // A's list afterwards
    Items told = {kReadAgain};              // A's boxes
};
using WordOrder = Named<WordOrderRow>;

class WordOrders : public TwoWindows, public ::testing::WithParamInterface<WordOrder> {};

TEST_P(WordOrders, KeepBothWindowsChanges) {
    const WordOrder& c = GetParam();
    StartBothOnTheWordList(c.files);
    c.other(B());
    ASSERT_TRUE(dialogs->Calls.empty()) << "the other window is told nothing";
    c.own(A());
    ExpectFiles({{"wordlist.0", c.onDisk}, {TypeFileName, "noun\r\n"}});
    EXPECT_EQ(A().WordList(), c.ownList);
    EXPECT_EQ(A().Types.ItemIndex(), 0);
    EXPECT_EQ(dialogs->Texts(), c.told);
    EXPECT_TRUE(dialogs->Errors().empty());

    // A's list is now what the file holds: its next change says nothing.
    dialogs->Clear();
    A().Add("zebu");
    EXPECT_TRUE(dialogs->Calls.empty());
    Items after = c.ownList;
    after.push_back("zebu");
    EXPECT_EQ(TextLines(dir->Read("wordlist.0")), after);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, WordOrders,
    ::testing::Values(WordOrder{"AddAfterAnAdd",
                                {.files = kNounCat,
                                 .other = [](Window b) { b.Add("dog"); },
                                 .own = [](Window a) { EXPECT_EQ(a.Add("emu"), TAddWordResult::Added); },
                                 .onDisk = "cat\r\ndog\r\nemu\r\n",
                                 .ownList = {"cat", "dog", "emu"}}},
                      WordOrder{"DeleteAfterAnAdd",
                                {.files = kNounCat,
                                 .other = [](Window b) { b.Add("dog"); },
                                 .own = [](Window a) { a.Delete("cat"); },
                                 .onDisk = "dog\r\n",
                                 .ownList = {"dog"}}},
                      WordOrder{"AddAfterADelete",
                                {.files = {{TypeFileName, "noun\r\n"}, {"wordlist.0", "ant\r\ncat\r\n"}},
                                 .other = [](Window b) { b.Delete("cat"); },
                                 .own = [](Window a) { a.Add("emu"); },
                                 .onDisk = "ant\r\nemu\r\n",
                                 .ownList = {"ant", "emu"}}},
                      WordOrder{"DeleteAfterAnotherDelete",
                                {.files = {{TypeFileName, "noun\r\n"}, {"wordlist.0", "ant\r\ncat\r\n"}},
                                 .other = [](Window b) { b.Delete("ant"); },
                                 .own = [](Window a) { a.Delete("cat"); },
                                 .onDisk = "",
                                 .ownList = {}}},
                      // Gone already: nothing is left to write.
                      WordOrder{"DeleteAfterTheSameDelete",
                                {.files = {{TypeFileName, "noun\r\n"}, {"wordlist.0", "ant\r\ncat\r\n"}},
                                 .other = [](Window b) { b.Delete("cat"); },
                                 .own = [](Window a) { a.Delete("cat"); },
                                 .onDisk = "ant\r\n",
                                 .ownList = {"ant"}}},
                      // There already: the entry keeps the word, as for any word already listed.
                      WordOrder{"AddAfterTheSameAdd",
                                {.files = kNounCat,
                                 .other = [](Window b) { b.Add("dog"); },
                                 .own =
                                     [](Window a) {
                                         EXPECT_EQ(a.Add("DOG "), TAddWordResult::Ignored);
                                         EXPECT_EQ(a.Entry.Text(), "DOG ");
                                     },
                                 .onDisk = "cat\r\ndog\r\n",
                                 .ownList = {"cat", "dog"}}},
                      WordOrder{"AddAfterTheFirstWordOfAType",
                                {.files = {{TypeFileName, "noun\r\n"}},
                                 .other = [](Window b) { b.Add("dog"); },
                                 .own = [](Window a) { a.Add("emu"); },
                                 .onDisk = "dog\r\nemu\r\n",
                                 .ownList = {"dog", "emu"}}}),
    CaseName());

TEST_F(TwoWindows, EachWindowKeepsTheOthersWordsWhicheverGoesFirst) {
    StartBothOnTheWordList(kNounCat);
    A().Add("emu");
    B().Add("fox");
    A().Add("gnu");
    B().Delete("cat");
    ExpectFiles({{"wordlist.0", "emu\r\nfox\r\ngnu\r\n"}});
    EXPECT_EQ(A().WordList(), (Items{"cat", "emu", "fox", "gnu"}));
    EXPECT_EQ(B().WordList(), (Items{"emu", "fox", "gnu"}));
    EXPECT_EQ(dialogs->Texts(), (Items{kReadAgain, kReadAgain, kReadAgain}));
}

// --- types

TEST_F(TwoWindows, ATypeAfterTheOthersTypeGetsAWordFileOfItsOwn) {
    StartBothOnTheWordList(kNounCat);
    ASSERT_EQ(B().NewType("verb"), TAddTypeResult::Added);
    B().Add("run");
    ASSERT_TRUE(dialogs->Calls.empty());

    EXPECT_EQ(A().NewType("place"), TAddTypeResult::Added);
    ExpectFiles({{TypeFileName, "noun\r\nverb\r\nplace\r\n"}, {"wordlist.1", "run\r\n"}}, {"wordlist.2"});
    EXPECT_EQ(A().TypeList(), (Items{"noun", "verb", "place"}));
    EXPECT_EQ(A().Types.ItemIndex(), 2);
    EXPECT_EQ(A().WordList(), Items{});
    EXPECT_EQ(dialogs->Texts(), Items{kReadAgain});

    // Its words go to its own file; B's stay where they were.
    dialogs->Clear();
    A().Add("home");
    ExpectFiles({{"wordlist.2", "home\r\n"}, {"wordlist.1", "run\r\n"}, {"wordlist.0", "cat\r\n"}});
    EXPECT_TRUE(dialogs->Calls.empty());

    // B's next word finds A's type in the file, its own where it was.
    B().Add("walk");
    ExpectFiles({{"wordlist.1", "run\r\nwalk\r\n"}, {TypeFileName, "noun\r\nverb\r\nplace\r\n"}});
    EXPECT_EQ(B().TypeList(), (Items{"noun", "verb", "place"}));
    EXPECT_EQ(B().Types.ItemIndex(), 1);
    EXPECT_EQ(dialogs->Texts(), Items{kReadAgain});
}

TEST_F(TwoWindows, ATypeAfterTheOtherErasedTheListStartsItAgainEmpty) {
    StartBothOnTheWordList(kNounVerb);
    B().Erase();
    ExpectFiles({{TypeFileName, ""}}, {"wordlist.0", "wordlist.1"});

    EXPECT_EQ(A().NewType("place"), TAddTypeResult::Added);
    ExpectFiles({{TypeFileName, "place\r\n"}}, {"wordlist.0", "wordlist.1"});
    EXPECT_EQ(A().TypeList(), Items{"place"});
    EXPECT_EQ(A().Types.ItemIndex(), 0);
    EXPECT_EQ(A().WordList(), Items{});
    EXPECT_EQ(dialogs->Texts(), Items{kReadAgain});

    A().Add("home");
    ExpectFiles({{"wordlist.0", "home\r\n"}}, {"wordlist.1"});
}

TEST_F(TwoWindows, TheTwentiethTypeIsCountedInTheFile) {
    StartBothOnTheWordList({{TypeFileName, TypeFile(19)}});
    ASSERT_EQ(B().NewType("extra"), TAddTypeResult::Added);
    EXPECT_EQ(A().NewType("place"), TAddTypeResult::Full);
    ExpectFiles({{TypeFileName, TypeFile(19) + "extra\r\n"}}, {"wordlist.19"});
    EXPECT_EQ(A().Types.Items().Count(), 20);
    EXPECT_EQ(dialogs->Texts(), (Items{kReadAgain, "Twenty types: full"}));
}

TEST_F(TwoWindows, ATypeTheOtherAddedTooIsNotAddedTwice) {
    StartBothOnTheWordList(kNounCat);
    B().NewType("verb");
    EXPECT_EQ(A().NewType(" Verb"), TAddTypeResult::Ignored);
    ExpectFiles({{TypeFileName, "noun\r\nverb\r\n"}});
    // The chosen type stays chosen, its words shown.
    EXPECT_EQ(A().TypeList(), (Items{"noun", "verb"}));
    EXPECT_EQ(A().Types.ItemIndex(), 0);
    EXPECT_EQ(A().WordList(), Items{"cat"});
    EXPECT_EQ(dialogs->Texts(), Items{kReadAgain});
}

// --- a word after the other window changed the types

TEST_F(TwoWindows, AWordAfterTheOtherAddedATypeGoesToItsOwnFile) {
    StartBothOnTheWordList(kNounCat);
    B().NewType("verb");
    EXPECT_EQ(A().Add("dog"), TAddWordResult::Added);
    ExpectFiles({{"wordlist.0", "cat\r\ndog\r\n"}, {TypeFileName, "noun\r\nverb\r\n"}}, {"wordlist.1"});
    EXPECT_EQ(A().TypeList(), (Items{"noun", "verb"}));
    EXPECT_EQ(A().Types.ItemIndex(), 0);
    EXPECT_EQ(dialogs->Texts(), Items{kReadAgain});
}

TEST_F(TwoWindows, AWordFollowsItsTypeToWhereItStandsNow) {
    StartBothOnTheWordList(kNounVerb);
    // B starts the list again with verb first: noun is at position 1 now.
    B().Erase();
    B().NewType("verb");
    B().NewType("noun");
    B().Add("ant");
    ExpectFiles({{TypeFileName, "verb\r\nnoun\r\n"}, {"wordlist.1", "ant\r\n"}}, {"wordlist.0"});

    EXPECT_EQ(A().Add("dog"), TAddWordResult::Added);
    ExpectFiles({{"wordlist.1", "ant\r\ndog\r\n"}}, {"wordlist.0"});
    EXPECT_EQ(A().Types.ItemIndex(), 1);
    EXPECT_EQ(A().WordList(), (Items{"ant", "dog"}));
    EXPECT_EQ(dialogs->Texts(), Items{kReadAgain});
}

// The type went with the other window's erase: nothing is written, and the box says why.
struct GoneRow {
    std::function<void(Window)> own;
};
using GoneCase = Named<GoneRow>;

class GoneType : public TwoWindows, public ::testing::WithParamInterface<GoneCase> {};

TEST_P(GoneType, WritesNothingAndSaysSo) {
    StartBothOnTheWordList(kNounVerb);
    B().Erase();
    GetParam().own(A());
    ExpectFiles({{TypeFileName, ""}}, {"wordlist.0", "wordlist.1"});
    EXPECT_EQ(A().TypeList(), Items{});
    EXPECT_EQ(A().Types.ItemIndex(), -1);
    EXPECT_EQ(A().Types.Text(), "noun");
    EXPECT_EQ(A().WordList(), Items{});
    EXPECT_EQ(dialogs->Texts(), Items{TypeGone("noun")});

    // Nothing chosen, the next word is ignored as for any word without a type.
    dialogs->Clear();
    EXPECT_EQ(A().Add("emu"), TAddWordResult::Ignored);
    EXPECT_TRUE(dialogs->Calls.empty());
    ExpectFiles({}, {"wordlist.0"});
}

INSTANTIATE_TEST_SUITE_P(Changes, GoneType,
                         ::testing::Values(GoneCase{"Add", {[](Window a) {
                                                        EXPECT_EQ(a.Add("dog"), TAddWordResult::Ignored);
                                                        EXPECT_EQ(a.Entry.Text(), "dog");
                                                    }}},
                                           GoneCase{"Delete", {[](Window a) { a.Delete("cat"); }}}),
                         CaseName());

// --- the lock from the look to the write

// B's whole change made from inside A's first file call of its look: A sees it. Another process
// asking for the lock at that moment waits until A's write is done, and then finds it on disk.
TEST_F(TwoWindows, AChangeAtTheLookIsSeenAndAnotherProcessWaitsForTheWrite) {
    StartBothOnTheWordList(kNounCat);
    bool started = false;
    pid_t waiting = -1;
    bool lockedAtTheLook = false;
    rtl::SetFileFaultSeam([&](rtl::TFileCall call, const std::string&) {
        if (call != rtl::TFileCall::Open || started) return 0;
        started = true;
        lockedAtTheLook = TSaveLock::Held() && !OtherProcessMayLock();
        waiting = StartOtherProcess(true, [] { CopyRaw("wordlist.0", "seen"); });
        B().Add("dog");
        return 0;
    });
    A().Add("emu");
    rtl::SetFileFaultSeam({});

    ASSERT_TRUE(started);
    EXPECT_TRUE(lockedAtTheLook);
    EXPECT_EQ(EndOf(waiting), 0);
    ExpectFiles({{"wordlist.0", "cat\r\ndog\r\nemu\r\n"}, {"seen", "cat\r\ndog\r\nemu\r\n"}});
    EXPECT_EQ(dialogs->Texts(), Items{kReadAgain});
    EXPECT_FALSE(TSaveLock::Held());
}

// No box waits with the lock held: the other process gets it while A's box is up.
TEST_F(TwoWindows, TheBoxComesAfterTheLockIsLetGo) {
    StartBothOnTheWordList(kNounCat);
    B().Add("dog");
    std::vector<bool> free;
    SetDialogSeam([&](const TDialogCall&) {
        free.push_back(!TSaveLock::Held() && OtherProcessMayLock());
        return mrOk;
    });
    A().Add("emu");
    EXPECT_EQ(free, std::vector<bool>{true});
}

// --- a story saved in both windows

struct StoryRow {
    TModalResult answer;
    std::string onDisk;
    bool saved;
};
using StoryCase = Named<StoryRow>;

class StorySavedTwice : public TwoWindows, public ::testing::WithParamInterface<StoryCase> {};

TEST_P(StorySavedTwice, AsksBeforeReplacingTheOthers) {
    const StoryCase& c = GetParam();
    Start({{"ZOO.DAT", "old\nstory"}});
    LoadStory(A().Memo, "ZOO");
    LoadStory(B().Memo, "ZOO");
    ASSERT_TRUE(B().Save("theirs", "ZOO"));
    ASSERT_TRUE(dialogs->Calls.empty());

    dialogs->Answers = {c.answer};
    EXPECT_EQ(A().Save("mine", "ZOO"), c.saved);
    ExpectFiles({{"ZOO.DAT", c.onDisk}});
    EXPECT_EQ(A().Memo.Text(), "mine");
    ASSERT_EQ(dialogs->Calls.size(), 1u);
    const TDialogCall& asked = dialogs->Calls[0];
    EXPECT_EQ(asked.Kind, TDialogKind::Confirm);
    EXPECT_EQ(asked.Text,
              "ZOO.DAT was changed by another Quazzle window since it was opened.\r\nReplace it?");
    EXPECT_TRUE(asked.NoByDefault);

    // Replaced, the file is this window's own; kept, it still is not.
    dialogs->Clear();
    A().Save("mine again", "ZOO");
    EXPECT_EQ(dialogs->Calls.size(), c.saved ? 0u : 1u);
    ExpectFiles({{"ZOO.DAT", c.saved ? "mine again" : "theirs"}});
}

INSTANTIATE_TEST_SUITE_P(Answers, StorySavedTwice,
                         ::testing::Values(StoryCase{"Yes", {mrYes, "mine", true}},
                                           StoryCase{"No", {mrNo, "theirs", false}}),
                         CaseName());

class NewStoryNamedTwice : public TwoWindows, public ::testing::WithParamInterface<StoryCase> {};

TEST_P(NewStoryNamedTwice, AsksBeforeReplacingTheOthers) {
    const StoryCase& c = GetParam();
    Start({});
    // Both windows found the name free.
    ShortString mine, theirs;
    ASSERT_TRUE(CheckStoryName("frog", A().Stories, mine));
    ASSERT_TRUE(CheckStoryName("Frog", B().Stories, theirs));
    B().Memo.SetText("theirs");
    ASSERT_TRUE(AddStory(B().Stories, B().Memo, theirs));

    dialogs->Answers = {c.answer};
    A().Memo.SetText("mine");
    EXPECT_EQ(AddStory(A().Stories, A().Memo, mine), c.saved);
    ExpectFiles({{"FROG.DAT", c.onDisk}});
    EXPECT_EQ(A().Stories.Items().GetAll(), Items{"FROG"});
    EXPECT_EQ(dialogs->Texts(),
              Items{"Another Quazzle window has saved a story as FROG.DAT.\r\nReplace it?"});
}

INSTANTIATE_TEST_SUITE_P(Answers, NewStoryNamedTwice,
                         ::testing::Values(StoryCase{"Yes", {mrYes, "mine", true}},
                                           StoryCase{"No", {mrNo, "theirs", false}}),
                         CaseName());

TEST_F(TwoWindows, AStoryTheOtherDeletedIsAskedForBeforeItIsWrittenAgain) {
    Start({{"ZOO.DAT", "old"}});
    LoadStory(A().Memo, "ZOO");
    B().Stories.Items().Add("ZOO");
    DeleteStory(B().Stories, 0);
    ASSERT_FALSE(dir->Exists("ZOO.DAT"));

    dialogs->Answers = {mrYes};
    EXPECT_TRUE(A().Save("mine", "ZOO"));
    ExpectFiles({{"ZOO.DAT", "mine"}});
    EXPECT_EQ(dialogs->Texts(),
              Items{"ZOO.DAT was changed by another Quazzle window since it was opened.\r\nReplace it?"});
}

// The other window saves again while this one asks: the Yes was for what the user was shown, so
// the user is asked again.
TEST_F(TwoWindows, AStoryChangedAgainWhileAskingIsAskedForAgain) {
    Start({{"ZOO.DAT", "old"}});
    LoadStory(A().Memo, "ZOO");
    LoadStory(B().Memo, "ZOO");
    B().Save("theirs", "ZOO");
    std::vector<TModalResult> answers = {mrYes, mrNo};
    int asked = 0;
    SetDialogSeam([&](const TDialogCall&) {
        if (asked == 0) B().Save("theirs again", "ZOO");
        return answers[static_cast<std::size_t>(asked++)];
    });
    EXPECT_FALSE(A().Save("mine", "ZOO"));
    EXPECT_EQ(asked, 2);
    ExpectFiles({{"ZOO.DAT", "theirs again"}});
}

// B's save made from inside A's look at the story file: A sees it and asks.
TEST_F(TwoWindows, AStorySavedAtTheLookIsSeen) {
    Start({{"ZOO.DAT", "old"}});
    LoadStory(A().Memo, "ZOO");
    LoadStory(B().Memo, "ZOO");
    bool started = false;
    rtl::SetFileFaultSeam([&](rtl::TFileCall call, const std::string&) {
        if (call != rtl::TFileCall::Open || started) return 0;
        started = true;
        B().Save("theirs", "ZOO");
        return 0;
    });
    dialogs->Answers = {mrNo};
    EXPECT_FALSE(A().Save("mine", "ZOO"));
    rtl::SetFileFaultSeam({});
    ASSERT_TRUE(started);
    ExpectFiles({{"ZOO.DAT", "theirs"}});
    EXPECT_EQ(dialogs->Calls.size(), 1u);
}

// --- one window alone: no box, and the bytes as they always were

struct AloneRow {
    Files files;
    std::function<void(Window, const TempDir&)> steps;
    Files onDisk;
    Items absent = {};
    Items told = {};
};
using Alone = Named<AloneRow>;

class OneWindow : public TwoWindows, public ::testing::WithParamInterface<Alone> {};

TEST_P(OneWindow, SavesWithoutABoxAsBefore) {
    const Alone& c = GetParam();
    Start(c.files);
    A().OpenWordList();
    c.steps(A(), *dir);
    ExpectFiles(c.onDisk, c.absent);
    EXPECT_EQ(dialogs->Texts(), c.told);
}

// A save that fails, shown as the window shows it, then the file made writable again.
void Failing(const TempDir& dir, const char* file, const std::function<void()>& change) {
    dir.SetMode(file, 0444);
    EXPECT_EQ(ErrorOf(change), std::string("Cannot create file ") + file);
    dir.SetMode(file, 0644);
}

INSTANTIATE_TEST_SUITE_P(
    Saves, OneWindow,
    ::testing::Values(
        Alone{"WordFileWithLfEnds",
              {.files = {{TypeFileName, "noun\n"}, {"wordlist.0", "dog\ncat\n"}},
               .steps = [](Window a, const TempDir&) { a.Add("emu"); },
               .onDisk = {{"wordlist.0", "cat\r\ndog\r\nemu\r\n"}, {TypeFileName, "noun\n"}}}},
        Alone{"WordFileWithLoneCrsAndNoLastBreak",
              {.files = {{TypeFileName, "noun\r\n"}, {"wordlist.0", "cat\rdog"}},
               .steps = [](Window a, const TempDir&) { a.Delete("cat"); },
               .onDisk = {{"wordlist.0", "dog\r\n"}}}},
        Alone{"MissingWordFile",
              {.files = {{TypeFileName, "noun\r\n"}},
               .steps =
                   [](Window a, const TempDir&) {
                       a.Add("cat");
                       a.Add("ant");
                   },
               .onDisk = {{"wordlist.0", "ant\r\ncat\r\n"}}}},
        Alone{"EmptyWordFile",
              {.files = {{TypeFileName, "noun\r\n"}, {"wordlist.0", ""}},
               .steps = [](Window a, const TempDir&) { a.Add("cat"); },
               .onDisk = {{"wordlist.0", "cat\r\n"}}}},
        Alone{"BlankLinesAndAnUnsortedFile",
              {.files = {{TypeFileName, "noun\r\n"}, {"wordlist.0", "dog\r\n\r\n  \r\nCat\r\n"}},
               .steps = [](Window a, const TempDir&) { a.Add("emu"); },
               .onDisk = {{"wordlist.0", "\r\n  \r\nCat\r\ndog\r\nemu\r\n"}}}},
        Alone{"TextEndingAtCtrlZ",
              {.files = {{TypeFileName, "noun\r\n"}, {"wordlist.0", "cat\r\n\x1Ajunk\r\n"}},
               .steps = [](Window a, const TempDir&) { a.Add("dog"); },
               .onDisk = {{"wordlist.0", "cat\r\ndog\r\n"}}}},
        Alone{"TextEndingAtNul",
              {.files = {{TypeFileName, "noun\r\n"}, {"wordlist.0", std::string("cat\r\ndog\0junk", 13)}},
               .steps = [](Window a, const TempDir&) { a.Add("emu"); },
               .onDisk = {{"wordlist.0", "cat\r\ndog\r\nemu\r\n"}}}},
        Alone{"LineCutTo255",
              {.files = {{TypeFileName, "noun\r\n"}, {"wordlist.0", std::string(300, 'x')}},
               .steps = [](Window a, const TempDir&) { a.Add("emu"); },
               .onDisk = {{"wordlist.0", "emu\r\n" + std::string(255, 'x') + "\r\n"}}}},
        // Such a word reads back as less than itself; the next save still knows the file.
        Alone{"AWordThatEndsTheTextWhenReadBack",
              {.files = kNounCat,
               .steps =
                   [](Window a, const TempDir&) {
                       a.Add("a\x1A"
                             "b");
                       a.Add("dog");
                   },
               .onDisk = {{"wordlist.0", "a\x1A"
                                         "b\r\ncat\r\ndog\r\n"}}}},
        Alone{"TypeFileWithLfEnds",
              {.files = {{TypeFileName, "noun\nverb"}},
               .steps = [](Window a, const TempDir&) { a.NewType("Place"); },
               .onDisk = {{TypeFileName, "noun\r\nverb\r\nplace\r\n"}}}},
        Alone{"TwentyFiveTypes",
              {.files = {{TypeFileName, TypeFile(25)}},
               .steps = [](Window a, const TempDir&) { a.NewType("place"); },
               .onDisk = {{TypeFileName, TypeFile(25)}},
               .told = {"Twenty types: full"}}},
        Alone{"NoTypeFile",
              {.files = {},
               .steps =
                   [](Window a, const TempDir&) {
                       a.NewType("noun");
                       a.Add("cat");
                   },
               .onDisk = {{TypeFileName, "noun\r\n"}, {"wordlist.0", "cat\r\n"}}}},
        Alone{"EraseThenAType",
              {.files = kNounVerb,
               .steps =
                   [](Window a, const TempDir&) {
                       a.Erase();
                       a.NewType("place");
                   },
               .onDisk = {{TypeFileName, "place\r\n"}},
               .absent = {"wordlist.0", "wordlist.1"}}},
        // After a save that failed the next one writes the list, the failed change with it.
        Alone{"AWordAfterAFailedWord",
              {.files = kNounCat,
               .steps =
                   [](Window a, const TempDir& d) {
                       Failing(d, "wordlist.0", [&] { a.Add("dog"); });
                       a.Add("emu");
                   },
               .onDisk = {{"wordlist.0", "cat\r\ndog\r\nemu\r\n"}}}},
        Alone{"ADeleteAfterAFailedDelete",
              {.files = {{TypeFileName, "noun\r\n"}, {"wordlist.0", "ant\r\ncat\r\n"}},
               .steps =
                   [](Window a, const TempDir& d) {
                       Failing(d, "wordlist.0", [&] { a.Delete("ant"); });
                       a.Delete("cat");
                   },
               .onDisk = {{"wordlist.0", ""}}}},
        Alone{"ATypeAfterAFailedType",
              {.files = kNounCat,
               .steps =
                   [](Window a, const TempDir& d) {
                       Failing(d, TypeFileName, [&] { a.NewType("verb"); });
                       a.NewType("place");
                   },
               .onDisk = {{TypeFileName, "noun\r\nverb\r\nplace\r\n"}}}},
        Alone{"ATypeAfterAFailedErase",
              {.files = kNounCat,
               .steps =
                   [](Window a, const TempDir& d) {
                       Failing(d, TypeFileName, [&] { a.Erase(); });
                       a.NewType("place");
                   },
               .onDisk = {{TypeFileName, "place\r\n"}, {"wordlist.0", "cat\r\n"}}}},
        // Read-only, the word file was read as none; it cannot be written either.
        Alone{"ReadOnlyWordFile",
              {.files = kNounCat,
               .steps =
                   [](Window a, const TempDir& d) {
                       d.SetMode("wordlist.0", 0444);
                       a.OpenWordList();
                       EXPECT_EQ(ErrorOf([&] { a.Add("dog"); }), "Cannot create file wordlist.0");
                       EXPECT_EQ(a.WordList(), Items{"dog"});
                   },
               .onDisk = {{"wordlist.0", "cat\r\n"}}}}),
    CaseName());

// A story alone: what it was opened with, or a new name, is saved without a question.
struct AloneStoryRow {
    Files files;
    std::function<void(Window)> steps;
    Files onDisk;
};
using AloneStory = Named<AloneStoryRow>;

class OneEditor : public TwoWindows, public ::testing::WithParamInterface<AloneStory> {};

TEST_P(OneEditor, SavesWithoutAQuestionAsBefore) {
    const AloneStory& c = GetParam();
    Start(c.files);
    c.steps(A());
    ExpectFiles(c.onDisk);
    EXPECT_TRUE(dialogs->Calls.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Saves, OneEditor,
    ::testing::Values(AloneStory{"OpenedAndSaved",
                                 {.files = {{"ZOO.DAT", "a\nb\rc\r\n"}},
                                  .steps =
                                      [](Window a) {
                                          LoadStory(a.Memo, "ZOO");
                                          EXPECT_EQ(a.Memo.Text(), "a\r\nb\r\nc\r\n");
                                          EXPECT_TRUE(SaveStory(a.Memo, "ZOO"));
                                      },
                                  .onDisk = {{"ZOO.DAT", "a\r\nb\r\nc\r\n"}}}},
                      AloneStory{"SavedTwice",
                                 {.files = {{"ZOO.DAT", "old"}},
                                  .steps =
                                      [](Window a) {
                                          LoadStory(a.Memo, "ZOO");
                                          a.Save("one", "ZOO");
                                          a.Save("two", "ZOO");
                                      },
                                  .onDisk = {{"ZOO.DAT", "two"}}}},
                      AloneStory{"ShownOnlyUpToItsNul",
                                 {.files = {{"ZOO.DAT", std::string("kept\0gone", 9)}},
                                  .steps =
                                      [](Window a) {
                                          LoadStory(a.Memo, "ZOO");
                                          EXPECT_EQ(a.Memo.Text(), "kept");
                                          a.Save("kept!", "ZOO");
                                      },
                                  .onDisk = {{"ZOO.DAT", "kept!"}}}},
                      AloneStory{"LowerCaseFileName",
                                 {.files = {{"zoo.dat", "old"}},
                                  .steps =
                                      [](Window a) {
                                          LoadStory(a.Memo, "ZOO");
                                          a.Save("new", "ZOO");
                                      },
                                  .onDisk = {{"zoo.dat", "new"}}}},
                      AloneStory{"NewName",
                                 {.files = {},
                                  .steps =
                                      [](Window a) {
                                          a.Memo.SetText("One\r\ntwo");
                                          EXPECT_TRUE(AddStory(a.Stories, a.Memo, "FROG"));
                                          EXPECT_TRUE(a.Save("One\r\ntwo\r\n", "FROG"));
                                      },
                                  .onDisk = {{"FROG.DAT", "One\r\ntwo\r\n"}}}},
                      // An editor that never read the story writes it as before.
                      AloneStory{"NeverRead",
                                 {.files = {{"ZOO.DAT", "old"}},
                                  .steps = [](Window a) { EXPECT_TRUE(a.Save("new", "ZOO")); },
                                  .onDisk = {{"ZOO.DAT", "new"}}}},
                      AloneStory{"SavedAfterAFailedSave",
                                 {.files = {{"ZOO.DAT", "old"}},
                                  .steps =
                                      [](Window a) {
                                          LoadStory(a.Memo, "ZOO");
                                          {
                                              FileSizeLimit full(2);
                                              EXPECT_EQ(ErrorOf([&] { a.Save("far too long", "ZOO"); }),
                                                        "Stream write error");
                                          }
                                          a.Save("fits", "ZOO");
                                      },
                                  .onDisk = {{"ZOO.DAT", "fits"}}}}),
    CaseName());

} // namespace
