// The program's command line, run as a user runs it: the built program in a folder of its own,
// with no display and no Qt platform chosen. A printed play fills a story through the windows'
// own play, prints it and leaves the folder as it was; errors say what the windows would have said.

#include "tests/PdfText.h"
#include "tests/SoundServer.h"
#include "tests/TestSupport.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <pwd.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Everything under a folder, with the bytes of every file: what "nothing written" is checked on.
Files Snapshot(const fs::path& folder) {
    Files all;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string name = fs::relative(entry.path(), folder).string();
        all[name] = entry.is_directory() ? "<folder>" : ReadFile(entry.path());
    }
    return all;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

struct Outcome {
    int status = -1;
    std::string out, err;
};

class CommandLineTest : public ::testing::Test {
protected:
    // Runs the program in the test's folder, as from a terminal with no display.
    Outcome Quazzle(const QStringList& arguments, const fs::path& in = {}) {
        QProcess process;
        process.setProcessEnvironment(Environment());
        return Run(process, QStringLiteral(QUAZZLE_PROGRAM), arguments, in);
    }
    // The same, with these bytes and then the end on standard input.
    Outcome Answered(const QStringList& arguments, const QByteArray& input) {
        QProcess process;
        process.setProcessEnvironment(Environment());
        return Run(process, QStringLiteral(QUAZZLE_PROGRAM), arguments, {}, &input);
    }

    // A terminal's environment without a display, in a C locale (system error texts in English).
    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE"})
            env.remove(name);
        env.insert("LC_ALL", "C.UTF-8");
        // The user's own folder is looked for here, never in the real home.
        env.insert("HOME", QString::fromStdString(home.string()));
        if (!env.contains("ASAN_OPTIONS")) env.insert("ASAN_OPTIONS", "detect_leaks=0");
        return env;
    }

    // Runs a program set up by the caller to its end; what it printed, unless sent elsewhere.
    Outcome Run(QProcess& process, const QString& program, const QStringList& arguments,
                const fs::path& in = {}, const QByteArray* input = nullptr) {
        process.setWorkingDirectory(QString::fromStdString((in.empty() ? work : in).string()));
        process.start(program, arguments);
        if (input) {
            process.write(*input);
            process.closeWriteChannel();
        }
        Outcome run;
        if (!process.waitForFinished(60000)) {
            ADD_FAILURE() << "the program did not end: " << process.errorString().toStdString();
            process.kill();
            process.waitForFinished();
            return run;
        }
        run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = process.readAllStandardOutput().toStdString();
        run.err = process.readAllStandardError().toStdString();
        return run;
    }

    void SetUp() override {
        root = dir.Path();
        work = root / "work";
        home = root / "home";
        fs::create_directory(work);
        fs::create_directory(home);
    }
    void CopySamples(const fs::path& to) {
        for (const auto& entry : fs::directory_iterator(QUAZZLE_SOURCE_SAMPLES_DIR))
            fs::copy_file(entry.path(), to / entry.path().filename());
    }

    TempDir dir;
    fs::path root, work, home;
};

// What a filled line may be: the story line with each star-word replaced by one upper-case word
// of its type's word file between two blanks.
class SampleWords {
public:
    explicit SampleWords(const fs::path& folder) {
        std::vector<std::string> types = Lines(ReadFile(folder / "wordtype.w"));
        for (std::size_t i = 0; i < types.size(); ++i) {
            QStringList words;
            for (const std::string& word : Lines(ReadFile(folder / ("wordlist." + std::to_string(i)))))
                if (!word.empty())
                    words << QRegularExpression::escape(QString::fromStdString(word).toUpper());
            m_words[types[i]] = words.join('|');
        }
    }
    QRegularExpression Pattern(const std::string& storyLine) const {
        QStringList parts = QString::fromStdString(storyLine).split('*');
        QString pattern = "^";
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i % 2 == 0) {
                pattern += QRegularExpression::escape(parts[i]);
            } else {
                auto words = m_words.find(parts[i].trimmed().toLower().toStdString());
                EXPECT_NE(words, m_words.end()) << "no type " << parts[i].toStdString();
                pattern += " (" + (words == m_words.end() ? QString("UNKNOWN") : words->second) + ") ";
            }
        }
        return QRegularExpression(pattern + "$");
    }

private:
    std::map<std::string, QString> m_words;
};

