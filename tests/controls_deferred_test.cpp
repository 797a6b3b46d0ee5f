// What a list puts off until someone looks: a loaded word file is counted, not split, and a
// sorted list is put in order only when it is read, shown or selected.

#include "controls/Lists.h"
#include "runtime/CodePage.h"
#include "store/LineFile.h"
#include "tests/LineFormat.h"
#include "tests/TestSupport.h"
#include "ui/Unit1.h"

#include <QListView>
#include <QTest>
#include <QWidget>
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

// Every load of the edge texts, counted each way the processor has, reads as the format reads
// the text.
TEST_F(DeferredList, ALoadReadsAsTheFormatReadsAndDrawsEveryUsableItemOnce) {
    for (TCountWay way : CountWaysHere()) {
        UsingCountWay counting(way);
        SCOPED_TRACE(CountWayName(way));
        for (const std::string& text : LineEdgeTexts()) {
            dir->Write("words.w", text);
            Items expected = ReadLinesSlowly(text);
            LoadAfterProbe(Sorted(), "words.w");
            LoadAfterProbe(Unsorted(), "words.w");
            // Before anyone looks, the draw counts them in the order they were read.
            EXPECT_EQ(Drawable(Sorted()), UsableOf(expected)) << Printable(text);
            EXPECT_EQ(Sorted().Count(), static_cast<int>(expected.size())) << Printable(text);
            EXPECT_EQ(Unsorted().GetAll(), expected) << Printable(text);
            EXPECT_EQ(Sorted().GetAll(), SortedLikeTheList(expected)) << Printable(text);
            EXPECT_EQ(Drawable(Sorted()), UsableOf(SortedLikeTheList(expected))) << Printable(text);
        }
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
        LoadAfterProbe(Sorted(), "wordlist.0");
        EXPECT_EQ(Sorted().Count(), 4);
        EXPECT_EQ(reads[i].second(), expected[i]) << reads[i].first;
        EXPECT_EQ(Sorted().GetAll(), (Items{"Apple", "apple", "fig", "pear"})) << reads[i].first;
    }
}

TEST_F(DeferredList, ASelectionOrAChangeOnAnUnsortedListUsesTheSortedPlaces) {
    dir->Write("wordlist.0", "pear\r\nApple\r\nfig\r\n");
    LoadAfterProbe(Sorted(), "wordlist.0");
    Form1->ListBox1->SetItemIndex(1);
    EXPECT_EQ(Form1->ListBox1->ItemIndex(), 1);
    EXPECT_EQ(QtToAnsi(Form1->ListBox1->View()->currentIndex().data().toString()), "fig");

    LoadAfterProbe(Sorted(), "wordlist.0");
    Sorted().Add("banana");
    EXPECT_EQ(Sorted().GetAll(), (Items{"Apple", "banana", "fig", "pear"}));

    LoadAfterProbe(Sorted(), "wordlist.0");
    Sorted().Delete(0);
    EXPECT_EQ(Sorted().GetAll(), (Items{"fig", "pear"}));
}

// A list loaded again and again while no view looks (as a play loads the hidden word list) tells
// its views of the first load only; once shown, the list shows its last load, and a load after
// the view has looked is told again.
TEST_F(DeferredList, AListLoadedWhileNoViewLooksShowsItsLastLoad) {
    QWidget host;
    TListBox box(&host);
    TDesign sorted{&box, 0, 0, 200, 300, nullptr, true, -1};
    sorted.Options = doSorted;
    box.ApplyDesign(sorted);
    auto shows = [&box](const Items& expected) {
        QListView* view = box.View();
        ASSERT_EQ(view->model()->rowCount(), static_cast<int>(expected.size()));
        for (int row = 0; row < static_cast<int>(expected.size()); ++row) {
            QModelIndex at = view->indexAt(view->visualRect(view->model()->index(row, 0)).center());
            EXPECT_EQ(at.row(), row);
            EXPECT_EQ(QtToAnsi(at.data().toString()), expected[static_cast<std::size_t>(row)]);
        }
        box.SetItemIndex(1);
        EXPECT_EQ(box.ItemIndex(), 1);
        EXPECT_EQ(QtToAnsi(view->currentIndex().data().toString()), expected[1]);
    };
    for (const char* words : {"e\r\nd\r\nc\r\nb\r\na\r\n", "zz\r\nyy\r\n", "q\r\np\r\nr\r\n"}) {
        dir->Write("wordlist.0", words);
        LoadAfterProbe(box.Items(), "wordlist.0");
    }
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    shows({"p", "q", "r"});

    host.hide();
    for (const char* words : {"k\r\nj\r\n", "n\r\nm\r\nl\r\no\r\n"}) {
        dir->Write("wordlist.0", words);
        LoadAfterProbe(box.Items(), "wordlist.0");
    }
    EXPECT_EQ(box.ItemIndex(), -1) << "a load leaves nothing selected";
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    shows({"l", "m", "n", "o"});
}

TEST_F(DeferredList, AFullListKeepsTheFirstLinesAlsoWhenTheLastHasNoBreak) {
    std::string bytes = NumberedLines("w", 0, TItemModel::Capacity);
    dir->Write("big.w", bytes + "last");
    EXPECT_EQ(ErrorOf([&] { LoadAfterProbe(Unsorted(), "big.w"); }), "Unable to insert a line");
    EXPECT_EQ(Unsorted().Count(), TItemModel::Capacity);
    EXPECT_EQ(Unsorted().Get(TItemModel::Capacity - 1).str(), "w32766");
    EXPECT_EQ(Unsorted().UsableAt(TItemModel::Capacity - 1), "w32766");
    dir->Write("full.w", bytes);
    EXPECT_EQ(ErrorOf([&] { LoadAfterProbe(Unsorted(), "full.w"); }), "");
    EXPECT_EQ(Unsorted().Count(), TItemModel::Capacity);
}

} // namespace
