#pragma once
// What the fuzz targets share: the Qt application (offscreen), a private working directory that
// every input starts empty, a stand-in for every modal box, and checks that end the run with a
// report libFuzzer (or the replay) treats as a crash.

#include "controls/Dialogs.h"

#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// Once per process: the QApplication and a fresh working directory under /tmp, entered; it is
// removed again at exit. Safe to call more than once.
void Start(int* argc, char*** argv);
// Removes everything from the working directory.
void ClearWorkDir();
void WriteFile(const std::string& name, std::string_view bytes);
std::string ReadFile(const std::string& name);
// Delivers what Qt queued during an input (the window system's show and expose news, objects
// deleted later), so nothing piles up from one input to the next.
void DrainEvents();

// Answers every box at once (OK, and "&No" for a confirmation) and keeps what was shown.
class DialogLog {
public:
    DialogLog();
    ~DialogLog();
    DialogLog(const DialogLog&) = delete;
    DialogLog& operator=(const DialogLog&) = delete;

    std::vector<TDialogCall> Calls;
};

// Bytes as C-style escapes, cut after a few hundred characters: for failure reports.
std::string Escaped(std::string_view bytes);

[[noreturn]] void Fail(const char* file, int line, const char* condition, const std::string& detail);

} // namespace fuzz

#define FUZZ_CHECK(condition, detail)                                                                        \
    do {                                                                                                     \
        if (!(condition)) ::fuzz::Fail(__FILE__, __LINE__, #condition, (detail));                            \
    } while (false)
