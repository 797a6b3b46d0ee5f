// Play and start-up benchmarks.
//
// A play is measured against its floor, "probed floor + story layout": per star-word the word
// file probed (opened for reading and writing, its status looked at, closed), opened again, read
// whole into one buffer used again and again, its line ends counted with a vectorised count,
// closed, and a number drawn; and the story laid out into the lines the story box displays. That
// is what the rules ask of every play before its own work. The floor is timed in the same run as
// the play, interleaved with it, and so are the references beside it: the read floor (the same
// without the probe), and for the large play a read floor counting with std::count and the split
// floor (each file split into one string per line). A play row's ratio is the median of its
// rounds' own ratios, each round's play against that round's floor. Each play row is then run
// once more in processes of their own, as `quazzle --play` runs a play, each process measuring
// the floor too; the ratio there is the median of the processes' own ratios, and each process's
// first play, made cold, is measured against the first floor of the processes that measure their
// floor first. The start-up rows run the program's own start-up and its yardstick, the program's
// four windows as designed made of plain Qt widgets (checked to hold the same widgets), in turn,
// many times, up to the first map (on X11) and the first paint of the main window; a bare Qt
// window showing the program's start-up text in its fonts runs beside them for reference. A
// summary with every ratio and its target is printed at the end.

#include "controls/Application.h"
#include "controls/Dialogs.h"
#include "runtime/LineCount.h"
#include "runtime/Memory.h"
#include "runtime/RunTime.h"
#include "store/StoryStore.h"
#include "store/WordStore.h"
#include "ui/Program.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"

#include "FirstShown.h"
#include "Floors.h"

#include <QApplication>
#include <QFile>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <random>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kTypes = 20;
constexpr int kStarWords = 2000;
constexpr std::size_t kStoryBytes = 32000;

int g_dialogs = 0;

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// --- the summary printed at the end

struct SummaryLine {
    std::string row;
    std::string figures;
    double ratio;  // < 0 when the row has a limit in milliseconds instead
    double target; // the ratio or milliseconds the row must stay within; 0 for a reference
    double value;
};
std::vector<SummaryLine> g_summary;

