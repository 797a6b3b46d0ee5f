// The print and speech module's file, looked over before it is loaded. Each damage an install can
// come to is made on a copy of the module built here: the loader would die of a copy cut short,
// and the program says what is wrong instead and goes on with its story.

#include "tests/TestSupport.h"

#include "controls/Dialogs.h"
#include "controls/MediaLoader.h"
#include "controls/Speech.h"
#include "ui/Unit1.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

using Strings = std::vector<std::string>;

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The module built here, which a program run from the build tree takes.
std::string BuiltModule() {
    SetMediaModulePath({});
    return MediaModulePath();
}

// What the program says of a module file with this fault.
std::string Damaged(const std::string& file, const std::string& fault) {
    std::string text = MediaModuleDamagedMessage;
    text.replace(text.find("%s"), 2, file + " " + fault);
    return text;
}

// --- the damage, each made on a copy of the built module

using TDamage = std::function<void(const fs::path& copy)>;

TDamage CutTo(std::function<std::uintmax_t(std::uintmax_t size)> length) {
    return [length](const fs::path& copy) { fs::resize_file(copy, length(fs::file_size(copy))); };
}

TDamage CutTo(std::uintmax_t length) {
    return CutTo([length](std::uintmax_t) { return length; });
}

TDamage InPlace(std::function<void(const fs::path& copy)> make) {
    return [make](const fs::path& copy) {
        fs::remove(copy);
        make(copy);
    };
}

// The copy's bytes, changed: `change` has them, its ELF header read out and written back.
TDamage Patched(std::function<void(std::string& bytes, Elf64_Ehdr& head)> change) {
    return [change](const fs::path& copy) {
        std::string bytes = ReadBytes(copy);
        ASSERT_GE(bytes.size(), sizeof(Elf64_Ehdr));
        Elf64_Ehdr head;
        std::memcpy(&head, bytes.data(), sizeof head);
        change(bytes, head);
        std::memcpy(bytes.data(), &head, sizeof head);
        WriteBytes(copy, bytes);
    };
}

TDamage InHeader(std::function<void(Elf64_Ehdr& head)> change) {
    return Patched([change](std::string&, Elf64_Ehdr& head) { change(head); });
}

// The last loaded segment said to reach one byte past the file's end.
void SegmentPastTheEnd(std::string& bytes, Elf64_Ehdr& head) {
    std::size_t last = 0;
    for (std::size_t i = 0; i < head.e_phnum; ++i) {
        Elf64_Phdr segment;
        std::memcpy(&segment, bytes.data() + head.e_phoff + i * sizeof segment, sizeof segment);
        if (segment.p_type == PT_LOAD) last = i;
    }
    Elf64_Phdr segment;
    char* at = bytes.data() + head.e_phoff + last * sizeof segment;
    std::memcpy(&segment, at, sizeof segment);
    segment.p_filesz = bytes.size() - segment.p_offset + 1;
    segment.p_memsz = std::max(segment.p_memsz, segment.p_filesz);
    std::memcpy(at, &segment, sizeof segment);
}

// A section of the copy's, and where its name lies among the bytes.
struct TSection {
    Elf64_Shdr Header{};
    std::size_t NameAt = 0;
};

TSection SectionNamed(const std::string& bytes, const Elf64_Ehdr& head, std::string_view name) {
    auto header = [&](std::size_t i) {
        Elf64_Shdr read;
        std::memcpy(&read, bytes.data() + head.e_shoff + i * sizeof read, sizeof read);
        return read;
    };
    const Elf64_Shdr names = header(head.e_shstrndx);
    for (std::size_t i = 0; i < head.e_shnum; ++i) {
        TSection section{header(i), names.sh_offset + header(i).sh_name};
        if (bytes.c_str() + section.NameAt == name) return section;
    }
    ADD_FAILURE() << "no section " << name;
    return {};
}

// The mark's last byte, the interface's count, counted up.
void AnotherBuildsMark(std::string& bytes, Elf64_Ehdr& head) {
    const Elf64_Shdr mark = SectionNamed(bytes, head, kMediaMarkSection).Header;
    ASSERT_GT(mark.sh_size, 1u);
    ASSERT_EQ(
        bytes.compare(mark.sh_offset, std::strlen(QUAZZLE_MEDIA_MARK_PREFIX), QUAZZLE_MEDIA_MARK_PREFIX), 0);
    ++bytes[mark.sh_offset + mark.sh_size - 2];
}

// The mark's section under another name: the mark is found by its section, not by its words.
void MarkUnderAnotherName(std::string& bytes, Elf64_Ehdr& head) {
    if (std::size_t at = SectionNamed(bytes, head, kMediaMarkSection).NameAt) bytes[at + 1] = 'Q';
}

