// Play benchmarks. A large play is measured against its floor: reading and splitting one word
// file per star-word, which every play must do. The typical play is a sample story as shipped.

#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/RunTime.h"
#include "store/LineFile.h"
#include "store/StoryStore.h"
#include "store/WordStore.h"
#include "ui/Program.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"

#include <QApplication>
#include <QFile>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kTypes = 20;
constexpr int kWordsPerType = 5000;
constexpr int kStarWords = 2000;
constexpr std::size_t kStoryBytes = 32000;

int g_dialogs = 0;

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A working directory of its own, entered for the benchmark that made it.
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

// 20 types of 5,000 distinct words each, stored sorted as the program stores them, and a story of
// 32,000 bytes whose 2,000 star-words take the types in turn. The memo wraps its lines at blanks,
// so no star-word is broken.
struct LargeData {
    WorkDir dir;
    std::string story;
    std::vector<std::string> fileOfStar; // the word file each star-word reads, in story order

    LargeData() {
        std::string types;
        std::uint32_t seed = 7;
        for (int t = 0; t < kTypes; ++t) {
            char name[8];
            std::snprintf(name, sizeof name, "t%02d", t);
            types += std::string(name) + "\r\n";
            std::vector<std::string> words;
            words.reserve(kWordsPerType);
            for (int w = 0; w < kWordsPerType; ++w) {
                std::string word;
                int length = 3 + static_cast<int>((seed = seed * 1103515245u + 12345u) >> 29);
                for (int i = 0; i < length; ++i)
                    word.push_back(
                        static_cast<char>('a' + ((seed = seed * 1103515245u + 12345u) >> 16) % 26));
                words.push_back(word + std::to_string(w)); // the number keeps the words distinct
            }
            std::sort(words.begin(), words.end());
            std::string file;
            for (const auto& word : words) file += word + "\r\n";
            WriteFile(dir.Path() / WordFileName(t), file);
        }
        WriteFile(dir.Path() / TypeFileName, types);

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
    }
};

LargeData& Large() {
    static LargeData data;
    return data;
}

// Reading and splitting a word file, as the load of a word file does, and nothing else.
std::size_t ReadAndSplit(const std::string& fileName) {
    QFile file(QString::fromLocal8Bit(fileName.c_str()));
    if (!file.open(QIODevice::ReadOnly)) std::abort();
    QByteArray bytes = file.readAll();
    auto lines = SplitLines(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    benchmark::DoNotOptimize(lines.data());
    return lines.size();
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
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

// The large play, timed alone; the floor is measured in the same iterations, interleaved, so both
// see the same machine.
void LargePlay(benchmark::State& state) {
    LargeData& data = Large();
    data.dir.Enter();
    double play = 0;
    double floor = 0;
    for (auto _ : state) {
        Form1->Memo1->SetText(data.story);
        auto start = std::chrono::steady_clock::now();
        if (!PlayedWell(state, "LARGE.DAT")) break;
        auto played = std::chrono::steady_clock::now();
        for (const auto& fileName : data.fileOfStar) ReadAndSplit(fileName);
        auto floored = std::chrono::steady_clock::now();
        state.SetIterationTime(Seconds(played - start));
        play += Seconds(played - start);
        floor += Seconds(floored - played);
    }
    if (Form1->Memo1->Text().find("UNKNOWN") != std::string::npos)
        state.SkipWithError("a star-word found no word");
    double n = static_cast<double>(state.iterations());
    if (n > 0 && floor > 0) {
        state.counters["play_ms"] = play / n * 1e3;
        state.counters["floor_ms"] = floor / n * 1e3;
        state.counters["ratio"] = play / floor;
    }
}
BENCHMARK(LargePlay)->Name("Large play")->UseManualTime()->MinTime(2)->Unit(benchmark::kMillisecond);

void LargePlayFloor(benchmark::State& state) {
    LargeData& data = Large();
    data.dir.Enter();
    for (auto _ : state)
        for (const auto& fileName : data.fileOfStar) ReadAndSplit(fileName);
}
BENCHMARK(LargePlayFloor)->Name("Large play floor")->MinTime(2)->Unit(benchmark::kMillisecond);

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
    for (auto _ : state) {
        LoadStory(*Form1->Memo1, name);
        if (!PlayedWell(state, fileName.c_str())) break;
    }
    if (Form1->Memo1->Text().find("UNKNOWN") != std::string::npos)
        state.SkipWithError("a star-word found no word");
}
BENCHMARK_CAPTURE(TypicalPlay, SAMPLEA, "SAMPLEA")
    ->Name("Typical play/SAMPLEA")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TypicalPlay, SAMPLEB, "SAMPLEB")
    ->Name("Typical play/SAMPLEB")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TypicalPlay, SAMPLEC, "SAMPLEC")
    ->Name("Typical play/SAMPLEC")
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // No window ever needs a screen here.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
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
    benchmark::Shutdown();
    return 0;
}