void PrintSummary() {
    if (g_summary.empty()) return;
    std::printf("\n%-40s %-52s %8s %8s  %s\n", "Row", "Medians", "Ratio", "Target", "");
    for (const auto& line : g_summary) {
        bool reference = line.target == 0;
        bool ok = line.value <= line.target;
        char ratio[32];
        char target[32];
        if (reference) {
            if (line.ratio >= 0)
                std::snprintf(ratio, sizeof ratio, "%.2fx", line.ratio);
            else
                std::snprintf(ratio, sizeof ratio, "-");
            std::snprintf(target, sizeof target, "ref");
        } else if (line.ratio >= 0) {
            std::snprintf(ratio, sizeof ratio, "%.2fx", line.ratio);
            std::snprintf(target, sizeof target, "<=%.2fx", line.target);
        } else {
            std::snprintf(ratio, sizeof ratio, "-");
            std::snprintf(target, sizeof target, "<%.0f ms", line.target);
        }
        std::printf("%-40s %-52s %8s %8s  %s\n", line.row.c_str(), line.figures.c_str(), ratio, target,
                    reference ? ""
                    : ok      ? "ok"
                              : "OVER");
    }
    std::fflush(stdout);
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A working directory of its own, entered by the benchmark that uses it.
class WorkDir {
public:
    WorkDir() {
        char templ[] = "/tmp/quazzle-bench-XXXXXX";
        if (!::mkdtemp(templ)) std::abort();
        m_path = templ;
    }
    ~WorkDir() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;

    const fs::path& Path() const { return m_path; }
    // The type list is loaded from the working directory, as at start-up.
    void Enter() const {
        fs::current_path(m_path);
        LoadTypes(*Form1->ComboBox1);
    }

private:
    fs::path m_path;
};

// 20 word types of `words` distinct words each (as the program stores them: sorted, CR LF),
// and the type file.
void WriteWordList(const fs::path& dir, int words) {
    std::string types;
    std::uint32_t seed = 7;
    for (int t = 0; t < kTypes; ++t) {
        char name[8];
        std::snprintf(name, sizeof name, "t%02d", t);
        types += std::string(name) + "\r\n";
        std::vector<std::string> list;
        list.reserve(static_cast<std::size_t>(words));
        for (int w = 0; w < words; ++w) {
            std::string word;
            int length = 3 + static_cast<int>((seed = seed * 1103515245u + 12345u) >> 29);
            for (int i = 0; i < length; ++i)
                word.push_back(static_cast<char>('a' + ((seed = seed * 1103515245u + 12345u) >> 16) % 26));
            list.push_back(word + std::to_string(w)); // the number keeps the words distinct
        }
        std::sort(list.begin(), list.end());
        std::string file;
        for (const auto& word : list) file += word + "\r\n";
        WriteFile(dir / WordFileName(t), file);
    }
    WriteFile(dir / TypeFileName, types);
}

// A story of 32,000 bytes whose 2,000 star-words take the 20 types in turn, over a word list of
// `words` words per type. The memo wraps its lines at blanks, so no star-word is broken.
struct PlayData {
    WorkDir dir;
    std::string story;
    std::vector<std::string> fileOfStar; // the word file each star-word reads, in story order

    explicit PlayData(int words) {
        WriteWordList(dir.Path(), words);
        // 200 lines of 158 characters and CR LF, ten star-words on each.
        const std::string lead = "Once upon a time, in a land far away, there was ";
        for (int line = 0; line < kStarWords / 10; ++line) {
            story += lead;
            for (int k = 0; k < 10; ++k) {
                int type = (line * 10 + k) % kTypes;
                char star[8];
                std::snprintf(star, sizeof star, "*t%02d*", type);
                story += std::string(star) + " said ";
                fileOfStar.push_back(WordFileName(type));
            }
            story += "\r\n";
        }
        if (story.size() != kStoryBytes) std::abort();
        // For a play in a process of its own: the story as a stored story, and its star-words' files.
        WriteFile(dir.Path() / "LARGE.DAT", story);
        std::string stars;
        for (const auto& name : fileOfStar) stars += name + "\n";
        WriteFile(dir.Path() / "STARS", stars);
    }
};

PlayData& DataFor(int words) {
    static std::vector<std::pair<int, std::unique_ptr<PlayData>>> made;
    for (auto& [n, data] : made)
        if (n == words) return *data;
    made.emplace_back(words, std::make_unique<PlayData>(words));
    return *made.back().second;
}

// --- the floors

// Reading a word file and splitting it into one string per line, with a plain loop: the text
// ends at NUL or Ctrl-Z, lines end at CR LF, LF or CR and keep their first 255 characters.
std::size_t ReadAndSplit(const std::string& fileName) {
    QFile file(QString::fromLocal8Bit(fileName.c_str()));
    if (!file.open(QIODevice::ReadOnly)) std::abort();
    QByteArray read = file.readAll();
    std::string_view bytes(read.constData(), static_cast<std::size_t>(read.size()));
    std::size_t end = 0;
    while (end < bytes.size() && bytes[end] != '\0' && bytes[end] != '\x1A') ++end;
    bytes = bytes.substr(0, end);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t stop = start;
        while (stop < bytes.size() && bytes[stop] != '\r' && bytes[stop] != '\n') ++stop;
        lines.emplace_back(bytes.substr(start, std::min<std::size_t>(stop - start, 255)));
        if (stop == bytes.size()) break;
        start = stop + 1;
        if (bytes[stop] == '\r' && start < bytes.size() && bytes[start] == '\n') ++start;
    }
    benchmark::DoNotOptimize(lines.data());
    return lines.size();
}