std::uint16_t AnotherMachine(std::uint16_t machine) {
    return machine == EM_X86_64 ? EM_AARCH64 : EM_X86_64;
}

struct DamageCase : NamedCase {
    TDamage damage;
    const char* fault; // what is said of the file
};

const char* const kCutShort = "is cut short";
const char* const kNotAModule = "is not a program module";
const char* const kAnotherMachine = "is built for another machine";

const DamageCase kDamages[] = {
    {{"Missing"}, [](const fs::path& copy) { fs::remove(copy); }, "is missing"},
    {{"Empty"}, CutTo(0), "is empty"},
    {{"AFolderInItsPlace"}, InPlace([](const fs::path& copy) { fs::create_directory(copy); }), "is a folder"},
    // Opened without waiting for a writer that never comes.
    {{"APipeInItsPlace"},
     InPlace([](const fs::path& copy) { ASSERT_EQ(::mkfifo(copy.c_str(), 0600), 0); }),
     "is not a file"},
    {{"CutTo1Byte"}, CutTo(1), kCutShort},
    {{"CutTo64Bytes"}, CutTo(64), kCutShort}, // its ELF header whole, and nothing more
    {{"CutTo4096Bytes"}, CutTo(4096), kCutShort},
    {{"CutTo20000Bytes"}, CutTo(20000), kCutShort},
    {{"CutInHalf"}, CutTo([](std::uintmax_t size) { return size / 2; }), kCutShort},
    {{"LastByteCut"}, CutTo([](std::uintmax_t size) { return size - 1; }), kCutShort},
    {{"ASegmentPastItsEnd"}, Patched(SegmentPastTheEnd), kCutShort},
    {{"Text"}, [](const fs::path& copy) { WriteBytes(copy, "not a program\n"); }, kNotAModule},
    {{"TextStartingLikeOne"},
     [](const fs::path& copy) { WriteBytes(copy, ELFMAG + std::string(80, '?')); },
     kNotAModule},
    {{"AnObjectFile"}, InHeader([](Elf64_Ehdr& head) { head.e_type = ET_REL; }), kNotAModule},
    {{"AnotherMachine"},
     InHeader([](Elf64_Ehdr& head) { head.e_machine = AnotherMachine(head.e_machine); }),
     kAnotherMachine},
    {{"ThirtyTwoBit"},
     InHeader([](Elf64_Ehdr& head) { head.e_ident[EI_CLASS] = ELFCLASS32; }),
     kAnotherMachine},
    {{"BigEndian"}, InHeader([](Elf64_Ehdr& head) { head.e_ident[EI_DATA] = ELFDATA2MSB; }), kAnotherMachine},
    {{"AnotherBuildsMark"}, Patched(AnotherBuildsMark), "is from another build of Quazzle"},
    {{"NoMark"}, Patched(MarkUnderAnotherName), "is not Quazzle's print and speech module"},
};

class ModuleCopyTest : public ::testing::Test {
protected:
    void TearDown() override { SetMediaModulePath({}); }
    // A copy of the built module, damaged, where the module is looked for.
    std::string DamagedCopy(const TDamage& damage) {
        const std::string copy = dir.Path() + "/quazzle-media.so";
        fs::copy_file(BuiltModule(), copy);
        damage(copy);
        SetMediaModulePath(copy);
        return copy;
    }
    TempDir dir;
};

class DamagedModuleTest : public ModuleCopyTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedModuleTest, IsRefusedBeforeItIsLoadedAndTheReadingSaysWhy) {
    std::string copy;
    ASSERT_NO_FATAL_FAILURE(copy = DamagedCopy(GetParam().damage));
    const std::string said = Damaged(copy, GetParam().fault);
    std::string why;
    EXPECT_EQ(MediaModule(&why), nullptr);
    EXPECT_EQ(why, said);
    // Read aloud in the window, and on the terminal: the module's fault, not the engine's.
    EXPECT_EQ(StartSpeaking("A story"), said);
    EXPECT_FALSE(Speaking());
    EXPECT_EQ(SpeakToEnd("A story"), said);
}

INSTANTIATE_TEST_SUITE_P(MediaModule, DamagedModuleTest, ::testing::ValuesIn(kDamages), CaseName());

