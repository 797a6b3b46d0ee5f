// A finished story read aloud, printed and saved as a PDF file, from the result screen: the
// story box's context menu (and the menu key), Ctrl+P, and in asking mode two buttons. The
// engine, the print box and the file box are answered through their seams; nothing blocks.

#include "tests/PdfText.h"
#include "tests/SoundServer.h"
#include "tests/TestSupport.h"

#include "controls/MediaLoader.h"
#include "controls/PagePainter.h"
#include "controls/Speech.h"
#include "controls/StoryOffer.h"
#include "runtime/RunTime.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QStandardPaths>
#include <QTest>
#include <QTextCursor>
#include <QTextToSpeech>
#include <QTimer>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

using Strings = std::vector<std::string>;

const Strings kCommands = {"Read Aloud", "Print...", "Save as PDF..."};
const std::set<std::string> kAnyCommand = {"Read Aloud", "Stop Reading", "Print...", "Save as PDF..."};

// A café bill in the code page: é is 0xE9, € is 0x80.
const char* const kStory = "Caf\xE9 *noun*\r\nIt costs 3 \x80 a *noun*.";
const char* const kFilled = "Caf\xE9  DOG \r\nIt costs 3 \x80 a  DOG .\r\n";

std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> all;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        if (entry.is_regular_file()) bytes << in.rdbuf();
        all[fs::relative(entry.path(), folder).string()] = entry.is_regular_file() ? bytes.str() : "<folder>";
    }
    return all;
}

// Stands in for the engine: the pieces it was given, each stop. A piece is spoken at once and ends
// when the test says so.
struct SpeechRecorder {
    struct Voice final : TVoice {
        explicit Voice(SpeechRecorder& to) : to(to) {}
        bool Alive() const override { return true; }
        void Say(const QString& text) override {
            to.Said.push_back(text);
            to.Events.Speaking();
        }
        void Stop() override { ++to.Stops; }
        bool InError() const override { return false; }
        bool PlaybackError() const override { return false; }
        SpeechRecorder& to;
    };
    SpeechRecorder() {
        SetSpeechSeam({[this](TVoiceEvents events) -> std::unique_ptr<TVoice> {
            if (!Fault.empty()) return nullptr;
            Events = std::move(events);
            return std::make_unique<Voice>(*this);
        }});
    }
    ~SpeechRecorder() { SetSpeechSeam({}); }
    // All it was given, a piece after another.
    QString Heard() const {
        QStringList pieces(Said.begin(), Said.end());
        return pieces.join(u' ');
    }
    std::vector<QString> Said;
    int Stops = 0;
    std::string Fault; // set: no engine starts
    TVoiceEvents Events;
};

class ShareTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        dir->Write("wordtype.w", "noun\r\n");
        dir->Write("wordlist.0", "dog\r\n");
    }
    void TearDown() override {
        SetSaveFileSeam({});
        SetPrintSeam({});
        AskForWords = false;
        ProgramTest::TearDown();
    }
    // The story TEST, the only one, played to its result screen.
    void PlayToResult(const std::string& story = kStory, bool ask = false) {
        dir->Write("TEST.DAT", story);
        StartProgram();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1->Window()));
        Form1->Window()->activateWindow();
        AskForWords = ask;
        Choose(Form1->Playgame1);
        while (ask && Form1->Button2->Visible()) QTest::mouseClick(Bare(Form1->Button2), Qt::LeftButton);
        ASSERT_TRUE(Form1->Memo1->Visible() && Form1->Memo1->ReadOnly());
    }
    static void Choose(TMenuItem* item) { item->Action()->trigger(); }
    static QPushButton* Bare(TButton* button) { return static_cast<QPushButton*>(button->Widget()); }
    static QPlainTextEdit* Box() { return Form1->Memo1->Editor(); }
    // The first player's word marked as drawn on the box's document: in italics.
    static void MarkFirstWord() { Form1->Memo1->MarkRange(0, 6, 3, TMarkKind::Drawn); }

    // Opens the story box's context menu as the mouse (or the menu key) does; then closes it,
    // or picks `choose` from it. The story's commands it offered.
    static Strings ContextMenu(QContextMenuEvent::Reason reason = QContextMenuEvent::Mouse,
                               const std::string& choose = {}) {
        Strings offered;
        QWidget* target = reason == QContextMenuEvent::Mouse ? Box()->viewport() : Box();
        QPoint at(20, 20);
        QContextMenuEvent event(reason, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        for (int i = 0; i < 100 && !(menu && menu->isVisible()); ++i) {
            QTest::qWait(10);
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        }
        if (!menu) {
            ADD_FAILURE() << "no menu opened";
            return offered;
        }
        QAction* picked = nullptr;
        for (QAction* action : menu->actions()) {
            std::string text = action->text().toStdString();
            if (kAnyCommand.contains(text)) offered.push_back(text);
            // The box's own commands stay, in front.
            if (text.starts_with("Select All")) {
                EXPECT_TRUE(offered.empty()) << "the commands come after the box's own";
            }
            if (text == choose) picked = action;
        }
        if (!choose.empty()) {
            EXPECT_NE(picked, nullptr) << "no " << choose;
        }
        // As a click on the item does: the menu goes, then the command runs.
        menu->hide();
        if (picked) picked->trigger();
        QTest::qWait(0);
        return offered;
    }
};

