// The sorted list box and the drop-down combo box: items, order, search, selection, events.

#include "controls/Application.h"
#include "controls/Lists.h"
#include "runtime/Errors.h"
#include "runtime/RunTime.h"
#include "tests/LineFormat.h"
#include "tests/TestSupport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>
#include <iterator>

namespace {

// Puts a sorted list box, a combo box and an unsorted list box on one form and drives them through
// Items(), the item model that the list's view also shows. Tests of order, search, capacity and
// loading work on the model alone. Tests of clicks first call ShowForm(), since item rectangles
// and mouse events need an exposed window. Selection is checked as an index that follows its item
// and is -1 for none, and click handlers are expected to run for the user's actions, not for the
// program's. Errors raised in handlers end up in the dialog recorder.
class PlatformLists : public ::testing::Test {
protected:
    PlatformLists() {
        form.ApplyFormDesign({100, 100, 400, 400, true, "Lists", clDefault, nullptr, TBorderStyle::Sizeable});
        list = form.Add<TListBox>();
        combo = form.Add<TComboBox>();
        plain = form.Add<TListBox>();
        // Only the first row carries doSorted. The last row stops early, so its remaining fields
        // take their defaults and that list stays unsorted.
        form.ApplyLayout({
            {list, 220, 229, 121, 140, nullptr, true, 0, clDefault, nullptr, doSorted, 16},
            {combo, 208, 41, 145, 24, "", true, 1, clDefault, nullptr, 0, 16},
            {plain, 20, 229, 121, 140, nullptr, true, 2},
        });
    }

    void ShowForm() {
        form.Window()->show();
        // A failed ASSERT returns from this function only; the calling test goes on with the
        // failure recorded.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Window()));
    }

    static std::vector<std::string> Items(const TStrings& items) { return items.GetAll(); }

    // Turns the outcome into a text to compare. "(no error)" stands for an action that returned,
    // so a missing error shows up as a mismatch; an exception of another type passes through and
    // fails the test.
    static std::string Message(const std::function<void()>& action) {
        try {
            action();
        } catch (const EPlatformError& e) {
            return e.what();
        }
        return "(no error)";
    }