// The second loaded segment a byte out of line with its place in memory.
void SegmentOutOfLine(std::string& bytes, Elf64_Ehdr& head) {
    for (std::size_t i = 0, loads = 0; i < head.e_phnum; ++i) {
        Elf64_Phdr segment;
        char* at = bytes.data() + head.e_phoff + i * sizeof segment;
        std::memcpy(&segment, at, sizeof segment);
        if (segment.p_type != PT_LOAD || ++loads != 2) continue;
        ++segment.p_offset;
        std::memcpy(at, &segment, sizeof segment);
        return;
    }
    ADD_FAILURE() << "no second segment";
}

// A library the module needs, under a name no library has.
void NeedsALibraryThatIsNotThere(std::string& bytes, Elf64_Ehdr& head) {
    const Elf64_Shdr names = SectionNamed(bytes, head, ".dynstr").Header;
    std::size_t at = bytes.find("libQt6TextToSpeech.so.6", names.sh_offset);
    ASSERT_LT(at, names.sh_offset + names.sh_size);
    bytes[at + 17] = 'X';
}

struct LoaderRefusalCase : NamedCase {
    TDamage damage;
    const char* reason; // how the loader's reason, in the system's words, starts
};

const LoaderRefusalCase kLoaderRefusals[] = {
    {{"NeedsALibraryThatIsNotThere"}, Patched(NeedsALibraryThatIsNotThere), "libQt6TextToSpeecX.so.6: "},
    {{"ASegmentOutOfLine"}, Patched(SegmentOutOfLine), "ELF load command"},
};

class LoaderRefusalTest : public ModuleCopyTest, public ::testing::WithParamInterface<LoaderRefusalCase> {};

// Whole and marked, and still refused by the loader: said with its reason, the file named once.
TEST_P(LoaderRefusalTest, IsSaidWithTheLoadersReason) {
    std::string copy;
    ASSERT_NO_FATAL_FAILURE(copy = DamagedCopy(GetParam().damage));
    std::string why;
    EXPECT_EQ(MediaModule(&why), nullptr);
    const std::string start = std::string("cannot be loaded: ") + GetParam().reason;
    const std::string said = Damaged(copy, start);
    const std::size_t reason = said.find(start) + start.size();
    EXPECT_TRUE(why.starts_with(said.substr(0, reason))) << why;
    EXPECT_TRUE(why.ends_with(said.substr(reason))) << why;
    EXPECT_EQ(why.find(copy), why.rfind(copy)) << why;
}

INSTANTIATE_TEST_SUITE_P(MediaModule, LoaderRefusalTest, ::testing::ValuesIn(kLoaderRefusals), CaseName());

TEST_F(ModuleCopyTest, AnIntactCopyLoadsAndIsTheFileLookedOver) {
    const std::string copy = DamagedCopy([](const fs::path&) {});
    std::string why;
    const TMediaModule* module = MediaModule(&why);
    ASSERT_NE(module, nullptr) << why;
    EXPECT_EQ(why, "");
    EXPECT_TRUE(MediaModuleLoaded());
    // The loader took the copy itself, not the module built here that an earlier test loaded.
    Dl_info info{};
    ASSERT_NE(::dladdr(module, &info), 0);
    EXPECT_EQ(fs::canonical(info.dli_fname), fs::canonical(copy)) << info.dli_fname;
}

// --- in the window: the asking mode's buttons, and a printer that fails

class MediaModuleWindowTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        dir->Write("wordtype.w", "noun\r\n");
        dir->Write("wordlist.0", "dog\r\n");
        dir->Write("TEST.DAT", "The *noun* ran home.");
    }
    void TearDown() override {
        SetMediaModulePath({});
        SetPrintSeam({});
        AskForWords = false;
        ProgramTest::TearDown();
    }
    // The story TEST played to its result, asking for its one word.
    void PlayAsked() {
        StartProgram();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1->Window()));
        AskForWords = true;
        Form1->Playgame1->Action()->trigger();
        while (Form1->Button2->Visible()) QTest::mouseClick(Form1->Button2->Widget(), Qt::LeftButton);
        ASSERT_TRUE(Form1->Memo1->Visible() && Form1->Memo1->ReadOnly());
        ASSERT_NE(Form1->ReadAloudButton, nullptr);
    }
};