// Plays the story in Memo1 and checks it reached the result screen with every star-word filled.
bool PlayedWell(benchmark::State& state, const char* fileName) {
    int dialogs = g_dialogs;
    Form1->PlayStory(fileName);
    if (g_dialogs != dialogs || !Form1->Memo1->Visible()) {
        state.SkipWithError("the play did not reach the result screen");
        return false;
    }
    return true;
}

std::string Figures(const char* format, double a, double b, double c = -1) {
    char text[128];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// What a play row must reach, in the bench's process and in processes of its own: the play
// within this much of its floor, "probed floor + story layout"; held closer where the line ends
// are counted the AVX-512 way, 64 bytes a step. The processes inherit the environment, so they
// count the way this one does.
double PlayTarget() {
    static const double target = CountWayInUse() == TCountWay::Avx512 ? 1.10 : 1.15;
    return target;
}
// Processes for a row, each playing the story and measuring its floor this often, in turn; the
// play goes first in half of them.
constexpr int kProcesses = 10;
constexpr int kProcessRounds = 3;

// A play and its floor in a process of their own: the medians of their rounds on the clock and in
// processor time, the minor page faults of the rounds after the first of each, and the first round
// of each: the one a process makes cold, as `quazzle --play` makes its only play.
struct ProcessRun {
    double playMs = -1, floorMs = -1;
    double firstPlayMs = -1, firstFloorMs = -1;
    double playCpuMs = -1, floorCpuMs = -1;
    double playFaults = 0, floorFaults = 0;
};

ProcessRun RunProcess(const char* first, const PlayData& data) {
    ProcessRun run;
    std::string command = std::string(QUAZZLE_PLAY_PROCESS) + " " + first + " " + data.dir.Path().string() +
                          " LARGE " + std::to_string(kProcessRounds) + " 2>/dev/null";
    std::FILE* out = ::popen(command.c_str(), "r");
    if (!out) return run;
    std::string printed;
    char chunk[256];
    while (std::size_t n = std::fread(chunk, 1, sizeof chunk, out)) printed.append(chunk, n);
    if (::pclose(out) != 0) return run;
    // Lines "play ms...", "playcpu ms...", "playfaults f...", and the same for "floor".
    const std::string names[] = {"play", "playcpu", "playfaults", "floor", "floorcpu", "floorfaults"};
    std::vector<double> figures[6];
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string name;
        words >> name;
        auto at = std::find(std::begin(names), std::end(names), name);
        if (at == std::end(names)) return run;
        for (double figure; words >> figure;) figures[at - std::begin(names)].push_back(figure);
    }
    for (const auto& f : figures)
        if (f.size() != static_cast<std::size_t>(kProcessRounds)) return run;
    auto later = [](const std::vector<double>& f) {
        return Median(std::vector<double>(f.begin() + 1, f.end()));
    };
    run.playMs = Median(figures[0]);
    run.firstPlayMs = figures[0][0];
    run.firstFloorMs = figures[3][0];
    run.playCpuMs = Median(figures[1]);
    run.playFaults = later(figures[2]);
    run.floorMs = Median(figures[3]);
    run.floorCpuMs = Median(figures[4]);
    run.floorFaults = later(figures[5]);
    return run;
}

