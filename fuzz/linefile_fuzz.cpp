// Line files: the bytes counted and their lines found each way the processor has, and the
// same bytes loaded from a file into a sorted list box and an unsorted combo box, all checked
// against a plain reading of the format; then the combo box's items saved and read back.

#include "FuzzSupport.h"

#include "controls/Controls.h"
#include "controls/Lists.h"
#include "runtime/Errors.h"
#include "runtime/LineCount.h"
#include "store/LineFile.h"
#include "tests/LineFormat.h"

#include <QWidget>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kMaxItem = 255;
constexpr std::size_t kMaxItems = 32767;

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

// Loads the file into the items after its probe, as the program does (a play's load with
// `emptiesList`); the error message, empty when there was none.
std::string Load(TItemModel& items, const std::string& fileName, bool emptiesList = false) {
    try {
        std::optional<TProbe> probe = ProbeFile(fileName);
        FUZZ_CHECK(probe.has_value(), "a plain file is absent");
        LoadLineFile(items, fileName, *probe,
                     emptiesList ? TUnreadFile::EmptiesList : TUnreadFile::KeepsItems);
    } catch (const EPlatformError& error) {
        return error.what();
    }
    return {};
}

// The items the count and the line places give, counted the given way.
std::vector<std::string> CountedItems(std::string_view bytes, TCountWay way) {
    UseCountWay(way);
    TLineMarks marks;
    TLineCount count = CountLineEnds(bytes, 0, bytes.size(), &marks);
    std::string_view kept = bytes.substr(0, std::min(count.Stop, bytes.size()));
    std::vector<std::string> items;
    for (std::size_t line = 0, lines = LinesOf(kept, count); line < lines; ++line)
        items.emplace_back(ItemAt(kept, LineStart(kept, line, marks)));
    return items;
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
    const std::vector<std::string> expected = ReadLinesSlowly(bytes);

    const std::vector<TCountWay> ways = CountWaysHere();
    for (TCountWay way : ways) {
        const std::vector<std::string> counted = CountedItems(bytes, way);
        FUZZ_CHECK(counted == expected, "the count way " + std::to_string(static_cast<int>(way)) + " gave " +
                                            Describe(counted) + ", the format " + Describe(expected) +
                                            ", for " + fuzz::Escaped(bytes));
    }

    fuzz::ClearWorkDir();
    fuzz::WriteFile("wordlist.0", bytes);
    FUZZ_CHECK(ProbeFile("wordlist.0").has_value(), "a plain file is absent");
    FUZZ_CHECK(fuzz::ReadFile("wordlist.0") == bytes, "the probe changed the file");
    // The loads count one way or another by the input's length.
    UseCountWay(ways[size % ways.size()]);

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

    error = Load(c.Words.Items(), "wordlist.0", true);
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
    UseCountWay(ways.back());
    return 0;
}
