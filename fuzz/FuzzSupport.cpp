/*
 * Gives each fuzz target one offscreen Qt application and one private folder, and turns any failed
 * expectation into an abort. Start must run first: it creates the folder and makes it the current
 * directory, so the relative names given to WriteFile and ReadFile land there. A target then
 * empties the folder for each input, writes its files and runs the program, with DialogLog
 * answering the boxes.
 */
#include "FuzzSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace fuzz {

namespace {

std::string& WorkDir() {
    static std::string dir;
    return dir;
}

// Runs at normal exit only; abort skips exit handlers, so a failed check leaves the folder and its
// files behind.
void RemoveWorkDir() {
    if (WorkDir().empty()) return;
    std::error_code ignored;
    std::filesystem::current_path("/", ignored);
    std::filesystem::remove_all(WorkDir(), ignored);
}

} // namespace

void Start(int* argc, char*** argv) {
    if (QCoreApplication::instance()) return;
    // Never a real window: nothing may wait for a display or a click.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps the reference to argc, so both outlive the application, which is never destroyed.
    static int qtArgc = 1;
    static char* qtArgv[] = {argc && *argc > 0 ? (*argv)[0] : const_cast<char*>("quazzle-fuzz"), nullptr};
    new QApplication(qtArgc, qtArgv);

    char templ[] = "/tmp/quazzle-fuzz-XXXXXX";
    if (!::mkdtemp(templ)) {
        std::perror("quazzle-fuzz: mkdtemp");
        std::abort();
    }
    WorkDir() = templ;
    std::error_code error;
    std::filesystem::current_path(WorkDir(), error);
    if (error) {
        std::fprintf(stderr, "quazzle-fuzz: cannot enter %s\n", templ);
        std::abort();
    }
    // Registered after WorkDir() has built its static string: exit work runs in reverse order, so
    // the string still exists when the handler reads it.
    std::atexit(RemoveWorkDir);
}

void ClearWorkDir() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(WorkDir(), error)) {
        std::filesystem::remove_all(entry.path(), error);
        if (error) break;
    }
    if (error) {
        std::fprintf(stderr, "quazzle-fuzz: cannot empty %s: %s\n", WorkDir().c_str(),
                     error.message().c_str());
        std::abort();
    }
}

void WriteFile(const std::string& name, std::string_view bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a late write error shows in the stream's state before the
    // test below.
    out.close();
    if (!out) {
        std::fprintf(stderr, "quazzle-fuzz: cannot write %s\n", name.c_str());
        std::abort();
    }
}

std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void DrainEvents() {
    QCoreApplication::processEvents();
    // processEvents leaves deferred deletions waiting when no event loop is running, so they are
    // sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

DialogLog::DialogLog() {
    // The seam holds this object's address, so the destructor must clear it.
    SetDialogSeam([this](const TDialogCall& call) {
        Calls.push_back(call);
        return call.Kind == TDialogKind::Confirm ? mrNo : mrOk;
    });
}

DialogLog::~DialogLog() {
    SetDialogSeam({});
}

std::string Escaped(std::string_view bytes) {
    constexpr std::size_t kMost = 300;
    static const char* const kHex = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < bytes.size() && i < kMost; ++i) {
        auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\\') {
            out += "\\\\";
        } else if (c >= 0x20 && c < 0x7f) {
            out.push_back(static_cast<char>(c));
        } else {
            // Two hex digits, high half first: byte 10 becomes \x0a.
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    // The count is of the whole input: 301 bytes show 300, then "... (301 bytes)".
    if (bytes.size() > kMost) out += "... (" + std::to_string(bytes.size()) + " bytes)";
    return out;
}

void Fail(const char* file, int line, const char* condition, const std::string& detail) {
    std::fprintf(stderr, "\n==quazzle-fuzz== check failed at %s:%d: %s\n==quazzle-fuzz== %s\n", file, line,
                 condition, detail.c_str());
    std::fflush(stderr);
    std::abort();
}

} // namespace fuzz
