// A play in a process of its own, as `quazzle --play` runs one: the program's windows made as at
// start-up in the given folder, then, `rounds` times, the story loaded into the hidden story box
// (as "&Random Story" does) and played, or in its place the floor of that play: the story laid
// out into the lines the story box displays, and every star-word's word file probed and read.
//
//   quazzle_play_process play|floor FOLDER STORY ROUNDS
//
// STORY is the story's name (its file is STORY.DAT); for the floor, FOLDER/STARS names the word
// file of each star-word, one a line. Prints the milliseconds of each round and the minor page
// faults of the timed parts of all rounds; exit status 1 when a play did not fill its story.

#include "Floors.h"

#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/RunTime.h"
#include "store/StoryStore.h"
#include "ui/Program.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <time.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The processor time of this thread: unlike the clock on the wall, it leaves out the time other
// programs had the processor.
double CpuMs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

long MinorFaults() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s play|floor FOLDER STORY ROUNDS\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    const int rounds = std::atoi(argv[4]);
    if (::chdir(argv[2]) != 0 || rounds < 1 || (mode != "play" && mode != "floor")) return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication qt(qtArgc, qtArgv);
    int dialogs = 0;
    SetDialogSeam([&dialogs](const TDialogCall&) {
        ++dialogs;
        return mrOk;
    });

    std::vector<std::string> stars;
    std::ifstream list("STARS");
    for (std::string name; std::getline(list, name);) stars.push_back(name);
    const ShortString story(argv[3]);
    const ShortString fileName = story + ".DAT";

    std::vector<double> ms, cpu;
    std::vector<long> faults;
    bool filled = true;
    {
        TApplication app;
        CreateProgram(app);
        rtl::RandSeed(12345);
        Form1->Show();
        bench::ReadFloor floor(false, true);
        for (int round = 0; round < rounds; ++round) {
            Form1->Memo1->Hide();
            LoadStory(*Form1->Memo1, story);
            long before = MinorFaults();
            double cpuStart = CpuMs();
            auto start = Clock::now();
            if (mode == "play") {
                Form1->PlayStory(fileName);
            } else {
                benchmark::DoNotOptimize(Form1->Memo1->Lines().Count());
                for (const auto& name : stars) floor.Run(name);
            }
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            cpu.push_back(CpuMs() - cpuStart);
            faults.push_back(MinorFaults() - before);
            if (mode == "play")
                filled = filled && dialogs == 0 && Form1->Memo1->Visible() &&
                         Form1->Memo1->Text().find("UNKNOWN") == std::string::npos;
        }
    }
    for (double m : ms) std::printf("%.3f ", m);
    std::printf("cpu");
    for (double m : cpu) std::printf(" %.3f", m);
    std::printf(" faults");
    for (long f : faults) std::printf(" %ld", f);
    std::printf("\n");
    return filled ? 0 : 1;
}
