// What a list puts off until someone looks: a loaded word file is counted, not split, and a
// sorted list is put in order only when it is read, shown or selected.

#include "platform/CodePage.h"
#include "platform/Lists.h"
#include "store/LineFile.h"
#include "tests/TestSupport.h"
#include "ui/Unit1.h"

#include <QListView>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using Items = std::vector<std::string>;

class DeferredList : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        StartProgram(false);
    }
    TItemModel& Sorted() { return Form1->ListBox1->Items(); }
    TItemModel& Unsorted() { return Form1->ComboBox1->Items(); }

    // The usable items in the order the draw numbers them.
    static Items Drawable(const TItemModel& items) {
        Items out;
        for (int k = 0; k < items.UsableCount(); ++k) out.emplace_back(items.UsableAt(k));
        return out;
    }
    static Items UsableOf(const Items& items) {
        Items out;
        for (const auto& item : items)
            if (HasNonBlank(item)) out.push_back(item);
        return out;
    }
    static Items SortedLikeTheList(Items items) {
        std::stable_sort(items.begin(), items.end(),
                         [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
        return items;
    }
};

// Texts whose breaks, blanks and ends fall on and around the edges of the 32-byte blocks the
// line ends are counted in, checked against the plain splitter.
std::vector<std::string> EdgeTexts() {
    std::vector<std::string> texts;
    for (const char* brk : {"\r\n", "\n", "\r"})
        for (std::size_t at : {0u, 1u, 30u, 31u, 32u, 33u, 62u, 63u, 64u, 65u, 95u, 96u}) {
            std::string word(at, 'a');
            for (const char* after : {"x", "", " y", "\r\nz", "\rq", "\n\n", "  "}) {
                texts.push_back(word + brk + after);
                texts.push_back(word + brk + after + brk + word + "b" + brk);
            }
            texts.push_back(word + '\0' + brk + "hidden");
            texts.push_back(word + '\x1A' + "hidden" + brk);
        }
    // Made-up texts of breaks, blanks and letters, of every length up to a few blocks.
    std::uint32_t seed = 12345;
    const char alphabet[] = {'a', 'B', ' ', '\r', '\n', 'c', '\t', 'a'};
    for (int n = 0; n < 400; ++n) {
        std::string text;
        std::size_t length = n % 140;
        for (std::size_t i = 0; i < length; ++i)
            text.push_back(alphabet[(seed = seed * 1103515245u + 12345u) >> 29]);
        texts.push_back(text);
    }
    texts.push_back(std::string(300, 'L') + "\r\n" + std::string(40, ' ') + "\r\n" + std::string(256, 'M'));
    // Longer texts are counted 2 KiB at a time, with a mark at each step the draw starts from:
    // an end, a break, a blank line or a line spanning the edge of a step.
    std::string lines;
    for (int n = 0; lines.size() < 7000; ++n) lines += NumberedLines("w", n, 1);
    for (std::size_t at : {2046u, 2047u, 2048u, 2049u, 4095u, 4096u, 6143u, 6144u}) {
        for (const char* put : {"\0", "\x1A", "\r\n\r\n", "\n \n", "\r", "\n", "\r\r"}) {
            std::string text = lines;
            text.insert(at, put, std::string_view(put).empty() ? 1 : std::string_view(put).size());
            texts.push_back(text);
        }
        texts.push_back(lines.substr(0, at));
        texts.push_back(std::string(at, 'x') + "\r\n" + lines);
    }
    return texts;
}

TEST_F(DeferredList, ALoadReadsAsThePlainSplitterSplitsAndDrawsEveryUsableItemOnce) {
    for (const std::string& text : EdgeTexts()) {
        dir->Write("words.w", text);
        Items expected = SplitLines(text);
        LoadLineFile(Sorted(), "words.w");
        LoadLineFile(Unsorted(), "words.w");
        // Before anyone looks, the draw counts them in the order they were read.
        EXPECT_EQ(Drawable(Sorted()), UsableOf(expected)) << Printable(text);
        EXPECT_EQ(Sorted().Count(), static_cast<int>(expected.size())) << Printable(text);
        EXPECT_EQ(Unsorted().GetAll(), expected) << Printable(text);
        EXPECT_EQ(Sorted().GetAll(), SortedLikeTheList(expected)) << Printable(text);
        EXPECT_EQ(Drawable(Sorted()), UsableOf(SortedLikeTheList(expected))) << Printable(text);
    }
}

TEST_F(DeferredList, AListReadWhileUnsortedIsReadInSortedOrder) {
    dir->Write("wordlist.0", "pear\r\nApple\r\nfig\r\napple\r\n");
    using Read = std::function<std::string()>;
    const std::vector<std::pair<const char*, Read>> reads = {
        {"Get", [&] { return Sorted().Get(1).str(); }},
        {"Raw", [&] { return std::string(Sorted().Raw(1)); }},
        {"the view",
         [&] { return QtToAnsi(Form1->ListBox1->View()->model()->index(1, 0).data().toString()); }},
        {"IndexOf", [&] { return std::to_string(Sorted().IndexOf("FIG")); }},
    };
    const std::vector<std::string> expected = {"apple", "apple", "apple", "2"};
    for (std::size_t i = 0; i < reads.size(); ++i) {
        LoadLineFile(Sorted(), "wordlist.0");
        EXPECT_EQ(Sorted().Count(), 4);
        EXPECT_EQ(reads[i].second(), expected[i]) << reads[i].first;
        EXPECT_EQ(Sorted().GetAll(), (Items{"Apple", "apple", "fig", "pear"})) << reads[i].first;
    }
}

TEST_F(DeferredList, ASelectionOrAChangeOnAnUnsortedListUsesTheSortedPlaces) {
    dir->Write("wordlist.0", "pear\r\nApple\r\nfig\r\n");
    LoadLineFile(Sorted(), "wordlist.0");
    Form1->ListBox1->SetItemIndex(1);
    EXPECT_EQ(Form1->ListBox1->ItemIndex(), 1);
    EXPECT_EQ(QtToAnsi(Form1->ListBox1->View()->currentIndex().data().toString()), "fig");

    LoadLineFile(Sorted(), "wordlist.0");
    Sorted().Add("banana");
    EXPECT_EQ(Sorted().GetAll(), (Items{"Apple", "banana", "fig", "pear"}));

    LoadLineFile(Sorted(), "wordlist.0");
    Sorted().Delete(0);
    EXPECT_EQ(Sorted().GetAll(), (Items{"fig", "pear"}));
}

TEST_F(DeferredList, AFullListKeepsTheFirstLinesAlsoWhenTheLastHasNoBreak) {
    std::string bytes = NumberedLines("w", 0, TItemModel::Capacity);
    dir->Write("big.w", bytes + "last");
    EXPECT_EQ(ErrorOf([&] { LoadLineFile(Unsorted(), "big.w"); }), "Unable to insert a line");
    EXPECT_EQ(Unsorted().Count(), TItemModel::Capacity);
    EXPECT_EQ(Unsorted().Get(TItemModel::Capacity - 1).str(), "w32766");
    EXPECT_EQ(Unsorted().UsableAt(TItemModel::Capacity - 1), "w32766");
    dir->Write("full.w", bytes);
    EXPECT_EQ(ErrorOf([&] { LoadLineFile(Unsorted(), "full.w"); }), "");
    EXPECT_EQ(Unsorted().Count(), TItemModel::Capacity);
}

} // namespace
