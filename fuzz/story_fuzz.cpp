// Story files: the bytes as FUZZ.DAT, loaded into the main window's Memo1 and saved again.

#include "FuzzSupport.h"

#include "controls/Application.h"
#include "controls/Memo.h"
#include "runtime/Errors.h"
#include "store/StoryStore.h"
#include "ui/Program.h"
#include "ui/Unit1.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

constexpr std::size_t kMaxStoryFile = 32758;

// The text a story file gives: up to the first NUL, every break (CR LF, lone CR, lone LF) as CR LF.
std::string StoryText(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\0'));
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            text += "\r\n";
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            text.push_back(bytes[i]);
        }
    }
    return text;
}

std::string WithoutBreaks(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '\r' && c != '\n') out.push_back(c);
    return out;
}

// Lines of a CR LF text; a break at the very end adds none.
int LineCount(const std::string& text) {
    int lines = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '\r' && text[i + 1] == '\n') ++lines;
    if (!text.empty() && !(text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)) ++lines;
    return lines;
}

fuzz::DialogLog* Dialogs = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Start(argc, argv);
    Dialogs = new fuzz::DialogLog();
    auto* app = new TApplication();
    CreateProgram(*app);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzz::ClearWorkDir();
    fuzz::WriteFile("FUZZ.DAT", bytes);
    Dialogs->Calls.clear();

    TMemo& memo = *Form1->Memo1;
    memo.SetReadOnly(false);
    memo.SetText("before\r\nthe load");
    const std::string before = memo.Text();

    std::string error;
    try {
        LoadStory(memo, "FUZZ");
    } catch (const EPlatformError& e) {
        error = e.what();
    }
    FUZZ_CHECK(Dialogs->Calls.empty(), "a box was shown: " + Dialogs->Calls.front().Text);
    if (size > kMaxStoryFile) {
        FUZZ_CHECK(error == "Text greater than 32K",
                   "a file of " + std::to_string(size) + " bytes: \"" + error + "\"");
        FUZZ_CHECK(memo.Text() == before, "the refused load changed the text");
        return 0;
    }
    FUZZ_CHECK(error.empty(), "loading " + fuzz::Escaped(bytes) + ": " + error);

    const std::string expected = StoryText(bytes);
    const std::string text = memo.Text();
    FUZZ_CHECK(text == expected,
               "Memo1 holds " + fuzz::Escaped(text) + ", the file gives " + fuzz::Escaped(expected));

    // The filler reads the lines as displayed: wrapping splits lines, it neither drops nor adds a character.
    std::string shown;
    for (const auto& line : memo.DisplayLines()) shown += line;
    FUZZ_CHECK(shown == WithoutBreaks(expected), "the displayed lines hold " + fuzz::Escaped(shown));
    FUZZ_CHECK(memo.Lines().Count() >= LineCount(expected), std::to_string(memo.Lines().Count()) +
                                                                " lines displayed for " +
                                                                std::to_string(LineCount(expected)));

    // Saved again, the file holds the text with CR LF breaks and nothing added.
    SaveStory(memo, "FUZZ");
    const std::string saved = fuzz::ReadFile("FUZZ.DAT");
    FUZZ_CHECK(saved == expected, "saved " + fuzz::Escaped(saved));
    return 0;
}