    // Declared first, so it is in place before the application and the form are built and is
    // destroyed after them.
    DialogRecorder dialogs;
    TApplication app;
    TForm form;
    TListBox* list = nullptr;
    TComboBox* combo = nullptr;
    TListBox* plain = nullptr;
};

// --- order and search

TEST_F(PlatformLists, ASortedListFoldsOnlyLettersAndKeepsTiesInArrivalOrder) {
    // '[' (0x5B) and '_' (0x5F) lie between 'Z' (0x5A) and 'a' (0x61), so folding to upper case
    // would sort them after the letters. "A" and "a" are a tie and keep their order of arrival, as
    // do "b" and "B".
    for (const char* word : {"b", "Zoo", "A", "caf\xE9", "a", "[x", "B", "ab", "abc", "_", "\x80"})
        list->Items().Add(word);
    // Folded to lower case, '[' and '_' come before every letter, and bytes above 0x7F after them.
    EXPECT_EQ(Items(list->Items()), (std::vector<std::string>{"[x", "_", "A", "a", "ab", "abc", "b", "B",
                                                              "caf\xE9", "Zoo", "\x80"}));
}

TEST_F(PlatformLists, ALoadIsSortedTheSameWay) {
    list->Items().SetAll({"pear", "Apple", "apple", "APPLE", "fig"});
    EXPECT_EQ(Items(list->Items()), (std::vector<std::string>{"Apple", "apple", "APPLE", "fig", "pear"}));
    // "Fig" ties with "fig" at index 3 and goes in after it, at 4, which pushes "pear" to 5. A
    // single insert thus treats ties as the load does.
    list->Items().Add("Fig");
    EXPECT_EQ(list->Items().Get(4).str(), "Fig");
}

// The sorted setting is the latest design's, while the list is empty; the view keeps its model.
TEST_F(PlatformLists, AnEmptyListTakesTheSortedSettingOfEachDesign) {
    QAbstractItemModel* model = list->View()->model();
    // This design has no flags, which turns off the sorting set in the fixture. The list is
    // cleared before the next design because the setting is taken only while it is empty.
    list->ApplyDesign({list, 220, 229, 121, 140, nullptr, true, 0});
    for (const char* word : {"b", "a"}) list->Items().Add(word);
    EXPECT_EQ(Items(list->Items()), (std::vector<std::string>{"b", "a"}));
    list->Items().Clear();
    list->ApplyDesign({list, 220, 229, 121, 140, nullptr, true, 0, clDefault, nullptr, doSorted});
    for (const char* word : {"b", "a"}) list->Items().Add(word);
    EXPECT_EQ(Items(list->Items()), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(list->View()->model(), model);
}

TEST_F(PlatformLists, AnUnsortedListKeepsTheOrderOfArrival) {
    for (const char* word : {"verb", "noun", "Adjective", "noun"}) combo->Items().Add(word);
    EXPECT_EQ(Items(combo->Items()), (std::vector<std::string>{"verb", "noun", "Adjective", "noun"}));
    plain->Items().SetAll({"z", "a"});
    EXPECT_EQ(Items(plain->Items()), (std::vector<std::string>{"z", "a"}));
}

TEST_F(PlatformLists, SearchIgnoresTheCaseOfAsciiLettersOnly) {
    // "NOUN" finds index 0, the first match without regard to case, although index 3 has the exact
    // spelling. The whole item must match: neither "place" without the trailing blank nor the
    // beginning "nou" is found.
    combo->Items().SetAll({"noun", "Verb", "caf\xE9", "NOUN", "place "});
    EXPECT_EQ(combo->Items().IndexOf("NOUN"), 0);
    EXPECT_EQ(combo->Items().IndexOf("verb"), 1);
    EXPECT_EQ(combo->Items().IndexOf("CAF\xE9"), 2);
    // 0xC9 and 0xE9 are the two cases of one accented letter, but only ASCII letters are folded,
    // so they differ here.
    EXPECT_EQ(combo->Items().IndexOf("CAF\xC9"), -1);
    EXPECT_EQ(combo->Items().IndexOf("place"), -1);
    EXPECT_EQ(combo->Items().IndexOf("nou"), -1);
    EXPECT_EQ(combo->Items().IndexOf(""), -1);
    // In a sorted list the index is the place after sorting: "ant" is 0 and "ZOO" is 1, whatever
    // the order of the load.
    list->Items().SetAll({"ZOO", "ant"});
    EXPECT_EQ(list->Items().IndexOf("zoo"), 1);
    EXPECT_EQ(list->Items().IndexOf("Ant"), 0);
}

TEST_F(PlatformLists, ItemsKeepTheirFirst255Characters) {
    // The excess is dropped without an error, by a single Add and by a load alike; 256 letters
    // lose just the last one.
    list->Items().Add(std::string(300, 'a'));
    combo->Items().SetAll({std::string(256, 'b'), "c"});
    EXPECT_EQ(list->Items().Get(0).str(), std::string(255, 'a'));
    EXPECT_EQ(combo->Items().Get(0).str(), std::string(255, 'b'));
    EXPECT_EQ(combo->Items().Get(1).str(), "c");
}

TEST_F(PlatformLists, ReadingOutsideTheItemsGivesAnEmptyText) {
    list->Items().SetAll({"one"});
    EXPECT_EQ(list->Items().Get(1).str(), "");
    EXPECT_EQ(list->Items().Get(-1).str(), "");
}

TEST_F(PlatformLists, DeleteAndClearRemoveItems) {
    list->Items().SetAll({"a", "b", "c"});
    list->Items().Delete(1);
    EXPECT_EQ(Items(list->Items()), (std::vector<std::string>{"a", "c"}));
    // An index past the end is ignored: both items stay and nothing is thrown.
    list->Items().Delete(5);
    EXPECT_EQ(list->Items().Count(), 2);
    list->Items().Clear();
    EXPECT_EQ(list->Items().Count(), 0);
}

TEST_F(PlatformLists, ALoadIsOneResetNotAnInsertPerItem) {
    std::vector<std::string> words;
    for (int i = 0; i < 5000; ++i) words.push_back(Numbered("w", i));
    int resets = 0;
    int inserts = 0;
    // Each insert would make the view do work of its own, so 5000 words must reach it as one
    // reset. Counting both signals also catches a load that resets and then inserts.
    QObject::connect(&list->Items(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&list->Items(), &QAbstractItemModel::rowsInserted, [&] { ++inserts; });
    list->Items().SetAll(words);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(inserts, 0);
    EXPECT_EQ(list->Items().Count(), 5000);
    EXPECT_EQ(list->View()->model()->rowCount(), 5000);
}

TEST_F(PlatformLists, TheWidgetShowsTheItemsInTheCodePage) {
    // Byte 0x80 is the euro sign in the Windows code page; read as Latin-1 it would become a
    // control character instead.
    list->Items().Add("\x80uro");
    EXPECT_EQ(list->View()->model()->index(0, 0).data().toString(), QStringLiteral("\u20ACuro"));
}

// --- capacity

TEST_F(PlatformLists, AFullListRefusesTheNextItem) {
    for (int i = 0; i < TItemModel::Capacity; ++i) plain->Items().Add("item");
    // The refusal must leave the list as it was, so the count and a search for the refused text
    // are checked after the error.
    EXPECT_EQ(Message([&] { plain->Items().Add("one more"); }), "Unable to insert a line");
    EXPECT_EQ(plain->Items().Count(), TItemModel::Capacity);
    EXPECT_EQ(plain->Items().IndexOf("one more"), -1);
}

TEST_F(PlatformLists, ALoadTooLargeKeepsWhatFitAndReports) {
    std::vector<std::string> words;
    // The numbers run downwards, so the last ten lines, w10 to w1, are the ones too many and w11
    // is the last to fit. Sorting before cutting would keep a different set.
    for (int i = TItemModel::Capacity + 10; i > 0; --i) words.push_back(Numbered("w", i));
    EXPECT_EQ(Message([&] { list->Items().SetAll(words); }), "Unable to insert a line");
    ASSERT_EQ(list->Items().Count(), TItemModel::Capacity);
    // The first lines of the load are the ones kept, in sorted order.
    EXPECT_EQ(list->Items().IndexOf("w1"), -1);
    EXPECT_GE(list->Items().IndexOf("w11"), 0);
    EXPECT_GE(list->Items().IndexOf(words.front()), 0);
    EXPECT_LT(CompareText(list->Items().Get(0).view(), list->Items().Get(1).view()), 0);
}

// --- a load over the items

// A load that has nothing to keep should its read fail (the list holds no items, or it is told
// the list is emptied then) reads over the items' own text. A read failing at its start or after
// part of the file came in then leaves the list empty and usable, a list holding items keeps
// them when told to, and the loads after it read as the format reads, a shorter file over a
// longer one as well.
TEST_F(PlatformLists, AFailedLoadLeavesTheItemsOrAnEmptyListAndLaterLoadsReadRight) {
    TempDir dir;
    const std::string longText = NumberedLines("w", 0, 3000);
    // Mixes several line ends and a line of blanks, so the result depends on where the reader
    // splits. What is expected comes from ReadLinesSlowly, not from a list written by hand.
    const std::string shortText = "pear\r\nfig\n\rApple\r  \r\n";
    dir.Write("long.w", longText);
    dir.Write("short.w", shortText);
    // Larger than any buffer before it: its read takes more than one call.
    dir.Write("longer.w", NumberedLines("v", 0, 9000));
    using Items = std::vector<std::string>;
    auto load = [](TItemModel& items, const char* name, bool keepItems, std::size_t sizeGuess) {
        return ErrorOf([&] {
            // The reader is made inside the guarded action, so an error on opening is reported in
            // the same way as one on reading.
            rtl::TFileReader file(name, static_cast<long long>(sizeGuess));
            items.LoadLines(file, keepItems);
        });
    };
    // Builds the expected order with the list's own comparison and a stable sort, so equal items
    // stay in the order they were read. An unsorted list gets the lines back unchanged.
    auto inListOrder = [](const TItemModel& items, Items lines) {
        if (items.Sorted())
            std::stable_sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
                return CompareText(a, b) < 0;
            });
        return lines;
    };
    // `held` is what the list contains before the failing load and `left` what it must contain
    // after. Only the case that holds items and asks to keep them has anything left.
    struct Case {
        const char* name;
        Items held;
        bool keepItems;
        Items left;
    };
    const Case cases[] = {
        {"EmptyKept", {}, true, {}},
        {"EmptyNotKept", {}, false, {}},
        {"HoldingKept", {"b", "a"}, true, {"b", "a"}},
        {"HoldingNotKept", {"b", "a"}, false, {}},
    };
    for (const Case& c : cases)
        for (bool sorted : {true, false})
            for (int failingRead : {1, 2}) {
                SCOPED_TRACE(std::string(c.name) + (sorted ? ", sorted" : ", unsorted") + ", read " +
                             std::to_string(failingRead) + " fails");
                TItemModel items(sorted);
                // A long file is loaded first, so the failing read meets a list that has already
                // held a file and was then emptied or refilled, not a fresh one.
                ASSERT_EQ(load(items, "long.w", true, longText.size()), "");
                if (c.held.empty())
                    items.Clear();
                else
                    items.SetAll(c.held);
                int reads = 0;
                // Other file calls are not counted, because the && stops before the increment. The
                // chosen read gets an I/O error and every other call gets 0.
                rtl::SetFileFaultSeam([&](rtl::TFileCall call, const std::string&) {
                    return call == rtl::TFileCall::Read && ++reads == failingRead ? EIO : 0;
                });
                // The guess of 100 is far below the real size, so a second read is needed and the
                // case that fails it can occur.
                std::string error = load(items, "longer.w", c.keepItems, 100);
                // The fault is taken away before the checks, since the loads further down must
                // really read their files.
                rtl::SetFileFaultSeam({});
                EXPECT_EQ(error, "Cannot open file longer.w");
                // Equal counts show that the load stops at the failed read and does not try again.
                EXPECT_EQ(reads, failingRead);
                EXPECT_EQ(items.GetAll(), inListOrder(items, c.left));
                EXPECT_EQ(items.UsableCount(), static_cast<int>(c.left.size()));
                // Adding one item shows that the list still works after the failure and that no
                // half-read line turns up beside it.
                items.Add("kiwi");
                Items withKiwi = c.left;
                withKiwi.push_back("kiwi");
                EXPECT_EQ(items.GetAll(), inListOrder(items, withKiwi));
                // The short file is read both before and after the long one; the second time, a
                // tail left over from the longer text would show up as extra items.
                for (const char* name : {"short.w", "long.w", "short.w"}) {
                    // Compared as std::string because == on two char pointers would compare
                    // addresses, not letters.
                    const std::string& text = name == std::string("long.w") ? longText : shortText;
                    ASSERT_EQ(load(items, name, c.keepItems, text.size()), "") << name;
                    Items expected = ReadLinesSlowly(text);
                    Items usable;
                    std::copy_if(expected.begin(), expected.end(), std::back_inserter(usable),
                                 [](const std::string& item) { return HasNonBlank(item); });
                    // Before anyone looks, the draw counts the items in the order they were read.
                    ASSERT_EQ(items.UsableCount(), static_cast<int>(usable.size())) << name;
                    // Even in a sorted list this is the last usable line of the file, not the last
                    // in sorted order, so it is checked before GetAll() asks for the items in list
                    // order.
                    EXPECT_EQ(items.UsableAt(items.UsableCount() - 1), usable.back()) << name;
                    EXPECT_EQ(items.GetAll(), inListOrder(items, expected)) << name;
                }
            }
}

// --- list box selection

TEST_F(PlatformLists, ListBoxSelectionIsMinusOneForNone) {
    EXPECT_EQ(list->ItemIndex(), -1);
    list->Items().SetAll({"ant", "bee", "cat"});
    EXPECT_EQ(list->ItemIndex(), -1);
    list->SetItemIndex(2);
    EXPECT_EQ(list->ItemIndex(), 2);
    list->SetItemIndex(-1);
    EXPECT_EQ(list->ItemIndex(), -1);
    // Index 3 is one past the end of three items. Asking for it clears the selection instead of
    // leaving item 0 selected.
    list->SetItemIndex(0);
    list->SetItemIndex(3);
    EXPECT_EQ(list->ItemIndex(), -1);
    list->SetItemIndex(1);
    list->Items().Clear();
    EXPECT_EQ(list->ItemIndex(), -1);
}

TEST_F(PlatformLists, TheSelectionStaysWithItsItem) {
    list->Items().SetAll({"bee", "cat"});
    list->SetItemIndex(0);
    // "ant" sorts before the selected "bee" and moves it from 0 to 1; deleting "ant" moves it back
    // to 0. The selection belongs to the item, not to the row.
    list->Items().Add("ant");
    EXPECT_EQ(list->ItemIndex(), 1);
    list->Items().Delete(0);
    EXPECT_EQ(list->ItemIndex(), 0);
    EXPECT_EQ(list->Items().Get(list->ItemIndex()).str(), "bee");
}

TEST_F(PlatformLists, DeletingTheSelectedItemLeavesNoneSelected) {
    // Shown first, because a Qt view can move to a neighbouring item when its current row is
    // removed, and that must not end up as a selection. The first, middle and last rows are tried,
    // then a sole item.
    ShowForm();
    for (int selected : {0, 1, 2}) {
        list->Items().SetAll({"ant", "bee", "cat"});
        list->SetItemIndex(selected);
        list->Items().Delete(selected);
        EXPECT_EQ(list->ItemIndex(), -1) << selected;
    }
    list->Items().SetAll({"only"});
    list->SetItemIndex(0);
    list->Items().Delete(0);
    EXPECT_EQ(list->ItemIndex(), -1);
}

TEST_F(PlatformLists, AUserClickSelectsAndADoubleClickFiresOnDblClick) {
    int clicks = 0;
    int doubles = 0;
    list->OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, list);
        ++clicks;
    };
    list->OnDblClick = [&](TObject* sender) {
        EXPECT_EQ(sender, list);
        ++doubles;
    };
    list->Items().SetAll({"ant", "bee", "cat"});
    ShowForm();
    QListView* view = list->View();
    QPoint bee = view->visualRect(list->Items().index(1)).center();
    // visualRect() is given in the viewport's coordinates, so the click goes to the viewport and
    // not to the view itself.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, bee);
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_EQ(clicks, 1);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, bee);
    EXPECT_EQ(doubles, 1);
    // Setting the selection in the program fires nothing.
    list->SetItemIndex(2);
    EXPECT_EQ(doubles, 1);
}

