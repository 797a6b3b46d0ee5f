// Line files: the bytes split into items, and the same bytes loaded from a file into an unsorted
// combo box and (after a probe, as a play loads a word file) a sorted list box, checked against a
// plain reading of the format, the draw's numbering of the usable items too; then the combo box's
// items saved and read back.

#include "FuzzSupport.h"

#include "platform/Controls.h"
#include "platform/Errors.h"
#include "platform/Lists.h"
#include "store/LineFile.h"

#include <QWidget>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kMaxItem = 255;
constexpr std::size_t kMaxItems = 32767;

// The format read the slow, obvious way: the text ends at NUL or Ctrl-Z; CR LF, LF and a lone CR
// each end a line; a line keeps its first 255 bytes; a break at the very end adds no item.
std::vector<std::string> ReadLines(std::string_view bytes) {
    std::vector<std::string> items;
    std::string line;
    bool open = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == '\0' || c == '\x1A') break;
        if (c == '\r' || c == '\n') {
            items.push_back(line);
            line.clear();
            open = false;
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            continue;
        }
        open = true;
        if (line.size() < kMaxItem) line.push_back(c);
    }
    if (open) items.push_back(line);
    return items;
}

unsigned char Fold(char c) {
    return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
}

// Byte order of the texts with A-Z folded to a-z.
bool FoldedLess(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Fold(x) < Fold(y); });
}

std::string Describe(const std::vector<std::string>& items) {
    std::string out = std::to_string(items.size()) + " items";
    for (std::size_t i = 0; i < items.size() && i < 8; ++i) out += " [" + fuzz::Escaped(items[i]) + "]";
    return out;
}

void CheckItems(const std::vector<std::string>& items, const char* what) {
    FUZZ_CHECK(items.size() <= kMaxItems, std::string(what) + ": " + Describe(items));
    for (const auto& item : items) {
        FUZZ_CHECK(item.size() <= kMaxItem, std::string(what) + ": item of " + std::to_string(item.size()));
        FUZZ_CHECK(item.find_first_of(std::string_view("\r\n\0\x1A", 4)) == std::string::npos,
                   std::string(what) + ": break or end byte in [" + fuzz::Escaped(item) + "]");
    }
}

// Loads the file into the items, after a probe as a play loads it when `probe` is given; the
// error message, empty when there was none.
std::string Load(TStrings& items, const std::string& fileName, const TProbe* probe = nullptr) {
    try {
        if (probe)
            LoadLineFile(items, fileName, *probe, TUnreadFile::EmptiesList);
        else
            LoadLineFile(items, fileName);
    } catch (const EPlatformError& error) {
        return error.what();
    }
    return {};
}

struct Controls {
    QWidget Host;
    TListBox Words{&Host};
    TComboBox Types{&Host};
    TComboBox ReadBack{&Host};

    Controls() {
        TDesign sorted{&Words, 0, 0, 200, 100, nullptr, true, -1};
        sorted.Options = doSorted;
        Words.ApplyDesign(sorted);
    }
};

Controls& Boxes() {
    static Controls* controls = new Controls();
    return *controls;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Start(argc, argv);
    Boxes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> expected = ReadLines(bytes);

    const std::vector<std::string> split = SplitLines(bytes);
    FUZZ_CHECK(split == expected, "SplitLines gave " + Describe(split) + ", the format " +
                                      Describe(expected) + ", for " + fuzz::Escaped(bytes));

    fuzz::ClearWorkDir();
    fuzz::WriteFile("wordlist.0", bytes);
    TProbe probe;
    FUZZ_CHECK(ProbeFile("wordlist.0", probe), "a plain file is absent");
    FUZZ_CHECK(fuzz::ReadFile("wordlist.0") == bytes, "the probe changed the file");

    Controls& c = Boxes();
    // Items from before are replaced; the combo box's typed text stays.
    c.Types.Items().Clear();
    c.Types.Items().Add("old");
    c.Types.SetText("typed");
    c.Words.Items().Clear();
    c.Words.Items().Add("old");

    const bool full = expected.size() > kMaxItems;
    std::vector<std::string> kept = expected;
    if (full) kept.resize(kMaxItems);
    const std::string overflow = full ? "Unable to insert a line" : "";

    std::string error = Load(c.Types.Items(), "wordlist.0");
    FUZZ_CHECK(error == overflow, "type list load: \"" + error + "\" for " + Describe(expected));
    std::vector<std::string> types = c.Types.Items().GetAll();
    CheckItems(types, "type list");
    FUZZ_CHECK(types == kept, "type list holds " + Describe(types) + ", the file " + Describe(kept));
    FUZZ_CHECK(c.Types.Text() == "typed",
               "the load changed the typed text to [" + fuzz::Escaped(c.Types.Text().view()) + "]");

    error = Load(c.Words.Items(), "wordlist.0", &probe);
    FUZZ_CHECK(error == overflow, "word list load: \"" + error + "\" for " + Describe(expected));
    // The draw, before anyone looks at the list: each usable item has one number, blanks none.
    std::vector<std::string> drawable, usable;
    for (int k = 0; k < c.Words.Items().UsableCount(); ++k)
        drawable.emplace_back(c.Words.Items().UsableAt(k));
    for (const auto& item : kept)
        if (HasNonBlank(item)) usable.push_back(item);
    std::sort(drawable.begin(), drawable.end());
    std::sort(usable.begin(), usable.end());
    FUZZ_CHECK(drawable == usable,
               "the draw numbers " + Describe(drawable) + ", the usable items " + Describe(usable));
    std::vector<std::string> words = c.Words.Items().GetAll();
    CheckItems(words, "word list");
    std::vector<std::string> sorted = kept;
    std::stable_sort(sorted.begin(), sorted.end(), FoldedLess);
    FUZZ_CHECK(words == sorted, "word list holds " + Describe(words) + ", sorted " + Describe(sorted));

    // What the type list holds is written as it was read, each item with CR LF, and reads back the same.
    std::string written;
    for (const auto& item : types) written += item + "\r\n";
    SaveLineFile(c.Types.Items(), "wordtype.w");
    FUZZ_CHECK(fuzz::ReadFile("wordtype.w") == written,
               "saved " + fuzz::Escaped(fuzz::ReadFile("wordtype.w")));
    error = Load(c.ReadBack.Items(), "wordtype.w");
    FUZZ_CHECK(error.empty(), "reading back: " + error);
    FUZZ_CHECK(c.ReadBack.Items().GetAll() == types, "read back " + Describe(c.ReadBack.Items().GetAll()));
    return 0;
}