// Each play row once more, as `quazzle --play` plays: the play in processes of its own, each
// process measuring the floor too, the play first in every other one. A process's play is
// measured against its own floor, since processes differ in speed more than plays do. The first
// play of a process, made cold, is measured against the first floor of a process that measures
// its floor first: both are the first thing their process does.
void PlayInProcesses(benchmark::State& state, const PlayData& data) {
    std::vector<double> play, floor, ratios, cpuRatios, playCpu, floorCpu, playFaults, floorFaults;
    std::vector<double> firstPlay, firstFloor;
    for (int k = 0; k < kProcesses; ++k) {
        bool playFirst = k % 2 == 0;
        ProcessRun run = RunProcess(playFirst ? "play" : "floor", data);
        if (run.playMs < 0) {
            state.SkipWithError("a play in a process of its own did not fill its story");
            return;
        }
        play.push_back(run.playMs);
        floor.push_back(run.floorMs);
        ratios.push_back(run.playMs / run.floorMs);
        playCpu.push_back(run.playCpuMs);
        floorCpu.push_back(run.floorCpuMs);
        cpuRatios.push_back(run.playCpuMs / run.floorCpuMs);
        playFaults.push_back(run.playFaults);
        floorFaults.push_back(run.floorFaults);
        (playFirst ? firstPlay : firstFloor).push_back(playFirst ? run.firstPlayMs : run.firstFloorMs);
    }
    double p = Median(play), f = Median(floor), ratio = Median(ratios);
    double cold = Median(firstPlay), coldFloor = Median(firstFloor);
    state.counters["process_play_ms"] = p;
    state.counters["process_floor_ms"] = f;
    state.counters["process_x_floor"] = ratio;
    g_summary.push_back({"  the same, each in a process of its own",
                         Figures("play %.1f ms, floor %.1f ms", p, f), ratio, PlayTarget(), ratio});
    g_summary.push_back({"    the first play of a process, cold",
                         Figures("play %.1f ms, floor %.1f ms", cold, coldFloor), cold / coldFloor,
                         PlayTarget(), cold / coldFloor});
    g_summary.push_back({"    in processor time",
                         Figures("play %.1f ms, floor %.1f ms", Median(playCpu), Median(floorCpu)),
                         Median(cpuRatios), 0, 0});
    g_summary.push_back({"    minor page faults in a later play",
                         Figures("play %.0f, floor %.0f", Median(playFaults), Median(floorFaults)), -1, 0,
                         0});
}

// The kind run at `step` of round `round` among `kinds` (an even number): the rounds take the rows
// of a balanced Latin square, 0, 1, n-1, 2, n-2, ... and each later row one on, so that within
// `kinds` rounds each kind follows every other once. What runs just before a kind leaves its
// files and its memory warm or cold, so no kind may always follow the same one.
int KindAt(int round, int step, int kinds) {
    int first = step % 2 == 1 ? (step + 1) / 2 : (kinds - step / 2) % kinds;
    return (first + round) % kinds;
}

