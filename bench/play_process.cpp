// A play in a process of its own, as `quazzle --play` runs one, and its floor in the same
// process: the program's windows made as at start-up in the given folder, then, `rounds` times,
// the story loaded into the hidden story box (as "&Random Story" does) and played, and the story
// loaded again for the floor of that play: the story laid out into the lines the story box
// displays, and every star-word's word file probed and read. The first argument names the kind
// that goes first in every round.
//
//   quazzle_play_process play|floor FOLDER STORY ROUNDS
//
// Both kinds share the process so that they share its speed: on a virtual machine one process
// can run a third slower than the next for its whole life, the same program in both.
//
// STORY is the story's name (its file is STORY.DAT); for the floor, FOLDER/STARS names the word
// file of each star-word, one a line. Prints, for each kind, the milliseconds of each round on the
// clock and in processor time and the minor page faults of each round; exit status 1 when a play
// did not fill its story.

#include "Floors.h"

#include "controls/Application.h"
#include "controls/Dialogs.h"
#include "runtime/Memory.h"
#include "runtime/RunTime.h"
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
    KeepFreedMemory();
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

    // Per kind, play first: each round's milliseconds, processor milliseconds and faults.
    struct TRounds {
        std::vector<double> Ms, Cpu;
        std::vector<long> Faults;
    } kinds[2];
    bool filled = true;
    {
        TApplication app;
        CreateProgram(app);
        rtl::RandSeed(12345);
        Form1->Show();
        bench::ReadFloor floor(false, true);
        for (int round = 0; round < rounds; ++round) {
            for (int step = 0; step < 2; ++step) {
                bool play = (step == 0) == (mode == "play");
                Form1->Memo1->Hide();
                LoadStory(*Form1->Memo1, story);
                long before = MinorFaults();
                double cpuStart = CpuMs();
                auto start = Clock::now();
                if (play) {
                    Form1->PlayStory(fileName);
                } else {
                    benchmark::DoNotOptimize(Form1->Memo1->Lines().Count());
                    for (const auto& name : stars) floor.Run(name);
                }
                TRounds& kind = kinds[play ? 0 : 1];
                kind.Ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                kind.Cpu.push_back(CpuMs() - cpuStart);
                kind.Faults.push_back(MinorFaults() - before);
                if (play)
                    filled = filled && dialogs == 0 && Form1->Memo1->Visible() &&
                             Form1->Memo1->Text().find("UNKNOWN") == std::string::npos;
            }
        }
    }
    const char* names[2] = {"play", "floor"};
    for (int k = 0; k < 2; ++k) {
        std::printf("%s", names[k]);
        for (double m : kinds[k].Ms) std::printf(" %.3f", m);
        std::printf("\n%scpu", names[k]);
        for (double m : kinds[k].Cpu) std::printf(" %.3f", m);
        std::printf("\n%sfaults", names[k]);
        for (long f : kinds[k].Faults) std::printf(" %ld", f);
        std::printf("\n");
    }
    return filled ? 0 : 1;
}