TEST_F(PlatformLists, AnErrorInADoubleClickGoesToTheErrorBox) {
    app.SetTitle("Quazzle");
    // The handler throws from inside Qt's event delivery. The error is expected as a dialog whose
    // text has a full stop added, and the click returns normally to the test.
    list->OnDblClick = [](TObject*) { RaiseError("Cannot open file %s", "ANT.DAT"); };
    list->Items().SetAll({"ant"});
    ShowForm();
    QPoint ant = list->View()->visualRect(list->Items().index(0)).center();
    // A double click arrives as a click and then the second press.
    QTest::mouseClick(list->View()->viewport(), Qt::LeftButton, {}, ant);
    QTest::mouseDClick(list->View()->viewport(), Qt::LeftButton, {}, ant);
    ASSERT_EQ(dialogs.Calls.size(), 1u);
    EXPECT_EQ(dialogs.Calls[0].Kind, TDialogKind::Error);
    EXPECT_EQ(dialogs.Calls[0].Text, "Cannot open file ANT.DAT.");
}

// --- combo box

TEST_F(PlatformLists, ComboBoxSelectsOnlyOnRequest) {
    combo->SetText("typed");
    // Left to itself, QComboBox makes the first item added to an empty box current, which would
    // replace "typed" in the edit field.
    combo->Items().Add("noun");
    combo->Items().Add("verb");
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text().str(), "typed");

    int clicks = 0;
    combo->OnClick = [&](TObject*) { ++clicks; };
    combo->SetItemIndex(1);
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Text().str(), "verb");
    combo->SetItemIndex(0);
    EXPECT_EQ(combo->Text().str(), "noun");
    combo->SetItemIndex(-1);
    EXPECT_EQ(combo->ItemIndex(), -1);
    // With two items, 7 is out of range and gives no selection, as -1 does. None of the calls
    // above may have fired OnClick.
    combo->SetItemIndex(7);
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(clicks, 0);
}