// One play of the 2,000 star-words and its floors per round, in the order above: the floor, the
// read floor and the probed floor without the layout, and with `references` the read floor with
// std::count and the split floor. The rounds should be a multiple of the kinds.
void PlayAgainstFloors(benchmark::State& state, int words, const std::string& row, bool references) {
    PlayData& data = DataFor(words);
    data.dir.Enter();
    bench::ReadFloor readFloor;
    bench::ReadFloor plainFloor(true);
    bench::ReadFloor probeFloor(false, true);
    std::vector<double> play, read, plain, split, probed, ruled;
    // As "&Random Story" loads it: into the hidden story box.
    auto loadStory = [&data] {
        Form1->Memo1->Hide();
        Form1->Memo1->SetText(data.story);
    };
    // One round first that counts for nothing: the word files' pages and the play's code warm.
    loadStory();
    if (!PlayedWell(state, "LARGE.DAT")) return;
    for (const auto& fileName : data.fileOfStar) readFloor.Run(fileName);
    int round = 0;
    for (auto _ : state) {
        double playMs = 0;
        int kinds = references ? 6 : 4;
        for (int step = 0; step < kinds; ++step) {
            auto start = Clock::now();
            switch (KindAt(round, step, kinds)) {
            case 0:
                loadStory();
                start = Clock::now();
                if (!PlayedWell(state, "LARGE.DAT")) return;
                playMs = Ms(Clock::now() - start);
                play.push_back(playMs);
                if (Form1->Memo1->Text().find("UNKNOWN") != std::string::npos) {
                    state.SkipWithError("a star-word found no word");
                    return;
                }
                break;
            case 1:
                for (const auto& fileName : data.fileOfStar) readFloor.Run(fileName);
                read.push_back(Ms(Clock::now() - start));
                break;
            case 2:
                for (const auto& fileName : data.fileOfStar) probeFloor.Run(fileName);
                probed.push_back(Ms(Clock::now() - start));
                break;
            case 3:
                loadStory();
                start = Clock::now();
                benchmark::DoNotOptimize(Form1->Memo1->Lines().Count());
                for (const auto& fileName : data.fileOfStar) probeFloor.Run(fileName);
                ruled.push_back(Ms(Clock::now() - start));
                break;
            case 4:
                for (const auto& fileName : data.fileOfStar) plainFloor.Run(fileName);
                plain.push_back(Ms(Clock::now() - start));
                break;
            default:
                for (const auto& fileName : data.fileOfStar) ReadAndSplit(fileName);
                split.push_back(Ms(Clock::now() - start));
                break;
            }
        }
        state.SetIterationTime(playMs / 1e3);
        ++round;
    }
    double p = Median(play), r = Median(read), q = Median(probed), l = Median(ruled);
    // Each round's play against the floor of the same round: a machine that slows down or speeds
    // up for a while does so for both.
    std::vector<double> ratios;
    for (std::size_t k = 0; k < play.size() && k < ruled.size(); ++k) ratios.push_back(play[k] / ruled[k]);
    double ratio = Median(ratios);
    state.counters["play_ms"] = p;
    state.counters["floor_ms"] = l;
    state.counters["x_floor"] = ratio;
    state.counters["read_floor_ms"] = r;
    state.counters["probe_floor_ms"] = q;
    g_summary.push_back({row + " / probed floor + story layout", Figures("play %.1f ms, floor %.1f ms", p, l),
                         ratio, PlayTarget(), ratio});
    g_summary.push_back({"  read floor", Figures("%.1f ms", r, 0), p / r, 0, 0});
    g_summary.push_back({"  probed floor", Figures("%.1f ms", q, 0), p / q, 0, 0});
    if (references) {
        double c = Median(plain), s = Median(split);
        state.counters["plain_floor_ms"] = c;
        state.counters["split_floor_ms"] = s;
        g_summary.push_back({"  read floor counting with std::count", Figures("%.1f ms", c, 0), p / c, 0, 0});
        g_summary.push_back({"  split floor", Figures("%.1f ms", s, 0), p / s, 0, 0});
    }
    PlayInProcesses(state, data);
}

// --- the play rows

void LargePlay(benchmark::State& state) {
    PlayAgainstFloors(state, 5000, "Large play (5,000 words)", true);
}
BENCHMARK(LargePlay)
    ->Name("Large play/5000 words")
    ->UseManualTime()
    ->Iterations(18)
    ->Unit(benchmark::kMillisecond);

void ScalePlay(benchmark::State& state) {
    int words = static_cast<int>(state.range(0));
    char row[64];
    std::snprintf(row, sizeof row, "Scale play (%d words)", words);
    PlayAgainstFloors(state, words, row, false);
}
BENCHMARK(ScalePlay)
    ->Name("Scale play")
    ->ArgName("words")
    ->Arg(10)
    ->Arg(1000)
    ->UseManualTime()
    ->Iterations(16)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ScalePlay)
    ->Name("Scale play")
    ->ArgName("words")
    ->Arg(32767)
    ->UseManualTime()
    ->Iterations(12)
    ->Unit(benchmark::kMillisecond);