TEST_F(CommandLineTest, VersionAndHelpNeedNoFolderAndNoDisplay) {
    Outcome version = Quazzle({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "quazzle " QUAZZLE_VERSION "\n");
    EXPECT_EQ(version.err, "");

    Outcome help = Quazzle({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_TRUE(help.out.starts_with("Usage: quazzle [options] [FOLDER]\n")) << help.out;
    for (const char* option : {"--help", "--version", "--play <NAME>", "--random", "--seed <N>", "--ask",
                               "--players <NAME,NAME,...>", "--user-folder", "--init", "FOLDER"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    EXPECT_TRUE(Snapshot(work).empty());
}

TEST_F(CommandLineTest, PrintingAndSpeechAreLoadedOnlyForAReading) {
    // The program itself needs neither library: a start-up never loads them.
    QProcess elf;
    elf.start("readelf", {"--dynamic", QUAZZLE_PROGRAM});
    ASSERT_TRUE(elf.waitForFinished(30000)) << "readelf (binutils) is needed";
    std::string needs = elf.readAllStandardOutput().toStdString();
    ASSERT_NE(needs.find("libQt6Widgets"), std::string::npos) << needs;
    for (const char* library : {"libQt6PrintSupport", "libQt6TextToSpeech"})
        EXPECT_EQ(needs.find(library), std::string::npos) << library;

    // The loader lists every file it loads. Without a sound server the reading fails, at once.
    CopySamples(work);
    auto loads = [&](const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment env = Environment();
        env.insert("LD_DEBUG", "files");
        env.insert("PULSE_SERVER", QString::fromStdString((work / "no-sound-server").string()));
        process.setProcessEnvironment(env);
        return Run(process, QStringLiteral(QUAZZLE_PROGRAM), arguments).err;
    };
    const std::string module = "file=" QUAZZLE_BUILT_MEDIA_MODULE " [0];  dynamically loaded";
    EXPECT_EQ(loads({"--play", "SAMPLEA"}).find("quazzle-media.so"), std::string::npos);
    std::string reading = loads({"--play", "SAMPLEA", "--speak"});
    EXPECT_NE(reading.find(module), std::string::npos) << reading.substr(0, 2000);
    // A run that loaded it ends without tearing its libraries down (libpulse can crash as Qt
    // Multimedia's exit handler stops its thread); the loader lists each library it tears down.
    EXPECT_EQ(reading.find("calling fini"), std::string::npos)
        << reading.substr(reading.find("calling fini"), 300);
    EXPECT_NE(loads({"--play", "SAMPLEA"}).find("calling fini"), std::string::npos)
        << "a run without it ends as ever";
}

// In the child, after QProcess's pipes: standard output a pipe whose reader has gone, SIGPIPE
// handled as given.
void OutputToAClosedPipe(void (*sigpipe)(int)) {
    ::signal(SIGPIPE, sigpipe);
    int ends[2];
    if (::pipe(ends) != 0) ::_exit(125);
    ::close(ends[0]);
    ::dup2(ends[1], STDOUT_FILENO);
    ::close(ends[1]);
}

// The help says which folders get the samples as the program does it: a window start on a folder
// that is there already seeds nothing, however empty it is.
TEST_F(CommandLineTest, TheHelpSaysWhichFoldersGetTheSamples) {
    Outcome help = Quazzle({"--help"});
    ASSERT_EQ(help.status, 0);
    QString text = QString::fromStdString(help.out).simplified();
    EXPECT_TRUE(text.contains("Only a folder Quazzle makes, or one given to --init that holds none of its "
                              "files, gets the sample stories and the starter word list"))
        << help.out;
    EXPECT_FALSE(text.contains("A new folder")) << help.out;
}

// Lost output is a failure, said and with status 1, as for the filled story.
TEST_F(CommandLineTest, HelpAndVersionThatCannotBeWrittenFail) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    for (const char* what : {"help", "version"}) {
        QProcess process;
        process.setProcessEnvironment(Environment());
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
        Outcome run = Run(process, QStringLiteral(QUAZZLE_PROGRAM), {QStringLiteral("--") + what});
        EXPECT_EQ(run.status, 1) << what;
        EXPECT_EQ(run.err,
                  std::string("quazzle: cannot write the ") + what + ": " + std::strerror(ENOSPC) + "\n");
    }
}

// A reader that has gone ends the program by SIGPIPE, as any filter, and nothing is said.
TEST_F(CommandLineTest, AClosedPipeEndsAPrintedPlayBySigpipe) {
    CopySamples(work);
    QProcess process;
    process.setProcessEnvironment(Environment());
    process.setChildProcessModifier([] { OutputToAClosedPipe(SIG_DFL); });
    Outcome run = Run(process, QStringLiteral(QUAZZLE_PROGRAM), {"--play", "SAMPLEA"});
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(run.err, "");
}

// A window start where no display can be had: one line that says so, status 2, no folder made.
struct NoDisplayRow {
    std::map<std::string, std::string> env; // set in the environment without a display
};
using NoDisplayCase = Named<NoDisplayRow>;

class NoDisplayTest : public CommandLineTest, public ::testing::WithParamInterface<NoDisplayCase> {};

TEST_P(NoDisplayTest, SaysSoInOneLineAndMakesNoFolder) {
    QProcessEnvironment env = Environment();
    for (const auto& [name, value] : GetParam().env)
        env.insert(QString::fromStdString(name), QString::fromStdString(value));
    for (QStringList arguments :
         {QStringList{"new"}, QStringList{"--ask", "new"}, QStringList{"--user-folder"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        QProcess process;
        process.setProcessEnvironment(env);
        Outcome run = Run(process, QStringLiteral(QUAZZLE_PROGRAM), arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "quazzle: no display was found; --play and --random work without one\n");
        EXPECT_TRUE(Snapshot(work).empty());
        EXPECT_TRUE(Snapshot(home).empty());
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(CommandLine, NoDisplayTest, ::testing::Values(
    NoDisplayCase{"NoneNamed", {}},
    NoDisplayCase{"EmptyNames", {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}}},
    // Named, but there is nothing there: the platform fails as it starts.
    NoDisplayCase{"NoXServerThere", {{{"DISPLAY", ":4711"}}}},
    NoDisplayCase{"X11ChosenWithoutDisplay", {{{"QT_QPA_PLATFORM", "xcb"}}}},
    NoDisplayCase{"NoSuchPlatform", {{{"QT_QPA_PLATFORM", "nosuchplatform"}}}}),
    CaseName());
// clang-format on

struct UsageCase {
    const char* name;
    QStringList arguments;
    const char* error;
};

void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const UsageCase kUsageCases[] = {
    {"UnknownOption", {"--bogus"}, "Unknown option 'bogus'."},
    {"PlayWithoutName", {"--play"}, "Missing value after '--play'."},
    {"PlayEmptyName", {"--play="}, "--play needs the NAME of a story."},
    {"TwoPlays", {"--play", "A", "--play", "B"}, "Only one story can be played."},
    {"PlayAndRandom", {"--play", "SAMPLEA", "--random"}, "Only one of --play, --random and --init can be given."},
    {"RandomAndInit", {"--random", "--init"}, "Only one of --play, --random and --init can be given."},
    {"SeedAlone", {"--seed", "1"}, "--seed goes with --play or --random."},
    {"SeedWithInit", {"--init", "--seed", "1"}, "--seed goes with --play or --random."},
    {"SeedNotANumber", {"--random", "--seed", "x1"}, "--seed wants one whole number from 0 to 18446744073709551615."},
    {"SeedNegative", {"--random", "--seed", "-1"}, "--seed wants one whole number from 0 to 18446744073709551615."},
    {"SeedTooLarge", {"--random", "--seed", "18446744073709551616"},
     "--seed wants one whole number from 0 to 18446744073709551615."},
    {"SeedHex", {"--random", "--seed=0x10"}, "--seed wants one whole number from 0 to 18446744073709551615."},
    {"SeedTwice", {"--random", "--seed", "1", "--seed", "2"}, "--seed can be given only once."},
    {"SeedTwiceAroundTheMode", {"--seed", "5", "--random", "--seed", "6"}, "--seed can be given only once."},
    {"SeedEmpty", {"--random", "--seed="}, "--seed wants one whole number from 0 to 18446744073709551615."},
    {"TwoFolders", {"one", "two"}, "Only one FOLDER can be given."},
    {"EmptyFolder", {""}, "The FOLDER is empty."},
    {"FolderAndUserFolder", {"--user-folder", "one"}, "Give either FOLDER or --user-folder, not both."},
    {"AskWithInit", {"--init", "--ask"}, "--ask does not go with --init."},
    {"PlayersWithoutAsk", {"--random", "--players", "Ann,Bob"}, "--players goes with --ask."},
};
// clang-format on

class UsageTest : public CommandLineTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(UsageTest, IsRefusedBeforeAnythingIsDone) {
    CopySamples(work);
    Files before = Snapshot(work);
    Outcome run = Quazzle(GetParam().arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("quazzle: ") + GetParam().error + "\nTry 'quazzle --help'.\n");
    EXPECT_EQ(Snapshot(work), before);
    EXPECT_TRUE(Snapshot(home).empty());
}

INSTANTIATE_TEST_SUITE_P(CommandLine, UsageTest, ::testing::ValuesIn(kUsageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --play of each sample, by any case of its name, in a folder holding the samples.
class PlaySampleTest : public CommandLineTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PlaySampleTest, FillsEveryStarWordWithAWordOfItsType) {
    CopySamples(work);
    Files before = Snapshot(work);
    Outcome run = Quazzle({"--play", GetParam()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Snapshot(work), before) << "a printed play writes nothing";

    std::string story = ReadFile(work / (QString(GetParam()).toUpper().toStdString() + ".DAT"));
    std::vector<std::string> storyLines = Lines(story), filled = Lines(run.out);
    ASSERT_FALSE(run.out.empty());
    EXPECT_EQ(run.out.back(), '\n');
    EXPECT_EQ(run.out.find('\r'), std::string::npos);
    EXPECT_EQ(run.out.find('*'), std::string::npos);
    ASSERT_EQ(filled.size(), storyLines.size()) << run.out;
    SampleWords words(work);
    int starWords = 0;
    for (std::size_t i = 0; i < storyLines.size(); ++i) {
        starWords += static_cast<int>(std::count(storyLines[i].begin(), storyLines[i].end(), '*')) / 2;
        EXPECT_TRUE(words.Pattern(storyLines[i]).match(QString::fromStdString(filled[i])).hasMatch())
            << "story: " << storyLines[i] << "\nfilled: " << filled[i];
    }
    EXPECT_GT(starWords, 5);
}

INSTANTIATE_TEST_SUITE_P(CommandLine, PlaySampleTest, ::testing::Values("SAMPLEA", "sampleb", "SampleC"));

TEST_F(CommandLineTest, TheSameSeedGivesTheSameStory) {
    CopySamples(work);
    for (QStringList play : {QStringList{"--random"}, QStringList{"--play", "SAMPLEB"}}) {
        Outcome first = Quazzle(play + QStringList{"--seed", "20"});
        Outcome again = Quazzle(play + QStringList{"--seed=20"});
        ASSERT_EQ(first.status, 0) << first.err;
        EXPECT_EQ(again.out, first.out) << play.join(' ').toStdString();
        // Another seed picks other words, at least somewhere in the story.
        Outcome other = Quazzle(play + QStringList{"--seed", "21"});
        EXPECT_NE(other.out, first.out) << play.join(' ').toStdString();
    }
}

TEST_F(CommandLineTest, EveryRandomPlayDrawsAfresh) {
    CopySamples(work);
    std::set<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        Outcome run = Quazzle({"--random"});
        ASSERT_EQ(run.status, 0) << run.err;
        seen.insert(run.out);
    }
    EXPECT_GT(seen.size(), 1u);
}

// Asked on the terminal: one prompt on standard error per star-word, one line of standard input
// for it; the story on standard output, nothing else there.
struct AskedRow {
    QStringList arguments;
    QByteArray input;
    std::string out, err;
    int status = 0;
};
using AskedCase = Named<AskedRow>;

class AskedTest : public CommandLineTest, public ::testing::WithParamInterface<AskedCase> {};

TEST_P(AskedTest, FillsEachStarWordWithItsLine) {
    WriteFile(work / "wordtype.w", "noun\r\nverb\r\nplace\r\n");
    WriteFile(work / "wordlist.0", "dog\r\n");
    WriteFile(work / "wordlist.1", "jump\r\n");
    WriteFile(work / "wordlist.2", "park\r\n");
    WriteFile(work / "ASK.DAT", "The *noun* likes to *verb*.\r\nAt the *place* it stays.\r\n");
    fs::create_directory(work / "plain");
    WriteFile(work / "plain" / "PLAIN.DAT", "No stars.\r\n");
    fs::create_directory(work / "odd");
    WriteFile(work / "odd" / "wordtype.w", "noun\r\nfruit\r\n");
    WriteFile(work / "odd" / "wordlist.0", "dog\r\n");
    WriteFile(work / "odd" / "wordlist.1", "apple\r\n");
    WriteFile(work / "odd" / "ODD.DAT", "A *Colour* *fruit* *noun*\r\n");
    Files before = Snapshot(work);
    Outcome run = Answered(GetParam().arguments, GetParam().input);
    EXPECT_EQ(run.status, GetParam().status);
    EXPECT_EQ(run.out, GetParam().out);
    EXPECT_EQ(run.err, GetParam().err);
    EXPECT_EQ(Snapshot(work), before);
}

// Each prompt says how far the play is and what the type means, an em dash before the meaning.
const std::string kNounPrompt = "NOUN (1 of 3) \xE2\x80\x94 a person, place or thing: \n";
const std::string kVerbPrompt = "VERB (2 of 3) \xE2\x80\x94 a doing word, something you can do: \n";
const std::string kPlacePrompt = "PLACE (3 of 3) \xE2\x80\x94 somewhere you can go: \n";
const std::string kAskPrompts = kNounPrompt + kVerbPrompt + kPlacePrompt;
const QStringList kPlayAsk = {"--play", "ask", "--ask"};

// clang-format off
INSTANTIATE_TEST_SUITE_P(CommandLine, AskedTest, ::testing::Values(
    AskedCase{"WordsPiped", {kPlayAsk, "Zebra\n  dance \nBig Park\n",
        "The  ZEBRA  likes to  DANCE .\nAt the  BIG PARK  it stays.\n", kAskPrompts}},
    AskedCase{"EmptyLinesDraw", {kPlayAsk, "\n   \nzoo\n",
        "The  DOG  likes to  JUMP .\nAt the  ZOO  it stays.\n", kAskPrompts}},
    // The end of the input draws every word left, and asks no more.
    AskedCase{"EarlyEndDrawsTheRest", {kPlayAsk, "cat\n",
        "The  CAT  likes to  JUMP .\nAt the  PARK  it stays.\n", kNounPrompt + kVerbPrompt}},
    AskedCase{"NoInputAtAll", {kPlayAsk, "",
        "The  DOG  likes to  JUMP .\nAt the  PARK  it stays.\n", kNounPrompt}},
    AskedCase{"LastLineWithoutItsBreak", {kPlayAsk, "cat\nrun",
        "The  CAT  likes to  RUN .\nAt the  PARK  it stays.\n", kAskPrompts}},
    AskedCase{"CrLfLines", {kPlayAsk, "cat\r\nrun\r\nhome\r\n",
        "The  CAT  likes to  RUN .\nAt the  HOME  it stays.\n", kAskPrompts}},
    AskedCase{"LinesBeyondTheStarWordsAreLeft", {kPlayAsk, "a\nb\nc\nd\ne\n",
        "The  A  likes to  B .\nAt the  C  it stays.\n", kAskPrompts}},
    // UTF-8 in and out; what Windows-1252 cannot hold is left out, as the window's entry refuses it,
    // and said: each character once, a control character by its number, bytes that are no UTF-8.
    AskedCase{"Utf8Lines", {kPlayAsk, "caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD\n\xE2\x82\xAC\n\xF0\x9F\x98\x80\n",
        "The  CAF\xC3\xA9  likes to  \xE2\x82\xAC .\nAt the  PARK  it stays.\n",
        kNounPrompt + "quazzle: left out of the answer, as Windows-1252 cannot hold them: \xE4\xB8\xAD \xE6\x96\x87\n" +
        kVerbPrompt + kPlacePrompt + "quazzle: left out of the answer, as Windows-1252 cannot hold them: \xF0\x9F\x98\x80\n"}},
    AskedCase{"BytesThatAreNoUtf8", {kPlayAsk, "ab\xFFz\xC3\n\xC2\x9Fok\xC2\x81\n\xEF\xBF\xBD\n",
        "The  ABZ  likes to  OK\xC2\x81 .\nAt the  PARK  it stays.\n",
        kNounPrompt + "quazzle: left out of the answer: bytes that are not UTF-8\n" +
        kVerbPrompt + "quazzle: left out of the answer, as Windows-1252 cannot hold them: U+009F\n" +
        kPlacePrompt + "quazzle: left out of the answer, as Windows-1252 cannot hold them: \xEF\xBF\xBD\n"}},
    AskedCase{"RandomStory", {{"--random", "--ask"}, "cat\nrun\nhome\n",
        "The  CAT  likes to  RUN .\nAt the  HOME  it stays.\n", kAskPrompts}},
    // The players in turn, the first again after the last.
    AskedCase{"PlayersTakeTurns", {{"--play", "ask", "--ask", "--players", " Ann ,Bob,,"}, "cat\nrun\nhome\n",
        "The  CAT  likes to  RUN .\nAt the  HOME  it stays.\n",
        "Ann, " + kNounPrompt + "Bob, " + kVerbPrompt + "Ann, PLACE (3 of 3) \xE2\x80\x94 somewhere you can go: \n"}},
    // A type not in the type list, and a type of the user's own, which has no meaning to tell.
    AskedCase{"TypesNotInTheListAndOfTheUsers", {{"--play", "odd", "--ask", "--players", "Ann,Bob", "odd"}, "teal\n",
        "A  TEAL   APPLE   DOG \n",
        "Ann, COLOUR (1 of 3) \xE2\x80\x94 a colour, like red or green; not in the word list, an empty answer "
        "gives UNKNOWN: \nBob, FRUIT (2 of 3): \n"}},
    AskedCase{"NothingToAskFor", {{"--play", "plain", "--ask", "plain"}, "cat\n", "", "Problem with saved game\n", 1}},
    AskedCase{"NoSuchStory", {{"--play", "none", "--ask"}, "cat\n", "", "quazzle: there is no story named none\n", 1}}),
    CaseName());
// clang-format on

// Empty answers draw as a play does, so with a seed an asked play with nothing typed prints what
// the play without asking prints.
TEST_F(CommandLineTest, AnAskedPlayDrawsWithTheSeedAsAPlayDoes) {
    CopySamples(work);
    for (QStringList play : {QStringList{"--play", "SAMPLEB"}, QStringList{"--random"}}) {
        SCOPED_TRACE(play.join(' ').toStdString());
        Outcome drawn = Quazzle(play + QStringList{"--seed", "7"});
        ASSERT_EQ(drawn.status, 0) << drawn.err;
        Outcome ended = Answered(play + QStringList{"--ask", "--seed", "7"}, "");
        Outcome empty = Answered(play + QStringList{"--ask", "--seed", "7"}, QByteArray(100, '\n'));
        EXPECT_EQ(ended.out, drawn.out);
        EXPECT_EQ(empty.out, drawn.out);
        EXPECT_EQ(std::count(ended.err.begin(), ended.err.end(), '\n'), 1) << "asked again after the end";
        EXPECT_EQ(ended.err.rfind(" (1 of ", std::string::npos), ended.err.find(" (1 of ")) << ended.err;
        // Typed words draw nothing: the draws left are the same.
        Outcome again = Answered(play + QStringList{"--ask", "--seed", "7"}, "\nfig\n");
        Outcome twice = Answered(play + QStringList{"--ask", "--seed", "7"}, "\nfig\n");
        EXPECT_EQ(again.out, twice.out);
        EXPECT_NE(again.out.find(" FIG "), std::string::npos) << again.out;
    }
}

TEST_F(CommandLineTest, TextIsPrintedInUtf8) {
    // Windows-1252 on disk: é is E9, è is E8, the euro sign 80.
    WriteFile(work / "wordtype.w", "noun\r\n");
    WriteFile(work / "wordlist.0", "cr\xE8me\r\n");
    WriteFile(work / "CAFE.DAT", "Caf\xE9 *noun*\r\n\x80 5\r\n");
    Outcome run = Quazzle({"--random"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Only a to z are raised to upper case.
    EXPECT_EQ(run.out, "Caf\xC3\xA9  CR\xC3\xA8ME \n\xE2\x82\xAC 5\n");
}

struct FailureCase {
    const char* name;
    Files folder;
    QStringList arguments;
    const char* error;
};

const std::string kBig(40000, 'x');

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const FailureCase kFailureCases[] = {
    {"RandomWithNoStories", {{"wordtype.w", "noun\r\n"}}, {"--random"}, "No stories currently\n"},
    {"PlayWithNoStories", {}, {"--play", "SAMPLEA"}, "No stories currently\n"},
    {"StoryNotThere", {{"ZOO.DAT", "A *noun*.\r\n"}}, {"--play", "Zoos"}, "quazzle: there is no story named Zoos\n"},
    {"NoStarWord", {{"PLAIN.DAT", "No stars here.\r\n"}}, {"--play", "plain"}, "Problem with saved game\n"},
    {"RandomNoStarWord", {{"PLAIN.DAT", "No stars here.\r\n"}}, {"--random"}, "Problem with saved game\n"},
    {"TooLong", {{"BIG.DAT", kBig}}, {"--play", "BIG"}, "Text greater than 32K.\n"},
    {"StoryIsAFolder", {{"DIR.DAT/x", ""}}, {"--play", "DIR"}, "Cannot open file DIR.DAT.\n"},
    {"RandomTooLong", {{"BIG.DAT", kBig}}, {"--random", "--seed", "3"}, "Text greater than 32K.\n"},
};
// clang-format on

class FailureTest : public CommandLineTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureTest, SaysWhatTheWindowWouldHaveShownAndWritesNothing) {
    for (const auto& [name, bytes] : GetParam().folder) {
        fs::create_directories((work / name).parent_path());
        WriteFile(work / name, bytes);
    }
    Files before = Snapshot(work);
    Outcome run = Quazzle(GetParam().arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, GetParam().error);
    EXPECT_EQ(Snapshot(work), before);
}

INSTANTIATE_TEST_SUITE_P(CommandLine, FailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandLineTest, APrintedPlayNeedsItsFolderAndMakesNone) {
    for (QStringList play : {QStringList{"--random"}, QStringList{"--play", "SAMPLEA"}}) {
        Outcome run = Quazzle(play + QStringList{"missing"});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "quazzle: cannot enter the folder missing: No such file or directory\n");
        EXPECT_FALSE(fs::exists(work / "missing"));
    }
}

TEST_F(CommandLineTest, APrintedPlayWorksInTheFolderGiven) {
    fs::create_directory(work / "stories");
    WriteFile(work / "stories" / "ONE.DAT", "Only *noun*.\r\n");
    Outcome run = Quazzle({"--random", "stories"});
    EXPECT_EQ(run.status, 0) << run.err;
    // No type list: every star-word is unknown.
    EXPECT_EQ(run.out, "Only  UNKNOWN .\n");
}

TEST_F(CommandLineTest, InitMakesANewFolderWithTheSamples) {
    Outcome run = Quazzle({"--init", "new/stories"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    Files expected;
    for (const auto& entry : fs::directory_iterator(QUAZZLE_SOURCE_SAMPLES_DIR))
        expected[entry.path().filename().string()] = ReadFile(entry.path());
    EXPECT_EQ(Snapshot(work / "new" / "stories"), expected);
    // The folder is ready to play from.
    Outcome play = Quazzle({"--play", "SAMPLEA"}, work / "new" / "stories");
    EXPECT_EQ(play.status, 0) << play.err;
}

TEST_F(CommandLineTest, InitGivesTheSamplesToAnEmptyCurrentFolderBesideOtherFiles) {
    WriteFile(work / "notes.txt", "keep");
    Outcome run = Quazzle({"--init"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(work / "notes.txt"), "keep");
    EXPECT_EQ(ReadFile(work / "SAMPLEA.DAT"), ReadFile(fs::path(QUAZZLE_SOURCE_SAMPLES_DIR) / "SAMPLEA.DAT"));
    EXPECT_EQ(ReadFile(work / "wordlist.1"), ReadFile(fs::path(QUAZZLE_SOURCE_SAMPLES_DIR) / "wordlist.1"));
    EXPECT_FALSE(fs::exists(work / ".quazzle-seeding"));
}

// A folder that holds one of the program's files, but no type file, is left as it is: the user's
// own word file (the starter type list would make its words the starter type's), or a story.
TEST_F(CommandLineTest, InitLeavesAFolderWithOneOfTheUsersFilesAsItIs) {
    for (const auto& [name, bytes] :
         {std::pair<const char*, const char*>{"wordlist.0", "mine\r\n"}, {"MINE.DAT", "My *noun*.\r\n"}}) {
        SCOPED_TRACE(name);
        fs::remove_all(work);
        fs::create_directories(work);
        WriteFile(work / name, bytes);
        Files before = Snapshot(work);
        Outcome run = Quazzle({"--init"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(Snapshot(work), before);
    }
}

TEST_F(CommandLineTest, InitThatCannotSeedSaysWhyAndFails) {
    Outcome run;
    {
        // A full disk: no sample fits (the limit reaches the program as a child of the test).
        FileSizeLimit limit(4);
        run = Quazzle({"--init", "new"});
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("quazzle: cannot copy the sample SAMPLEA.DAT: File too large\n"),
              std::string::npos)
        << run.err;
    // Nothing cut off; the folder still waits for its samples, and the next start brings them.
    for (const auto& [name, bytes] : Snapshot(work / "new"))
        EXPECT_TRUE(name == ".quazzle-seeding" ||
                    bytes == ReadFile(fs::path(QUAZZLE_SOURCE_SAMPLES_DIR) / name))
            << name;
    EXPECT_TRUE(fs::exists(work / "new" / ".quazzle-seeding"));
    Outcome again = Quazzle({"--init", "new"});
    ASSERT_EQ(again.status, 0) << again.err;
    Files expected;
    for (const auto& entry : fs::directory_iterator(QUAZZLE_SOURCE_SAMPLES_DIR))
        expected[entry.path().filename().string()] = ReadFile(entry.path());
    EXPECT_EQ(Snapshot(work / "new"), expected);
}

TEST_F(CommandLineTest, TheUserFolderIsUnderHome) {
    Outcome run = Quazzle({"--init", "--user-folder"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(home / "Quazzle" / "SAMPLEA.DAT"));
    EXPECT_TRUE(fs::exists(home / "Quazzle" / "wordtype.w"));
    Outcome play = Quazzle({"--user-folder", "--play", "SAMPLEC"});
    EXPECT_EQ(play.status, 0) << play.err;
    EXPECT_TRUE(play.out.starts_with("Dear Grandma,\n")) << play.out;
}

// Where the filled story goes when it cannot be written: the story is lost, and the reason said.
struct WriteFailureCase : NamedCase {
    std::function<void(QProcess&)> output;
    int error; // the errno the write meets
};

// clang-format off
const WriteFailureCase kWriteFailures[] = {
    {{"FullDevice"}, [](QProcess& p) { p.setStandardOutputFile(QStringLiteral("/dev/full")); }, ENOSPC},
    // A pipe whose reader has gone, with SIGPIPE ignored as a shell script may have it: the write
    // fails with EPIPE instead of ending the program. Set up in the child, after QProcess's pipes.
    {{"ClosedPipe"}, [](QProcess& p) { p.setChildProcessModifier([] { OutputToAClosedPipe(SIG_IGN); }); }, EPIPE},
};
// clang-format on

class WriteFailureTest : public CommandLineTest, public ::testing::WithParamInterface<WriteFailureCase> {};

TEST_P(WriteFailureTest, SaysWhyTheStoryWasNotWritten) {
    if (GetParam().error == ENOSPC && !fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    CopySamples(work);
    Files before = Snapshot(work);
    for (QStringList play : {QStringList{"--play", "SAMPLEA"}, QStringList{"--random", "--seed", "5"}}) {
        QProcess process;
        process.setProcessEnvironment(Environment());
        GetParam().output(process);
        Outcome run = Run(process, QStringLiteral(QUAZZLE_PROGRAM), play);
        EXPECT_EQ(run.status, 1) << play.join(' ').toStdString();
        EXPECT_EQ(run.err,
                  std::string("quazzle: cannot write the story: ") + std::strerror(GetParam().error) + "\n")
            << play.join(' ').toStdString();
    }
    EXPECT_EQ(Snapshot(work), before);
}

INSTANTIATE_TEST_SUITE_P(CommandLine, WriteFailureTest, ::testing::ValuesIn(kWriteFailures), CaseName());

// A user id with no entry in the password database.
std::optional<uid_t> UnknownUser() {
    for (uid_t id = 54321; id < 54400; ++id)
        if (!::getpwuid(id)) return id;
    return std::nullopt;
}

// How the user folder is found with HOME unset or empty: from the password database, and never
// at the top of the file system.
struct HomelessCase : NamedCase {
    bool homeEmpty; // HOME set but empty, else unset
    bool knownUser; // the user id has a password entry (nobody's), else none
};

class HomelessTest : public CommandLineTest, public ::testing::WithParamInterface<HomelessCase> {
protected:
    // The program with the user id it sees set to id: in a user namespace of its own, through
    // unshare(1), which needs no privilege. Nullopt where no user namespace is to be had.
    std::optional<Outcome> QuazzleAs(uid_t id, const QProcessEnvironment& env, const QStringList& arguments) {
        const QStringList as{"--user", "--map-user=" + QString::number(id), "--"};
        QProcess probe;
        probe.start(QStringLiteral("unshare"), as + QStringList{"true"});
        if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit ||
            probe.exitCode() != 0)
            return std::nullopt;
        QProcess process;
        process.setProcessEnvironment(env);
        return Run(process, QStringLiteral("unshare"),
                   as + QStringList{QStringLiteral(QUAZZLE_PROGRAM)} + arguments);
    }
};

TEST_P(HomelessTest, TheUserFolderIsInThePasswordDatabasesHomeOrRefused) {
    const HomelessCase& c = GetParam();
    const passwd* nobody = ::getpwnam("nobody");
    std::optional<uid_t> id =
        c.knownUser ? (nobody ? std::optional<uid_t>(nobody->pw_uid) : std::nullopt) : UnknownUser();
    if (!id) GTEST_SKIP() << "no such user id here";
    std::string expected;
    if (c.knownUser) {
        fs::path folder = fs::path(nobody->pw_dir) / "Quazzle";
        if (std::string(nobody->pw_dir) == "/" || fs::exists(folder))
            GTEST_SKIP() << "nobody's home is " << nobody->pw_dir;
        expected = "quazzle: cannot enter the folder " + folder.string() + ": No such file or directory\n";
    } else {
        expected = "quazzle: HOME is not set, and no home folder is known for this user\n";
    }
    QProcessEnvironment env = Environment();
    if (c.homeEmpty)
        env.insert("HOME", "");
    else
        env.remove("HOME");
    // Only a play, which enters the folder and makes none: the program keeps the files' owner in
    // the namespace, so a command that makes the folder would make it in the real file system
    // wherever it was wrongly looked for (the root folder, for one).
    std::optional<Outcome> run = QuazzleAs(*id, env, {"--user-folder", "--play", "SAMPLEA"});
    if (!run) GTEST_SKIP() << "no user namespaces here";
    EXPECT_EQ(run->status, 2);
    EXPECT_EQ(run->out, "");
    EXPECT_EQ(run->err, expected);
}

INSTANTIATE_TEST_SUITE_P(CommandLine, HomelessTest,
                         ::testing::Values(HomelessCase{{"HomeUnsetKnownUser"}, false, true},
                                           HomelessCase{{"HomeEmptyKnownUser"}, true, true},
                                           HomelessCase{{"HomeUnsetUnknownUser"}, false, false},
                                           HomelessCase{{"HomeEmptyUnknownUser"}, true, false}),
                         CaseName());

TEST_F(CommandLineTest, AFolderThatCannotBeMadeIsReported) {
    WriteFile(work / "taken", "a file");
    Outcome run = Quazzle({"--init", "taken"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "quazzle: taken is not a folder\n");
    EXPECT_EQ(ReadFile(work / "taken"), "a file");
}

// --- --pdf and --speak: the filled story as a PDF file, or read aloud after it is printed.

class ShareCommandTest : public CommandLineTest {
protected:
    // The program with these variables added to (or, empty, taken from) its environment.
    Outcome QuazzleWith(const QStringList& arguments, const std::map<QString, QString>& variables,
                        const QByteArray* input = nullptr) {
        QProcess process;
        QProcessEnvironment env = Environment();
        for (const auto& [name, value] : variables) {
            if (value.isEmpty())
                env.remove(name);
            else
                env.insert(name, value);
        }
        process.setProcessEnvironment(env);
        return Run(process, QStringLiteral(QUAZZLE_PROGRAM), arguments, {}, input);
    }
    // No sound server at the address given, and no speech service in the session.
    std::map<QString, QString> Silent() const {
        return {{"PULSE_SERVER", QString::fromStdString("unix:" + (root / "none").string())},
                {"XDG_RUNTIME_DIR", QString::fromStdString(root.string())},
                {"SPEECHD_ADDRESS", ""}};
    }
    std::string Pdf() const { return (root / "story.pdf").string(); }
};

struct PdfPlayCase : NamedCase {
    QStringList play;
    QByteArray answers;
    bool marked = false; // the players' words marked on the result: the drawn ones in italics
};

const PdfPlayCase kPdfPlays[] = {
    {{"SeededSample"}, {"--play", "SAMPLEA", "--seed", "7"}, {}},
    {{"SeededRandom"}, {"--random", "--seed", "42"}, {}},
    {{"AskedAndSeeded"}, {"--play", "sampleb", "--ask", "--seed", "3"}, "Zoë\n\nkangaroos\n", true},
};

class PdfPlayTest : public ShareCommandTest, public ::testing::WithParamInterface<PdfPlayCase> {};

TEST_P(PdfPlayTest, ThePdfHoldsWhatThePlayPrintsUnderItsTitle) {
    CopySamples(work);
    Files before = Snapshot(work);
    Outcome printed = QuazzleWith(GetParam().play, {}, &GetParam().answers);
    ASSERT_EQ(printed.status, 0) << printed.err;
    Outcome written =
        QuazzleWith(GetParam().play + QStringList{"--pdf", "../story.pdf"}, {}, &GetParam().answers);
    ASSERT_EQ(written.status, 0) << written.err;
    // Named from where it was started; nothing printed in its place, the prompts as before.
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(written.err, printed.err);
    std::string text = Words(PdfText(Pdf()));
    ASSERT_TRUE(text.starts_with("Quazzle S")) << text;
    std::string title = text.substr(0, text.find(' ', 8));
    if (GetParam().play.front() == "--play") {
        EXPECT_EQ(title, "Quazzle " + GetParam().play[1].toUpper().toStdString());
    }
    EXPECT_EQ(text, Words(title + "\n" + printed.out));
    std::vector<TPdfFont> fonts = PdfFonts(Pdf());
    EXPECT_FALSE(fonts.empty());
    bool italic = false;
    for (const TPdfFont& font : fonts) {
        EXPECT_TRUE(font.Embedded) << font.Name;
        italic = italic || font.Name.find("Oblique") != std::string::npos;
    }
    EXPECT_EQ(italic, GetParam().marked);
    EXPECT_EQ(PdfPages(Pdf()), 1);
    EXPECT_EQ(Snapshot(work), before);
}

INSTANTIATE_TEST_SUITE_P(CommandLine, PdfPlayTest, ::testing::ValuesIn(kPdfPlays), CaseName());

TEST_F(ShareCommandTest, ALongStoryGivesSeveralPagesAndEveryWord) {
    CopySamples(work);
    std::string story = "A long *noun* story\r\n";
    for (int i = 0; story.size() + 100 < 32758; ++i)
        story += "Line " + std::to_string(i) +
                 " tells of the *noun* that went a long way over the hills and far away\r\n";
    WriteFile(work / "LONG.DAT", story);
    Outcome printed = Quazzle({"--play", "LONG", "--seed", "1"});
    ASSERT_EQ(printed.status, 0) << printed.err;
    Outcome written = Quazzle({"--play", "LONG", "--seed", "1", "--pdf", QString::fromStdString(Pdf())});
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_GE(PdfPages(Pdf()), 5);
    EXPECT_EQ(Words(PdfText(Pdf())), Words("Quazzle LONG\n" + printed.out));
}

TEST_F(ShareCommandTest, APdfReplacesAFileThatIsThere) {
    CopySamples(work);
    WriteFile(Pdf(), "an old file");
    Outcome run = Quazzle({"--play", "SAMPLEA", "--pdf", QString::fromStdString(Pdf())});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(Pdf()).substr(0, 5), "%PDF-");
}

struct PdfRefusedCase : NamedCase {
    const char* file; // in the working folder
    const char* error;
};

const PdfRefusedCase kPdfRefused[] = {
    {{"Story"}, "SAMPLEA.DAT", "quazzle: SAMPLEA.DAT is one of Quazzle's own files: choose another name\n"},
    {{"NewStoryName"}, "NEW.DAT", "quazzle: NEW.DAT is one of Quazzle's own files: choose another name\n"},
    {{"TypeFile"}, "wordtype.w", "quazzle: wordtype.w is one of Quazzle's own files: choose another name\n"},
    {{"WordFile"}, "wordlist.0", "quazzle: wordlist.0 is one of Quazzle's own files: choose another name\n"},
    {{"AHardLinkOfAStory"},
     "out/picnic.pdf",
     "quazzle: SAMPLEA.DAT is one of Quazzle's own files: choose another name\n"},
    {{"NoSuchFolder"}, "missing/story.pdf", "quazzle: Cannot create file %s\n"},
    {{"AFolderInTheWay"}, "taken", "quazzle: Cannot create file %s\n"},
};

class PdfRefusedTest : public ShareCommandTest, public ::testing::WithParamInterface<PdfRefusedCase> {};

TEST_P(PdfRefusedTest, WritesNothingAndSaysWhy) {
    CopySamples(work);
    fs::create_directory(work / "taken");
    fs::create_directory(work / "out");
    fs::create_hard_link(work / "SAMPLEA.DAT", work / "out/picnic.pdf");
    Files before = Snapshot(work);
    std::string file = (work / GetParam().file).string();
    Outcome run = Quazzle({"--play", "SAMPLEA", "--pdf", QString::fromStdString(file)});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    std::string error = GetParam().error;
    if (auto at = error.find("%s"); at != std::string::npos) error.replace(at, 2, file);
    EXPECT_EQ(run.err, error);
    EXPECT_EQ(Snapshot(work), before);
}

INSTANTIATE_TEST_SUITE_P(CommandLine, PdfRefusedTest, ::testing::ValuesIn(kPdfRefused), CaseName());

// clang-format off
const UsageCase kShareUsageCases[] = {
    {"SpeakAlone", {"--speak"}, "--speak goes with --play or --random."},
    {"SpeakWithInit", {"--init", "--speak"}, "--speak goes with --play or --random."},
    {"PdfAlone", {"--pdf", "a.pdf"}, "--pdf goes with --play or --random."},
    {"PdfWithInit", {"--init", "--pdf", "a.pdf"}, "--pdf goes with --play or --random."},
    {"PdfWithoutFile", {"--random", "--pdf"}, "Missing value after '--pdf'."},
    {"PdfEmpty", {"--random", "--pdf="}, "--pdf needs a FILE."},
    {"PdfTwice", {"--random", "--pdf", "a.pdf", "--pdf", "b.pdf"}, "Only one --pdf FILE can be given."},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Share, UsageTest, ::testing::ValuesIn(kShareUsageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShareCommandTest, SpeakWithNoSoundServerPrintsTheStorySaysWhyAndFails) {
    CopySamples(work);
    Outcome printed = Quazzle({"--play", "SAMPLEA", "--seed", "5"});
    Outcome run = QuazzleWith({"--play", "SAMPLEA", "--seed", "5", "--speak"}, Silent());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, printed.out);
    EXPECT_EQ(run.err, "quazzle: No sound device: the story cannot be read aloud\n");
}

// A socket a killed speech-dispatcher left behind: there, but refusing every connection.
void LeaveStaleSocket(const fs::path& path) {
    fs::create_directories(path.parent_path());
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
        << std::strerror(errno);
    ::close(fd);
}

bool Refuses(const fs::path& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    bool refused = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0;
    ::close(fd);
    return refused;
}

TEST_F(ShareCommandTest, AStaleSpeechSocketStartsNoServiceAndFliteReads) {
    CopySamples(work);
    const fs::path socket = root / "speech-dispatcher/speechd.sock";
    ASSERT_NO_FATAL_FAILURE(LeaveStaleSocket(socket));
    QElapsedTimer clock;
    clock.start();
    Outcome run = QuazzleWith({"--play", "SAMPLEA", "--seed", "5", "--speak"}, Silent());
    // flite, with no sound server to play into; no speech-dispatcher started in its place.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "quazzle: No sound device: the story cannot be read aloud\n");
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(Refuses(socket)) << "a speech service was started";
}

// Run by hand, not in the suite: under the sanitizers speech-dispatcher's espeak-ng module takes
// more than a minute to list its voices, and the reading never starts within the test's time.
TEST_F(ShareCommandTest, SoakSpeakWithSpeechDispatcherIsHeardAndEnds) {
    SKIP_UNLESS_SOUND_TESTS();
    SoundServer server(root.string());
    ASSERT_TRUE(server.Ready()) << server.Why();
    SpeechService service(root.string(), server);
    ASSERT_TRUE(service.Ready()) << service.Why();
    WriteFile(work / "wordtype.w", "noun\r\n");
    WriteFile(work / "wordlist.0", "dog\r\n");
    WriteFile(work / "SHORT.DAT",
              "The *noun* ran to the park.\r\nThen it ran\r\nback again before it was dark.\r\n");
    std::map<QString, QString> variables = service.Variables();
    variables["PULSE_SERVER"] = QString::fromStdString(server.Address());
    variables["XDG_RUNTIME_DIR"] = QString::fromStdString(root.string() + "/run");
    server.StartRecording();
    QElapsedTimer clock;
    clock.start();
    Outcome run = QuazzleWith({"--play", "SHORT", "--speak"}, variables);
    qint64 took = clock.elapsed();
    THeard heard = server.StopRecording();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // It ended by itself, as the reading did: not at the run's time limit.
    EXPECT_LT(took, 20000);
    double expected = SpokenSeconds(run.out);
    EXPECT_GT(heard.Rms, 0.01) << "silence";
    EXPECT_GT(heard.SoundSeconds, expected / 3);
}

TEST_F(ShareCommandTest, SoundSpeakReadsTheStoryIntoTheSoundServer) {
    SKIP_UNLESS_SOUND_TESTS();
    SoundServer server(root.string());
    ASSERT_TRUE(server.Ready()) << server.Why();
    WriteFile(work / "wordtype.w", "noun\r\n");
    WriteFile(work / "wordlist.0", "dog\r\n");
    WriteFile(work / "SHORT.DAT", "The *noun* ran to the park and back again before it was dark.\r\n");
    server.StartRecording();
    Outcome run = QuazzleWith({"--play", "SHORT", "--speak"},
                              {{"PULSE_SERVER", QString::fromStdString(server.Address())},
                               {"XDG_RUNTIME_DIR", QString::fromStdString(root.string() + "/run")},
                               {"SPEECHD_ADDRESS", ""}});
    THeard heard = server.StopRecording();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "The  DOG  ran to the park and back again before it was dark.\n");
    EXPECT_EQ(run.err, "");
    double expected = SpokenSeconds(run.out);
    EXPECT_GT(heard.Rms, 0.01) << "silence";
    EXPECT_GT(heard.SoundSeconds, expected / 2);
    EXPECT_LT(heard.SoundSeconds, expected * 2);
}

} // namespace