TEST_F(MediaModuleWindowTest, WithTheModuleCutShortTheButtonsSayWhyAndTheStoryStays) {
    const std::string copy = dir->Path() + "/media.so";
    fs::copy_file(BuiltModule(), copy);
    fs::resize_file(copy, 4096);
    ASSERT_NO_FATAL_FAILURE(PlayAsked());
    const std::string story = Form1->Memo1->Text();
    SetMediaModulePath(copy);
    int asked = 0;
    SetPrintSeam([&](QPrinter&) {
        ++asked;
        return true;
    });
    QTest::mouseClick(Form1->ReadAloudButton->Widget(), Qt::LeftButton);
    QTest::mouseClick(Form1->PrintButton->Widget(), Qt::LeftButton);
    const std::string said = Damaged(copy, kCutShort);
    // A message box for the reading, the error box for the print.
    EXPECT_EQ(dialogs->Texts(), (Strings{said, said + "."}));
    EXPECT_EQ(asked, 0) << "no print box without a printer";
    EXPECT_FALSE(Speaking());
    EXPECT_EQ(Form1->ReadAloudButton->Caption(), "&Read Aloud");
    EXPECT_TRUE(Form1->Memo1->Visible());
    EXPECT_EQ(Form1->Memo1->Text(), story);
}

TEST_F(MediaModuleWindowTest, APrinterThatFailsTheJobIsSaidWithWhatToCheck) {
    // Qt keeps the printer it had for a name no printer has: only where there is none at all is
    // the job sure to fail, and no paper is spent.
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) GTEST_SKIP() << "a printer is set up here";
    ASSERT_NO_FATAL_FAILURE(PlayAsked());
    SetPrintSeam([](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(QStringLiteral("quazzle-test-no-such-printer"));
        return true;
    });
    QTest::mouseClick(Form1->PrintButton->Widget(), Qt::LeftButton);
    std::string said = PrintFailedMessage;
    said.replace(said.find("%s"), 2, "Quazzle TEST");
    EXPECT_EQ(dialogs->Errors(), Strings{said + "."});
    EXPECT_TRUE(said.starts_with("Cannot print Quazzle TEST: ")) << said;
}

// --- on the terminal: --speak with the installed module cut short

struct CutInstallCase : NamedCase {
    std::uintmax_t length;
};

const CutInstallCase kCutInstalls[] = {{{"CutTo4096Bytes"}, 4096}, {{"CutTo20000Bytes"}, 20000}};

class CutInstallTest : public ::testing::TestWithParam<CutInstallCase> {};

TEST_P(CutInstallTest, SpeakPrintsTheStorySaysWhyAndFails) {
    TempDir dir;
    const fs::path root = fs::canonical(dir.Path());
    // The program as an install has it: bin/quazzle, and its module where that looks for it.
    fs::create_directories(root / "bin");
    const fs::path program = root / "bin/quazzle";
    std::error_code linked;
    fs::create_hard_link(QUAZZLE_PROGRAM, program, linked);
    if (linked) fs::copy_file(QUAZZLE_PROGRAM, program);
    const fs::path module = (root / "bin" / QUAZZLE_MEDIA_FROM_BIN).lexically_normal();
    fs::create_directories(module.parent_path());
    fs::copy_file(QUAZZLE_BUILT_MEDIA_MODULE, module);
    fs::resize_file(module, GetParam().length);
    fs::create_directories(root / "work");
    fs::create_directories(root / "home");
    for (const auto& entry : fs::directory_iterator(QUAZZLE_SOURCE_SAMPLES_DIR))
        fs::copy_file(entry.path(), root / "work" / entry.path().filename());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE"}) env.remove(name);
    env.insert("LC_ALL", "C.UTF-8");
    env.insert("HOME", QString::fromStdString((root / "home").string()));
    if (!env.contains("ASAN_OPTIONS")) env.insert("ASAN_OPTIONS", "detect_leaks=0");
    struct TRun {
        int status = -1; // -1: ended by a signal
        std::string out, err;
    };
    auto run = [&](const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(QString::fromStdString((root / "work").string()));
        process.start(QString::fromStdString(program.string()), arguments);
        TRun ran;
        if (!process.waitForFinished(60000)) {
            ADD_FAILURE() << "the program did not end";
            process.kill();
            process.waitForFinished();
            return ran;
        }
        if (process.exitStatus() == QProcess::NormalExit) ran.status = process.exitCode();
        ran.out = process.readAllStandardOutput().toStdString();
        ran.err = process.readAllStandardError().toStdString();
        return ran;
    };
    TRun printed = run({"--play", "SAMPLEA", "--seed", "5"});
    ASSERT_EQ(printed.status, 0) << printed.err;
    TRun spoken = run({"--play", "SAMPLEA", "--seed", "5", "--speak"});
    EXPECT_EQ(spoken.status, 1) << "a signal ended it: " << spoken.err.substr(0, 2000);
    EXPECT_EQ(spoken.out, printed.out);
    EXPECT_EQ(spoken.err, "quazzle: " + Damaged(module.string(), kCutShort) + "\n");
}

INSTANTIATE_TEST_SUITE_P(MediaModule, CutInstallTest, ::testing::ValuesIn(kCutInstalls), CaseName());

} // namespace