// --- where the commands are offered

TEST_F(ShareTest, TheResultsContextMenuEndsWithTheStorysCommands) {
    ASSERT_NO_FATAL_FAILURE(PlayToResult());
    EXPECT_EQ(ContextMenu(QContextMenuEvent::Mouse), kCommands);
    EXPECT_EQ(ContextMenu(QContextMenuEvent::Keyboard), kCommands);
    // The designed result screen, nothing added, and no button made.
    EXPECT_EQ(ShownControls(), (Strings{"Label1", "Memo1"}));
    EXPECT_EQ(Form1->ReadAloudButton, nullptr);
}

struct LeaveCase : NamedCase {
    std::function<void()> leave;
    bool memoShown; // the box is still there, but shows no finished story
};

const LeaveCase kLeaving[] = {
    {{"New"}, [] { Form1->Open1->Action()->trigger(); }, true},
    {{"Help"}, [] { Form1->Help1->Action()->trigger(); }, false},
    {{"WordList"}, [] { Form1->WordList1->Action()->trigger(); }, false},
    {{"ListOfStories"}, [] { Form1->ChooseGame1->Action()->trigger(); }, false},
    {{"RandomStoryAsked"},
     [] {
         AskForWords = true;
         Form1->Playgame1->Action()->trigger();
     },
     false},
};

class LeaveTest : public ShareTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveTest, LeavingTheResultStopsTheReadingAndTakesTheCommandsAway) {
    ASSERT_NO_FATAL_FAILURE(PlayToResult());
    SpeechRecorder speech;
    ContextMenu(QContextMenuEvent::Mouse, "Read Aloud");
    ASSERT_EQ(speech.Said.size(), 1u);
    ASSERT_TRUE(Speaking());
    GetParam().leave();
    EXPECT_EQ(speech.Stops, 1);
    EXPECT_FALSE(Speaking());
    EXPECT_FALSE(OffersActions(*Form1->Memo1));
    if (GetParam().memoShown) {
        EXPECT_EQ(ContextMenu(), Strings{}) << "the editor's menu is the box's own";
    }
}

INSTANTIATE_TEST_SUITE_P(Share, LeaveTest, ::testing::ValuesIn(kLeaving), CaseName());

TEST_F(ShareTest, TheEditorOfASampleStoryOffersNone) {
    // Read-only and titled like a result, but a story being looked at.
    dir->Write("SAMPLEA.DAT", "A *noun*.");
    StartProgram();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1->Window()));
    Form1->Window()->activateWindow();
    Choose(Form1->Open2);
    ASSERT_TRUE(Form2->Visible());
    Form2->ListBox1->SetItemIndex(0);
    Form2->Button2->Click();
    ASSERT_TRUE(Form1->Memo1->Visible());
    ASSERT_TRUE(Form1->Memo1->ReadOnly());
    EXPECT_EQ(ContextMenu(), Strings{});
}

TEST_F(ShareTest, AnotherPlaysResultOffersThemAgain) {
    ASSERT_NO_FATAL_FAILURE(PlayToResult());
    Choose(Form1->Playgame1);
    ASSERT_TRUE(Form1->Memo1->Visible());
    EXPECT_EQ(ContextMenu(), kCommands);
}

TEST_F(ShareTest, PlayAfterPlayLeavesOneKeyOnTheBox) {
    // Each result's Ctrl+P goes with its offer: a long session does not pile keys up on the box.
    ASSERT_NO_FATAL_FAILURE(PlayToResult());
    for (int play = 0; play < 5; ++play) Choose(Form1->Playgame1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Box()->findChildren<QShortcut*>(Qt::FindDirectChildrenOnly).size(), 1);
}