TEST_F(PlatformLists, AddingKeepsTheSelectedItem) {
    combo->Items().SetAll({"noun", "verb"});
    combo->SetItemIndex(1);
    combo->Items().Add("place");
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Text().str(), "verb");
}

TEST_F(PlatformLists, EmptyingTheItemsKeepsTheEditText) {
    combo->Items().SetAll({"noun", "verb"});
    combo->SetItemIndex(1);
    // Only the selection goes with the items. The text "verb" stays in the edit field although no
    // item stands behind it any more.
    combo->Items().Clear();
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text().str(), "verb");

    combo->SetText("my own");
    // Refilling must not select the first item either, since that would overwrite what the user
    // typed.
    combo->Items().SetAll({"place", "thing"});
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text().str(), "my own");
}

TEST_F(PlatformLists, TypingInTheEditFieldLeavesNoItemSelected) {
    combo->Items().SetAll({"noun", "verb"});
    combo->SetItemIndex(0);
    int clicks = 0;
    combo->OnClick = [&](TObject*) { ++clicks; };
    QLineEdit* edit = combo->Combo()->lineEdit();
    // Moves the cursor to the end without marking text, so the "s" is appended to give "nouns" and
    // does not replace anything.
    edit->end(false);
    QTest::keyClicks(edit, "s");
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text().str(), "nouns");
    // An editable QComboBox by default adds the typed text as a new item on Return; the count of 2
    // shows that this does not happen here.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(combo->Text().str(), "nouns");
    EXPECT_EQ(combo->Items().Count(), 2);
}