// Laying out the large play's story into the lines the story box displays: every play reads its
// story that way, so this is part of the floor of a play beside the reading of its word files.
void StoryLayout(benchmark::State& state) {
    PlayData& data = DataFor(10);
    std::vector<double> times;
    for (auto _ : state) {
        Form1->Memo1->Hide();
        auto start = Clock::now();
        Form1->Memo1->SetText(data.story);
        benchmark::DoNotOptimize(Form1->Memo1->Lines().Count());
        times.push_back(Ms(Clock::now() - start));
    }
    double median = Median(times);
    state.counters["median_ms"] = median;
    g_summary.push_back({"Story line layout (in every play)", Figures("%.1f ms", median, 0), -1, 0, 0});
}
BENCHMARK(StoryLayout)->Name("Story line layout")->Iterations(30)->Unit(benchmark::kMillisecond);

// A sample story loaded and played with the starter word list, as "&Random Story" does.
void TypicalPlay(benchmark::State& state, const char* name) {
    static WorkDir dir;
    static bool copied = false;
    if (!copied) {
        for (const auto& entry : fs::directory_iterator(QUAZZLE_SAMPLES_DIR))
            fs::copy_file(entry.path(), dir.Path() / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
        copied = true;
    }
    dir.Enter();
    std::string fileName = std::string(name) + ".DAT";
    std::vector<double> times;
    for (auto _ : state) {
        auto start = Clock::now();
        LoadStory(*Form1->Memo1, name);
        if (!PlayedWell(state, fileName.c_str())) return;
        times.push_back(Ms(Clock::now() - start));
    }
    if (Form1->Memo1->Text().find("UNKNOWN") != std::string::npos) {
        state.SkipWithError("a star-word found no word");
        return;
    }
    double median = Median(times);
    state.counters["median_ms"] = median;
    g_summary.push_back({std::string("Typical play ") + name, Figures("%.2f ms", median, 0), -1, 5, median});
}
BENCHMARK_CAPTURE(TypicalPlay, SAMPLEA, "SAMPLEA")
    ->Name("Typical play/SAMPLEA")
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TypicalPlay, SAMPLEB, "SAMPLEB")
    ->Name("Typical play/SAMPLEB")
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TypicalPlay, SAMPLEC, "SAMPLEC")
    ->Name("Typical play/SAMPLEC")
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

// --- the start-up rows

// A start to the first shown window: when the first window was mapped (on X11 only), when it
// had been painted, and the peak memory then.
struct Started {
    double mappedMs = -1;
    double paintedMs = -1;
    double rssKiB = -1;
};

// The environment of a started program: this one's, on the given window system.
std::vector<std::string> EnvironmentFor(const std::string& platform, const std::string& display) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string_view entry(*e);
        if (entry.starts_with("QT_QPA_PLATFORM=") || entry.starts_with("DISPLAY=")) continue;
        env.emplace_back(entry);
    }
    env.push_back("QT_QPA_PLATFORM=" + platform);
    if (!display.empty()) env.push_back("DISPLAY=" + display);
    return env;
}

// Starts a program in the working directory with "--ready-fd 3" (and an option of its own) and
// takes its reports, up to the one of its first paint.
Started StartOnce(const char* program, const char* option, const std::vector<std::string>& env) {
    Started result;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(program), const_cast<char*>("--ready-fd"), const_cast<char*>("3"),
                    const_cast<char*>(option), nullptr};
    std::vector<char*> envp;
    for (const auto& entry : env) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    auto start = Clock::now();
    int spawned = ::posix_spawn(&pid, program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned == 0) {
        pollfd wait{fds[0], POLLIN, 0};
        bench::ShownReport report{};
        while (::poll(&wait, 1, 30000) == 1 && ::read(fds[0], &report, sizeof report) == sizeof report) {
            double ms = Ms(Clock::now() - start);
            if (report.step == bench::ShownStep::Mapped) {
                result.mappedMs = ms;
                continue;
            }
            result.paintedMs = ms;
            result.rssKiB = static_cast<double>(report.maxRssKiB);
            break;
        }
        if (result.paintedMs < 0) ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    ::close(fds[0]);
    return result;
}