TEST_F(ShareTest, MarksOnTheTextKeepTheCommands) {
    // The players' words marked on the box's document: a change of formats, not of the text.
    ASSERT_NO_FATAL_FAILURE(PlayToResult());
    MarkFirstWord();
    EXPECT_TRUE(OffersActions(*Form1->Memo1));
    EXPECT_EQ(ContextMenu(), kCommands);
}

// --- reading aloud

TEST_F(ShareTest, TheEngineIsGivenTheStoryAsTheBoxShowsIt) {
    ASSERT_NO_FATAL_FAILURE(PlayToResult());
    SpeechRecorder speech;
    ContextMenu(QContextMenuEvent::Mouse, "Read Aloud");
    // One sentence over two lines: one piece.
    ASSERT_EQ(speech.Said.size(), 1u);
    EXPECT_EQ(speech.Said[0], QString::fromUtf8("Café DOG It costs 3 € a DOG ."));
    EXPECT_EQ(speech.Said[0], Box()->toPlainText().simplified());
    // While it reads, the menu offers to stop it; Stop stops it.
    EXPECT_EQ(ContextMenu(), (Strings{"Stop Reading", "Print...", "Save as PDF..."}));
    ContextMenu(QContextMenuEvent::Mouse, "Stop Reading");
    EXPECT_EQ(speech.Stops, 1);
    EXPECT_FALSE(Speaking());
    EXPECT_EQ(ContextMenu(), kCommands);
    EXPECT_TRUE(dialogs->Calls.empty());
    EXPECT_EQ(Form1->Memo1->Text(), kFilled);
}

TEST_F(ShareTest, AReadingThatCannotStartIsSaidInAMessageBox) {
    ASSERT_NO_FATAL_FAILURE(PlayToResult());
    SpeechRecorder speech;
    speech.Fault = NoSpeechEngineMessage;
    ContextMenu(QContextMenuEvent::Mouse, "Read Aloud");
    EXPECT_EQ(dialogs->Texts(), Strings{NoSpeechEngineMessage});
    EXPECT_FALSE(Speaking());
    EXPECT_EQ(ContextMenu(), kCommands);
}

TEST_F(ShareTest, WithNoSoundServerTheRealEngineSaysThereIsNoSoundDevice) {
    // Nothing to play into: no server at the address given, no speech service in the session.
    qputenv("PULSE_SERVER", QByteArray::fromStdString("unix:" + dir->Path() + "/none"));
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(dir->Path()));
    qunsetenv("SPEECHD_ADDRESS");
    ASSERT_NO_FATAL_FAILURE(PlayToResult());
    ContextMenu(QContextMenuEvent::Mouse, "Read Aloud");
    // A message, never a hang: the box came before the command returned, or as the engine told.
    for (int i = 0; i < 100 && dialogs->Calls.empty(); ++i) QTest::qWait(50);
    bool flite = QTextToSpeech::availableEngines().contains("flite");
    EXPECT_EQ(dialogs->Texts(), Strings{flite ? NoSoundDeviceMessage : NoSpeechEngineMessage});
    EXPECT_FALSE(Speaking());
}

TEST_F(ShareTest, InAskingModeTwoButtonsReadAndPrint) {
    ASSERT_NO_FATAL_FAILURE(PlayToResult(kStory, true));
    ASSERT_NE(Form1->ReadAloudButton, nullptr);
    QPushButton* read = Bare(Form1->ReadAloudButton);
    QPushButton* print = Bare(Form1->PrintButton);
    EXPECT_TRUE(read->isVisible());
    EXPECT_TRUE(print->isVisible());
    EXPECT_EQ(read->text(), "&Read Aloud");
    EXPECT_EQ(print->text(), "&Print...");
    // In the place the editor's two buttons have on their screen, clear of the story and the title.
    EXPECT_EQ(read->geometry(), Form1->Button1->Widget()->geometry());
    EXPECT_EQ(print->geometry(), Form1->Button4->Widget()->geometry());
    for (QWidget* button : {static_cast<QWidget*>(read), static_cast<QWidget*>(print)}) {
        EXPECT_FALSE(button->geometry().intersects(Box()->geometry()));
        EXPECT_FALSE(button->geometry().intersects(Form1->Label1->Widget()->geometry()));
        EXPECT_TRUE(CaptionFits(static_cast<QPushButton*>(button)));
    }
    SpeechRecorder speech;
    QTest::mouseClick(read, Qt::LeftButton);
    ASSERT_EQ(speech.Said.size(), 1u);
    EXPECT_EQ(speech.Heard(), Box()->toPlainText().simplified());
    EXPECT_EQ(read->text(), "&Stop Reading");
    QTest::mouseClick(read, Qt::LeftButton);
    EXPECT_EQ(speech.Stops, 1);
    EXPECT_EQ(read->text(), "&Read Aloud");

    int asked = 0;
    SetPrintSeam([&](QPrinter&) {
        ++asked;
        return false;
    });
    QTest::mouseClick(print, Qt::LeftButton);
    EXPECT_EQ(asked, 1);

    // The next screen has them no more; a play that asks shows its own controls only.
    QTest::mouseClick(read, Qt::LeftButton);
    Choose(Form1->Playgame1);
    EXPECT_EQ(speech.Stops, 2);
    EXPECT_FALSE(Form1->ReadAloudButton->Visible());
    EXPECT_FALSE(Form1->PrintButton->Visible());
    EXPECT_EQ(ShownControls(), (Strings{"Label1", "Label2", "Button2", "Edit1"}));
}