TEST_F(PlatformLists, AComboTextOutsideTheCodePageBecomesQuestionMarks) {
    TypeText(combo->Combo()->lineEdit(), QStringLiteral("\u4E2Dx"));
    EXPECT_EQ(combo->Text().str(), "?x");
}

TEST_F(PlatformLists, APickFromTheListFiresOnClick) {
    combo->Items().SetAll({"noun", "verb", "place"});
    int clicks = 0;
    // Starts at -2 because -1 already means no selection, so a handler that never ran can be told
    // from one that saw none.
    int seen = -2;
    combo->OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, combo);
        ++clicks;
        // Read inside the handler, to show that the new selection is already in place when OnClick
        // runs.
        seen = combo->ItemIndex();
    };
    ShowForm();
    QComboBox* box = combo->Combo();
    box->showPopup();
    QAbstractItemView* view = box->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    // A release right after the popup opened is taken as the end of the opening click.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QPoint place = view->visualRect(view->model()->index(2, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, place);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(combo->Text().str(), "place");
}

TEST_F(PlatformLists, AnErrorInAPickGoesToTheErrorBoxOnce) {
    app.SetTitle("Quazzle");
    combo->Items().SetAll({"noun"});
    combo->OnClick = [](TObject*) { RaiseError("Cannot open file %s", "wordlist.0"); };
    ShowForm();
    // A pick from the list and the keyboard's choice of the next item come the same way.
    emit combo->Combo()->activated(0);
    // The whole list is compared, so a second report of the same error would fail here. The
    // assertion also guards the access to Calls[0] below.
    ASSERT_EQ(dialogs.Errors(), (std::vector<std::string>{"Cannot open file wordlist.0."}));
    EXPECT_EQ(dialogs.Calls[0].Caption, "Quazzle");
}

} // namespace