// 100 stories and 20 types with their word files: what a program in use starts with.
const WorkDir& StartupDir() {
    static WorkDir dir;
    static bool made = false;
    if (!made) {
        WriteWordList(dir.Path(), 20);
        const std::string story = "The *t00* went to the *t01* and saw a *t02*.\r\nThen it *t03* home.\r\n";
        for (int i = 0; i < 100; ++i) {
            std::string name = "STORY";
            name += static_cast<char>('A' + i / 26 / 26 % 26);
            name += static_cast<char>('A' + i / 26 % 26);
            name += static_cast<char>('A' + i % 26);
            WriteFile(dir.Path() / (name + ".DAT"), story);
        }
        made = true;
    }
    return dir;
}

// What each of a program's windows holds once its main window is shown (FirstShown.h).
std::string WidgetCounts(const char* program) {
    std::string command =
        "QT_QPA_PLATFORM=offscreen " + std::string(program) + " --count-widgets 2>/dev/null";
    std::string printed;
    if (std::FILE* out = ::popen(command.c_str(), "r")) {
        char chunk[256];
        while (std::size_t n = std::fread(chunk, 1, sizeof chunk, out)) printed.append(chunk, n);
        if (::pclose(out) != 0) printed.clear();
    }
    return printed;
}

// What start-up, to the first map and to the first paint, and its peak memory must stay within,
// against the yardstick: the program's four windows as designed, in plain Qt widgets.
constexpr double kStartupTarget = 1.05;
constexpr double kMemoryTarget = 1.05;

// The start-up programs in turn, the kinds of a round in the rows of a balanced Latin square for
// three (each order forwards and backwards), so that none always follows the same one.
constexpr int kStartupKinds = 3;
constexpr int kStartupRounds = 42;
int StartupKindAt(int round, int step) {
    int kind = (round / kStartupKinds) % 2 == 0 ? step : kStartupKinds - 1 - step;
    return (kind + round) % kStartupKinds;
}

