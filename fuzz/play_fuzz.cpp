// A whole play: the input makes a working directory (a story, the type file, word files), the
// program starts in it offscreen, and "&Random Story" plays the one story there.
//
// Framing: the input is split at every byte 0x1E. The first part is the story FUZZ.DAT, the
// second the type file "wordtype.w", each further one the next word file wordlist.0,
// wordlist.1, ... A file whose part is missing is not there at all; an empty part is an empty file.

#include "FuzzSupport.h"

#include "controls/Application.h"
#include "runtime/Errors.h"
#include "runtime/RunTime.h"
#include "store/WordStore.h"
#include "tests/LineFormat.h"
#include "ui/Program.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr char kSeparator = '\x1E';
// Two more than the type list's limit: a type file written outside the program may hold more.
constexpr std::size_t kMostWordFiles = MaxTypes + 2;
constexpr std::size_t kMaxStoryFile = 32758;
constexpr std::size_t kMaxItems = 32767;

std::vector<std::string_view> Parts(std::string_view bytes) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (parts.size() < 2 + kMostWordFiles) {
        std::size_t stop = bytes.find(kSeparator, start);
        parts.push_back(
            bytes.substr(start, stop == std::string_view::npos ? std::string_view::npos : stop - start));
        if (stop == std::string_view::npos) break;
        start = stop + 1;
    }
    return parts;
}

bool IsProblem(const TDialogCall& call) {
    return call.Kind == TDialogKind::Message && call.Text == "Problem with saved game";
}

std::string Shown(const std::vector<TDialogCall>& calls) {
    std::string out;
    for (const auto& call : calls) out += " [" + fuzz::Escaped(call.Text) + "]";
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Start(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string_view> parts = Parts(bytes);
    const std::string_view story = parts[0];

    fuzz::ClearWorkDir();
    fuzz::WriteFile("FUZZ.DAT", story);
    if (parts.size() > 1) fuzz::WriteFile(TypeFileName, parts[1]);
    bool starInWords = false;
    bool wordFileTooLong = false;
    for (std::size_t i = 2; i < parts.size(); ++i) {
        fuzz::WriteFile(WordFileName(static_cast<int>(i - 2)), parts[i]);
        starInWords = starInWords || parts[i].find('*') != std::string_view::npos;
        wordFileTooLong = wordFileTooLong || ReadLinesSlowly(parts[i]).size() > kMaxItems;
    }
    const bool typeFileTooLong = parts.size() > 1 && ReadLinesSlowly(parts[1]).size() > kMaxItems;
    const std::string_view storyText = story.substr(0, story.find('\0'));

    fuzz::DialogLog dialogs;
    auto app = std::make_unique<TApplication>();
    CreateProgram(*app);
    rtl::RandSeed(20240601);
    Form1->Show();
    // Only a type file too long for the type list may fail at start-up.
    for (const auto& call : dialogs.Calls)
        FUZZ_CHECK(typeFileTooLong && call.Kind == TDialogKind::Error &&
                       call.Text == "Unable to insert a line.",
                   "at start-up:" + Shown(dialogs.Calls));
    FUZZ_CHECK(Form2->ListBox1->Items().Count() == 1 && Form2->ListBox1->Items().Get(0) == "FUZZ",
               "the story list holds " + std::to_string(Form2->ListBox1->Items().Count()) + " names");
    dialogs.Calls.clear();

    std::string error;
    try {
        Form1->Playgame1Click(nullptr);
    } catch (const EPlatformError& e) {
        error = e.what();
    }

    if (!error.empty()) {
        const bool expected = (error == "Text greater than 32K" && story.size() > kMaxStoryFile) ||
                              (error == "Unable to insert a line" && wordFileTooLong);
        FUZZ_CHECK(expected, "the play ended with \"" + error + "\"");
        FUZZ_CHECK(dialogs.Calls.empty(), "shown before the error:" + Shown(dialogs.Calls));
    } else if (!dialogs.Calls.empty()) {
        FUZZ_CHECK(dialogs.Calls.size() == 1 && IsProblem(dialogs.Calls[0]), "shown:" + Shown(dialogs.Calls));
        FUZZ_CHECK(!Form1->Memo1->Visible(), "a refused story left Memo1 shown");
    } else {
        // A story without a star has nothing to fill, and is refused.
        FUZZ_CHECK(storyText.find('*') != std::string_view::npos,
                   "a story without a star was played: " + fuzz::Escaped(storyText));
        FUZZ_CHECK(Form1->Memo1->Visible() && Form1->Memo1->ReadOnly(), "no result screen");
        FUZZ_CHECK(Form1->Label1->Caption() == "Quazzle FUZZ",
                   "the title reads " + fuzz::Escaped(Form1->Label1->Caption().view()));
        FUZZ_CHECK(!Form1->Button2->Visible() && !Form1->Label2->Visible() && !Form1->Edit1->Visible(),
                   "the filler's controls are shown");
        FUZZ_CHECK(CurrentStory == "FUZZ", "CurrentStory is " + fuzz::Escaped(CurrentStory.view()));
        // Every star of the story opens or closes a star-word; only a picked word can bring one.
        const std::string filled = Form1->Memo1->Text();
        FUZZ_CHECK(starInWords || filled.find('*') == std::string::npos,
                   "a star in the filled story: " + fuzz::Escaped(filled));
        // Each line of the filled story is one output line, and an output line keeps 255 characters.
        std::size_t start = 0;
        while (start < filled.size()) {
            std::size_t stop = filled.find("\r\n", start);
            if (stop == std::string::npos) stop = filled.size();
            FUZZ_CHECK(stop - start <= 255, "a filled line of " + std::to_string(stop - start) + ": " +
                                                fuzz::Escaped(filled.substr(start, stop - start)));
            start = stop + 2;
        }
    }

    EndProgram(*app);
    app.reset();
    fuzz::DrainEvents();
    return 0;
}