// --- printing and saving as PDF

TEST_F(ShareTest, CtrlPPrintsThroughThePrintBoxOnTheResultOnly) {
    ASSERT_NO_FATAL_FAILURE(PlayToResult());
    std::string pdf = dir->Path() + "/printed.pdf";
    int asked = 0;
    SetPrintSeam([&](QPrinter& printer) {
        ++asked;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        return true;
    });
    QTest::keyClick(Form1->Window(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(asked, 1);
    EXPECT_EQ(Words(PdfText(pdf)), "Quazzle TEST Café DOG It costs 3 € a DOG .");
    EXPECT_TRUE(dialogs->Calls.empty());
    // The print box cancelled: nothing printed.
    fs::remove(pdf);
    SetPrintSeam([&](QPrinter&) {
        ++asked;
        return false;
    });
    ContextMenu(QContextMenuEvent::Mouse, "Print...");
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(fs::exists(pdf));
    // Elsewhere Ctrl+P is no command.
    Choose(Form1->Open1);
    QTest::keyClick(Form1->Window(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(asked, 2);
}

TEST_F(ShareTest, PrintedToAFileTheProgramKeepsIsRefused) {
    // The print box's own file choice is judged as "Save as PDF..." judges one.
    ASSERT_NO_FATAL_FAILURE(PlayToResult());
    auto before = Snapshot(dir->Path());
    SetPrintSeam([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(dir->Path() + "/wordtype.w"));
        return true;
    });
    QTest::keyClick(Form1->Window(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(dialogs->Texts(), Strings{"wordtype.w is one of Quazzle's own files: choose another name"});
    EXPECT_EQ(Snapshot(dir->Path()), before);
}

TEST_F(ShareTest, SaveAsPdfOffersTheDocumentsFolderOnlyWhereItIs) {
    // Without one, the box would open in the working folder, among the stories.
    ASSERT_NO_FATAL_FAILURE(PlayToResult());
    QByteArray home = qgetenv("HOME"), config = qgetenv("XDG_CONFIG_HOME");
    fs::create_directory(dir->Path() + "/home");
    qputenv("HOME", QByteArray::fromStdString(dir->Path() + "/home"));
    qunsetenv("XDG_CONFIG_HOME");
    std::vector<std::string> offered;
    SetSaveFileSeam([&](const TSaveFileCall& call) {
        offered.push_back(call.Suggested);
        return std::nullopt;
    });
    ContextMenu(QContextMenuEvent::Mouse, "Save as PDF...");
    fs::create_directory(dir->Path() + "/home/Documents");
    ContextMenu(QContextMenuEvent::Mouse, "Save as PDF...");
    qputenv("HOME", home);
    if (!config.isEmpty()) qputenv("XDG_CONFIG_HOME", config);
    EXPECT_EQ(offered, (Strings{dir->Path() + "/home/TEST.pdf", dir->Path() + "/home/Documents/TEST.pdf"}));
}

class SaveTest : public ShareTest {
protected:
    // Answers the file box with `name` (nothing for Cancel); what it was asked.
    std::optional<TSaveFileCall> SaveAs(std::optional<std::string> name) {
        std::optional<TSaveFileCall> asked;
        SetSaveFileSeam([&](const TSaveFileCall& call) {
            asked = call;
            return name;
        });
        ContextMenu(QContextMenuEvent::Mouse, "Save as PDF...");
        return asked;
    }
};

TEST_F(SaveTest, OffersTheStorysNameInTheDocumentsFolderAndWritesTheWholePdf) {
    ASSERT_NO_FATAL_FAILURE(PlayToResult());
    fs::create_directory(dir->Path() + "/out");
    std::string pdf = dir->Path() + "/out/cafe.pdf";
    std::optional<TSaveFileCall> asked = SaveAs(pdf);
    ASSERT_TRUE(asked);
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty() || !QFileInfo(documents).isDir()) documents = QDir::homePath();
    EXPECT_EQ(asked->Suggested, documents.toStdString() + "/TEST.pdf");
    EXPECT_EQ(asked->Caption, "Save as PDF");
    EXPECT_EQ(asked->Filter, "PDF files (*.pdf)");
    EXPECT_TRUE(dialogs->Calls.empty());
    EXPECT_EQ(Words(PdfText(pdf)), "Quazzle TEST Café DOG It costs 3 € a DOG .");
    // A second save replaces it whole.
    std::ofstream(pdf) << "old";
    SaveAs(pdf);
    EXPECT_EQ(Words(PdfText(pdf)), "Quazzle TEST Café DOG It costs 3 € a DOG .");
    EXPECT_EQ(Form1->Memo1->Text(), kFilled);
}

TEST_F(SaveTest, TheFormatsOfTheBoxComeAlongAndTheFontsAreEmbedded) {
    ASSERT_NO_FATAL_FAILURE(PlayToResult());
    MarkFirstWord();
    std::string pdf = dir->Path() + "/out.pdf";
    SaveAs(pdf);
    std::vector<TPdfFont> fonts = PdfFonts(pdf);
    ASSERT_FALSE(fonts.empty());
    bool italic = false;
    for (const TPdfFont& font : fonts) {
        EXPECT_TRUE(font.Embedded) << font.Name;
        italic = italic || font.Name.find("Oblique") != std::string::npos ||
                 font.Name.find("Italic") != std::string::npos;
    }
    EXPECT_TRUE(italic) << "the marked word is not set apart in the PDF";
}

TEST_F(SaveTest, CancelWritesNothing) {
    ASSERT_NO_FATAL_FAILURE(PlayToResult());
    auto before = Snapshot(dir->Path());
    EXPECT_TRUE(SaveAs(std::nullopt));
    EXPECT_EQ(Snapshot(dir->Path()), before);
    EXPECT_TRUE(dialogs->Calls.empty());
}

struct KeptCase : NamedCase {
    const char* file;
    bool kept;
    const char* said = nullptr; // the kept file's name, where a link leads to it
};

const KeptCase kKept[] = {
    {{"Story"}, "TEST.DAT", true},
    {{"StoryInLowerCase"}, "other.dat", true},
    {{"TypeFile"}, "wordtype.w", true},
    {{"TypeFileInCapitals"}, "WORDTYPE.W", true},
    {{"WordFile"}, "wordlist.0", true},
    {{"WordFileNotThere"}, "wordlist.19", true},
    {{"ThroughALinkToTheFolder"}, "link/TEST.DAT", true},
    {{"ThroughALinkToTheFile"}, "out/story.pdf", true, "TEST.DAT"},
    {{"PdfBesideThem"}, "TEST.pdf", false},
    {{"NotAWordFile"}, "wordlist.x", false},
    {{"StoryNameInAnotherFolder"}, "out/TEST.DAT", false},
};

class KeptTest : public SaveTest, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(KeptTest, ANameTheProgramKeepsInItsFolderIsRefused) {
    ASSERT_NO_FATAL_FAILURE(PlayToResult());
    fs::create_directory(dir->Path() + "/out");
    fs::create_directory_symlink(dir->Path(), dir->Path() + "/link");
    fs::create_symlink(dir->Path() + "/TEST.DAT", dir->Path() + "/out/story.pdf");
    auto before = Snapshot(dir->Path() + "/out");
    auto story = dir->Read("TEST.DAT");
    auto types = dir->Read("wordtype.w");
    auto words = dir->Read("wordlist.0");
    SaveAs(dir->Path() + "/" + GetParam().file);
    if (GetParam().kept) {
        std::string name = GetParam().said ? GetParam().said : fs::path(GetParam().file).filename().string();
        EXPECT_EQ(dialogs->Texts(), Strings{name + " is one of Quazzle's own files: choose another name"});
        EXPECT_FALSE(fs::exists(dir->Path() + "/other.dat"));
        EXPECT_FALSE(fs::exists(dir->Path() + "/wordlist.19"));
        EXPECT_FALSE(fs::exists(dir->Path() + "/WORDTYPE.W"));
    } else {
        EXPECT_TRUE(dialogs->Calls.empty()) << dialogs->Texts().front();
        EXPECT_EQ(dir->Read(GetParam().file).substr(0, 5), "%PDF-");
    }
    EXPECT_EQ(dir->Read("TEST.DAT"), story);
    EXPECT_EQ(dir->Read("wordtype.w"), types);
    EXPECT_EQ(dir->Read("wordlist.0"), words);
}

INSTANTIATE_TEST_SUITE_P(Share, KeptTest, ::testing::ValuesIn(kKept), CaseName());

// Where every write goes in place (a folder that takes no new file, as for a user who may not
// write it), a second name of a kept file would have the PDF written into the story or list
// itself: such a name is refused by what it is, on both ways to a PDF file. A PDF there that is
// no kept file is replaced in place.
TEST_F(SaveTest, AHardLinkOfAKeptFileIsRefusedWhereTheWriteGoesInPlace) {
    ASSERT_NO_FATAL_FAILURE(PlayToResult());
    fs::create_directory(dir->Path() + "/out");
    const std::pair<const char*, const char*> links[] = {
        {"out/picnic.pdf", "TEST.DAT"}, {"words.pdf", "wordlist.0"}, {"out/types.pdf", "wordtype.w"}};
    for (const auto& [link, kept] : links)
        fs::create_hard_link(dir->Path() + "/" + kept, dir->Path() + "/" + link);
    dir->Write("out/old.pdf", "an old PDF");
    auto before = Snapshot(dir->Path());
    rtl::SetFileFaultSeam([](rtl::TFileCall call, const std::string&) {
        return call == rtl::TFileCall::CreateBeside ? EACCES : 0;
    });
    Strings said;
    for (const auto& [link, kept] : links) {
        said.push_back(std::string(kept) + " is one of Quazzle's own files: choose another name");
        said.push_back(said.back());
        SaveAs(dir->Path() + "/" + link);
        SetPrintSeam([&, link = link](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(dir->Path() + "/" + link));
            return true;
        });
        ContextMenu(QContextMenuEvent::Mouse, "Print...");
    }
    EXPECT_EQ(dialogs->Texts(), said);
    EXPECT_EQ(Snapshot(dir->Path()), before);
    dialogs->Clear();
    struct stat was {};
    ::stat((dir->Path() + "/out/old.pdf").c_str(), &was);
    SaveAs(dir->Path() + "/out/old.pdf");
    rtl::SetFileFaultSeam({});
    EXPECT_TRUE(dialogs->Calls.empty()) << dialogs->Texts().front();
    struct stat now {};
    ::stat((dir->Path() + "/out/old.pdf").c_str(), &now);
    EXPECT_EQ(now.st_ino, was.st_ino) << "not written in place";
    EXPECT_EQ(Words(PdfText(dir->Path() + "/out/old.pdf")), "Quazzle TEST Café DOG It costs 3 € a DOG .");
}

// What a killed save of that PDF left beside it goes with the next save of the name: no start
// sweeps a folder outside the working one.
TEST_F(SaveTest, TheNextSaveOfAPdfTakesWhatAKilledOneLeft) {
    ASSERT_NO_FATAL_FAILURE(PlayToResult());
    fs::create_directory(dir->Path() + "/out");
    dir->Write("out/.story.pdf.quazzle-temp-AbC123", "%PDF- cut short");
    dir->Write("out/.other.pdf.quazzle-temp-AbC123", "another PDF's");
    SaveAs(dir->Path() + "/out/story.pdf");
    EXPECT_TRUE(dialogs->Calls.empty());
    auto left = Snapshot(dir->Path() + "/out");
    EXPECT_EQ(left.size(), 2u);
    EXPECT_TRUE(left.contains(".other.pdf.quazzle-temp-AbC123"));
    EXPECT_EQ(left["story.pdf"].substr(0, 5), "%PDF-");
}

TEST_F(SaveTest, AFailedWriteLeavesNoFileAndSaysSo) {
    ASSERT_NO_FATAL_FAILURE(PlayToResult());
    // A folder where the file should be: refused for root too.
    fs::create_directories(dir->Path() + "/out/story.pdf");
    SaveAs(dir->Path() + "/out/story.pdf");
    EXPECT_EQ(dialogs->Errors(), Strings{"Cannot create file " + dir->Path() + "/out/story.pdf."});
    EXPECT_TRUE(fs::is_directory(dir->Path() + "/out/story.pdf"));
    dialogs->Clear();
    // The disk full part-way: no part of a PDF is left.
    {
        FileSizeLimit full(64);
        SaveAs(dir->Path() + "/out/full.pdf");
    }
    EXPECT_EQ(dialogs->Errors(), Strings{"Cannot create file " + dir->Path() + "/out/full.pdf."});
    EXPECT_FALSE(fs::exists(dir->Path() + "/out/full.pdf"));
    EXPECT_EQ(Snapshot(dir->Path() + "/out").size(), 1u);
}

TEST_F(SaveTest, ALongStoryTakesSeveralPagesAndLosesNoWord) {
    // As long as a story file may be: lines of words, each line wrapped on the page.
    std::string story = "Start *noun*\r\n";
    for (int i = 0; story.size() + 80 < TMemo::MaxFileText; ++i)
        story +=
            "line " + std::to_string(i) + " of a long story that goes on and on across the page width\r\n";
    story += "The end.";
    ASSERT_NO_FATAL_FAILURE(PlayToResult(story));
    std::string pdf = dir->Path() + "/long.pdf";
    SaveAs(pdf);
    EXPECT_GE(PdfPages(pdf), 5);
    EXPECT_EQ(Words(PdfText(pdf)),
              Words("Quazzle TEST " + QString::fromLatin1(Form1->Memo1->Text()).toStdString()));
}

// --- the media module, which prints and reads aloud

TEST_F(ShareTest, AWindowStartLoadsNoMediaModule) {
    // Only a print or a reading loads it (a test before this one in the same run may have).
    bool before = MediaModuleLoaded();
    ASSERT_NO_FATAL_FAILURE(PlayToResult());
    EXPECT_EQ(MediaModuleLoaded(), before);
    // The built program itself is built without the libraries the module brings.
    EXPECT_EQ(MediaModulePath(), QUAZZLE_BUILT_MEDIA_MODULE);
}

struct MissingModuleCase : NamedCase {
    std::function<std::string(const std::string& folder)> place; // where the module is looked for
    std::string why;                                             // part of the reason it is refused
};

std::string QtCoreFile() {
    Dl_info info{};
    ::dladdr(reinterpret_cast<void*>(&qVersion), &info);
    return info.dli_fname ? info.dli_fname : "";
}

const MissingModuleCase kMissingModules[] = {
    {{"NoFile"}, [](const std::string& folder) { return folder + "/gone/quazzle-media.so"; }, "is missing"},
    {{"NoLibrary"},
     [](const std::string& folder) {
         std::ofstream(folder + "/quazzle-media.so") << "not a library";
         return folder + "/quazzle-media.so";
     },
     "quazzle-media.so is not a program module"},
    // A library of this machine's, but without the module's mark.
    {{"AnotherLibrary"},
     [](const std::string&) { return QtCoreFile(); },
     "is not Quazzle's print and speech module"},
};

class MissingModuleTest : public ShareTest, public ::testing::WithParamInterface<MissingModuleCase> {
protected:
    void TearDown() override {
        SetMediaModulePath({});
        ShareTest::TearDown();
    }
};

TEST_P(MissingModuleTest, WithoutItNothingIsPrintedOrReadAndTheBoxSaysSo) {
    ASSERT_NO_FATAL_FAILURE(PlayToResult());
    fs::create_directory(dir->Path() + "/media");
    SetMediaModulePath(GetParam().place(dir->Path() + "/media"));
    std::string why;
    EXPECT_EQ(MediaModule(&why), nullptr);
    EXPECT_NE(why.find(GetParam().why), std::string::npos) << why;

    auto before = Snapshot(dir->Path());
    int asked = 0;
    SetPrintSeam([&](QPrinter&) {
        ++asked;
        return true;
    });
    ContextMenu(QContextMenuEvent::Mouse, "Print...");
    EXPECT_EQ(asked, 0) << "no print box without a printer";
    ContextMenu(QContextMenuEvent::Mouse, "Read Aloud");
    EXPECT_FALSE(Speaking());
    // The module's fault, as the error box and the message box say it; no word of an engine.
    EXPECT_EQ(dialogs->Texts(), (Strings{why + ".", why}));
    EXPECT_EQ(Snapshot(dir->Path()), before);
    // Saving as PDF needs no module.
    SetSaveFileSeam([&](const TSaveFileCall&) { return dir->Path() + "/media/story.pdf"; });
    ContextMenu(QContextMenuEvent::Mouse, "Save as PDF...");
    EXPECT_EQ(Words(PdfText(dir->Path() + "/media/story.pdf")), "Quazzle TEST Café DOG It costs 3 € a DOG .");
}

INSTANTIATE_TEST_SUITE_P(Share, MissingModuleTest, ::testing::ValuesIn(kMissingModules), CaseName());

// --- heard for real (ctest -L sound)

TEST_F(ShareTest, SoundReadAloudIntoASoundServerIsHeard) {
    SKIP_UNLESS_SOUND_TESTS();
    SoundServer server(dir->Path());
    ASSERT_TRUE(server.Ready()) << server.Why();
    server.UseInThisProcess();
    const std::string story = "The *noun* sat on the mat and read a book about the sea.";
    ASSERT_NO_FATAL_FAILURE(PlayToResult(story));
    server.StartRecording();
    ContextMenu(QContextMenuEvent::Mouse, "Read Aloud");
    ASSERT_TRUE(dialogs->Calls.empty()) << dialogs->Texts().front();
    for (int i = 0; i < 600 && Speaking(); ++i) QTest::qWait(50);
    EXPECT_FALSE(Speaking());
    THeard heard = server.StopRecording();
    double expected = SpokenSeconds(Form1->Memo1->Text());
    EXPECT_GT(heard.Rms, 0.01) << "silence";
    EXPECT_GT(heard.SoundSeconds, expected / 2);
    EXPECT_LT(heard.SoundSeconds, expected * 2);
    EXPECT_TRUE(dialogs->Calls.empty());
}

// Each of these sounds ends at another place in the engine's blocks of sound. Qt's flite engine
// failed a reading whose sound ended on a block's edge, and nothing was heard: with this flite,
// most of these six. One that is stopped while it is tried again stays stopped.
TEST_F(ShareTest, SoundAShortReadingIsHeardWhereverItsSoundEnds) {
    SKIP_UNLESS_SOUND_TESTS();
    SoundServer server(dir->Path());
    ASSERT_TRUE(server.Ready()) << server.Why();
    server.UseInThisProcess();
    server.StartRecording();
    double expected = 0;
    for (const char* word : {"TEAPOT", "SOCK", "HAMMER", "WHEELBARROW", "MATTRESS", "DOORKNOB"}) {
        const std::string text = std::string("dance ") + word;
        EXPECT_EQ(SpeakToEnd(text), "") << text;
        expected += SpokenSeconds(text);
    }
    EXPECT_EQ(StartSpeaking("dance TEAPOT", [](const std::string&) {}), "");
    QTest::qWait(150);
    StopSpeaking();
    QTest::qWait(1500);
    EXPECT_FALSE(Speaking());
    THeard heard = server.StopRecording();
    EXPECT_GT(heard.Rms, 0.01) << "silence";
    EXPECT_GT(heard.SoundSeconds, expected / 2);
    EXPECT_GE(heard.LastSecondRms, 0);
    EXPECT_LT(heard.LastSecondRms, 0.001) << "the stopped one was read";
}

TEST_F(ShareTest, SoundStopEndsTheSound) {
    SKIP_UNLESS_SOUND_TESTS();
    SoundServer server(dir->Path());
    ASSERT_TRUE(server.Ready()) << server.Why();
    server.UseInThisProcess();
    std::string story = "The *noun*";
    for (int i = 0; i < 20; ++i) story += " walked a long way down the road to the town and back again";
    ASSERT_NO_FATAL_FAILURE(PlayToResult(story + "."));
    server.StartRecording();
    ContextMenu(QContextMenuEvent::Mouse, "Read Aloud");
    QTest::qWait(1500);
    ASSERT_TRUE(Speaking());
    Choose(Form1->Help1); // leaving the screen
    EXPECT_FALSE(Speaking());
    // The text takes well over a minute; a second and more after leaving the sink is silent.
    QTest::qWait(1000);
    THeard heard = server.StopRecording();
    EXPECT_GT(heard.Rms, 0.01) << "silence";
    EXPECT_GE(heard.LastSecondRms, 0);
    EXPECT_LT(heard.LastSecondRms, 0.001) << "still reading";
}

} // namespace