// On Qt's offscreen platform, or on an X server when a display is given. Three programs in
// turn: the program's own start-up, the yardstick (its windows as designed, in plain Qt), and for
// reference the bare window showing the main window's start-up text in its fonts (what any
// window showing that text pays: the fonts' set-up). Each round's start against the yardstick's
// of the same round; the row's ratio is the median of the rounds'.
void Startup(benchmark::State& state, const std::string& display) {
    fs::current_path(StartupDir().Path());
    bool x11 = !display.empty();
    std::string where = x11 ? "X11" : "offscreen";
    auto env = EnvironmentFor(x11 ? "xcb" : "offscreen", display);
    if (!x11) {
        std::string own = WidgetCounts(QUAZZLE_STARTUP_PROGRAM);
        if (own.empty() || own != WidgetCounts(QUAZZLE_DESIGNED_WINDOWS_PROGRAM)) {
            state.SkipWithError("the yardstick's windows hold other widgets than the program's "
                                "(the test bench_yardstick_widgets shows which)");
            return;
        }
    }
    struct Program {
        const char* path;
        const char* option;
        std::vector<Started> runs;
    };
    Program programs[kStartupKinds] = {{QUAZZLE_STARTUP_PROGRAM, nullptr, {}},
                                       {QUAZZLE_DESIGNED_WINDOWS_PROGRAM, nullptr, {}},
                                       {QUAZZLE_BARE_WINDOW_PROGRAM, "--text", {}}};
    for (auto _ : state) {
        for (int round = 0; round < kStartupRounds; ++round) {
            for (int step = 0; step < kStartupKinds; ++step) {
                Program& p = programs[StartupKindAt(round, step)];
                Started s = StartOnce(p.path, p.option, env);
                if (s.paintedMs < 0 || (x11 && s.mappedMs < 0)) {
                    state.SkipWithError("a program did not report its first shown window");
                    return;
                }
                p.runs.push_back(s);
            }
        }
        std::vector<double> own;
        for (const Started& s : programs[0].runs) own.push_back(s.paintedMs);
        state.SetIterationTime(Median(own) / 1e3);
    }
    // The medians of a figure, and the median of the rounds' own ratios of the program's to another's.
    auto median = [&](int kind, double Started::*figure) {
        std::vector<double> values;
        for (const Started& s : programs[kind].runs) values.push_back(s.*figure);
        return Median(values);
    };
    auto ratio = [&](int kind, double Started::*figure) {
        std::vector<double> ratios;
        for (std::size_t k = 0; k < programs[0].runs.size(); ++k)
            ratios.push_back(programs[0].runs[k].*figure / (programs[kind].runs[k].*figure));
        return Median(ratios);
    };
    struct Figure {
        double Started::*value;
        const char* row;
        const char* unit;
        double scale;
        double target;
        const char* counter;
    };
    std::vector<Figure> figures;
    if (x11)
        figures.push_back({&Started::mappedMs, "Start-up to first map, ", "ms", 1, kStartupTarget, "map"});
    figures.push_back({&Started::paintedMs, "Start-up to first paint, ", "ms", 1, kStartupTarget, "paint"});
    figures.push_back({&Started::rssKiB, "Peak memory at first paint, ", "MiB", 1024, kMemoryTarget, "rss"});
    for (const Figure& f : figures) {
        double own = median(0, f.value) / f.scale, designed = median(1, f.value) / f.scale;
        double text = median(2, f.value) / f.scale;
        double x = ratio(1, f.value), xText = ratio(2, f.value);
        std::string counter = f.counter;
        state.counters[counter + "_program"] = own;
        state.counters[counter + "_designed"] = designed;
        state.counters[counter + "_bare_text"] = text;
        state.counters[counter + "_x_designed"] = x;
        std::string format = std::string("program %.1f ") + f.unit + ", designed windows %.1f " + f.unit;
        g_summary.push_back({f.row + where, Figures(format.c_str(), own, designed), x, f.target, x});
        g_summary.push_back({"  bare window with the text",
                             Figures((std::string("%.1f ") + f.unit).c_str(), text, 0), xText, 0, 0});
    }
}

void RegisterStartup() {
    benchmark::RegisterBenchmark("Start-up/offscreen", Startup, std::string())
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    // An X server of the caller's (scripts/bench.sh starts one): QUAZZLE_BENCH_DISPLAY.
    QByteArray display = qgetenv("QUAZZLE_BENCH_DISPLAY");
    if (!display.isEmpty())
        benchmark::RegisterBenchmark("Start-up/X11", Startup, display.toStdString())
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv) {
    KeepFreedMemory();
    // No window ever needs a screen here; the started programs inherit the platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    RegisterStartup();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication qt(qtArgc, qtArgv);

    // A box would wait for a click: count them instead, a play that shows one has failed.
    SetDialogSeam([](const TDialogCall&) {
        ++g_dialogs;
        return mrOk;
    });
    fs::path start = fs::current_path();
    {
        TApplication app;
        CreateProgram(app);
        rtl::RandSeed(12345);
        Form1->Show();
        benchmark::RunSpecifiedBenchmarks();
        fs::current_path(start);
    }
    QByteArray display = qgetenv("QUAZZLE_BENCH_DISPLAY");
    std::printf(
        "\nPlays on Qt's %s platform, the line ends counted the %s way; peak memory is the resident\n"
        "high-water mark. A play row's ratio is the median of its rounds' own ratios (its processes'\n"
        "own, in processes of their own), and so is a start-up row's, each round's start against the\n"
        "designed windows' of that round. X11 rows: %s.\n",
        qgetenv("QT_QPA_PLATFORM").constData(), CountWayName(CountWayInUse()),
        display.isEmpty() ? "none, no display given" : ("display " + display).constData());
    PrintSummary();
    benchmark::Shutdown();
    return 0;
}
