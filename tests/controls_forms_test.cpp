// Windows, the application object, activation, the error box, menus, program-made clicks and the
// dialog seam.

#include "controls/Application.h"
#include "controls/Dialogs.h"
#include "controls/Forms.h"
#include "runtime/Errors.h"
#include "tests/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Points at a vector owned by the running test, and is null between tests. Entries logged while it
// is null are dropped, so whoever sets it must clear it again before that vector goes away.
std::vector<std::string>* g_log = nullptr;

void Log(const std::string& entry) {
    if (g_log) g_log->push_back(entry);
}

// A window that writes its events into the log under its name.
class TLogForm : public TForm {
public:
    // Name and handlers are set here, but OnCreate runs later, from CreateForm. The handlers read
    // Name when they fire, so a form renamed after creation logs under its new name: "form1"
    // becomes "main" in the fixture.
    TLogForm() {
        Name = Numbered("form", ++Created);
        Button = Add<TButton>();
        ApplyFormDesign({100, 100, 300, 200, true, "Log", clDefault, nullptr, TBorderStyle::Sizeable});
        ApplyLayout({{Button, 10, 10, 89, 33, "&Go", true, 0}});
        OnCreate = [this](TObject*) {
            // The longer entry appears only if the caller's pointer already holds this form while
            // OnCreate runs, which is how a test sees that CreateForm stores the reference first.
            Log(Name + (Watched && *Watched == this ? " created, reference set" : " created"));
            // The error is raised after the log entry, so a form whose OnCreate fails still shows
            // up in the log as created.
            if (FailOnCreate) RaiseError("Cannot open file %s", "wordtype.w");
        };
        // A "+" after the name marks an activation and a "-" a deactivation, so one log shows the
        // order across windows. A test that assigns its own handler replaces this one and its
        // entry.
        OnActivate = [this](TObject* sender) {
            EXPECT_EQ(sender, this);
            Log(Name + "+");
        };
        OnDeactivate = [this](TObject* sender) {
            EXPECT_EQ(sender, this);
            Log(Name + "-");
        };
    }

    // These statics outlive a test. A test that relies on the numbered names sets Created back to
    // 0 first, and one that sets the other two must undo that before later forms are created.
    static inline int Created = 0;
    static inline bool FailOnCreate = false;
    // Address of the pointer a test hands to CreateForm, or null when no test is interested in it.
    static inline TLogForm** Watched = nullptr;
    std::string Name;
    TButton* Button;
};

// Gives each test three created but unshown windows, the first of which is the main window, with
// an empty log and a recorder for dialogs.
class PlatformForms : public ::testing::Test {
protected:
    void SetUp() override {
        g_log = &log;
        TLogForm::Created = 0;
        app.SetTitle("Quazzle");
        app.CreateForm(mainForm);
        app.CreateForm(chooser);
        app.CreateForm(dialog);
        mainForm->Name = "main";
        chooser->Name = "chooser";
        dialog->Name = "dialog";
        // Creation has already logged form1 to form3 by now; clearing leaves the tests with
        // activation entries only.
        log.clear();
    }
    // Runs before the members are destroyed, so anything the forms might log while being torn down
    // is dropped.
    void TearDown() override { g_log = nullptr; }

    // Lets the window system deliver what it has queued, long enough for its news to settle.
    static void Settle() { QTest::qWait(400); }

    // Declaration order matters: log and dialogs are built before app and destroyed after it, so
    // both are there for the application's whole life.
    std::vector<std::string> log;
    DialogRecorder dialogs;
    TApplication app;
    TLogForm* mainForm = nullptr;
    TLogForm* chooser = nullptr;
    TLogForm* dialog = nullptr;
};

using Log_t = std::vector<std::string>;

TEST_F(PlatformForms, WindowsAreCreatedInOrderAndTheFirstIsTheMainWindow) {
    EXPECT_EQ(app.MainForm(), mainForm);
    EXPECT_FALSE(mainForm->Visible());
    EXPECT_EQ(app.ActiveForm(), nullptr);
}

TEST(PlatformCreateForm, CreationRunsOnCreateWithTheReferenceAlreadySet) {
    Log_t log;
    g_log = &log;
    // The recorder is declared outside the inner block, so it and the log outlive the application,
    // and g_log is cleared only once the application is gone.
    DialogRecorder dialogs;
    {
        TApplication app;
        TLogForm::Created = 0;
        TLogForm* first = nullptr;
        TLogForm* second = nullptr;
        // While form1 is created, second is still null, so its entry is the plain one. Only form2
        // can find itself there.
        TLogForm::Watched = &second;
        app.CreateForm(first);
        app.CreateForm(second);
        TLogForm::Watched = nullptr;
        EXPECT_EQ(log, (Log_t{"form1 created", "form2 created, reference set"}));
        EXPECT_EQ(app.MainForm(), first);
    }
    g_log = nullptr;
}

TEST(PlatformCreateForm, AnErrorInOnCreateIsShownAndStartUpGoesOn) {
    Log_t log;
    g_log = &log;
    DialogRecorder dialogs;
    {
        TApplication app;
        app.SetTitle("Quazzle");
        TLogForm::Created = 0;
        TLogForm::FailOnCreate = true;
        TLogForm* first = nullptr;
        TLogForm* second = nullptr;
        app.CreateForm(first);
        TLogForm::FailOnCreate = false;
        app.CreateForm(second);
        // A failed OnCreate does not undo the creation: the reference stays set and the form keeps
        // its place as main window. The error box adds a full stop to the raised text.
        EXPECT_NE(first, nullptr);
        EXPECT_EQ(app.MainForm(), first);
        EXPECT_EQ(log, (Log_t{"form1 created", "form2 created"}));
        EXPECT_EQ(dialogs.Errors(), (Log_t{"Cannot open file wordtype.w."}));
    }
    TLogForm::FailOnCreate = false;
    g_log = nullptr;
}

// --- activation

TEST_F(PlatformForms, ShowingAWindowActivatesIt) {
    mainForm->Show();
    EXPECT_TRUE(mainForm->Visible());
    EXPECT_TRUE(mainForm->Active());
    chooser->Show();
    // The old window hears its deactivation before the new one hears its activation.
    EXPECT_EQ(log, (Log_t{"main+", "main-", "chooser+"}));
    EXPECT_EQ(app.ActiveForm(), chooser);
    EXPECT_FALSE(mainForm->Active());
    // Showing the active window again changes nothing.
    chooser->Show();
    EXPECT_EQ(log.size(), 3u);
}

// Each Settle gives the window system time to report focus changes of its own. Those late reports
// must neither add entries nor move the activation away from the window shown last.
TEST_F(PlatformForms, TheWindowSystemsOwnNewsDoesNotMoveTheActivation) {
    mainForm->Show();
    Settle();
    chooser->Show();
    Settle();
    dialog->Show();
    Settle();
    EXPECT_EQ(log, (Log_t{"main+", "main-", "chooser+", "chooser-", "dialog+"}));
    EXPECT_EQ(app.ActiveForm(), dialog);
}

TEST_F(PlatformForms, HidingTheActiveWindowActivatesTheMainWindow) {
    mainForm->Show();
    chooser->Show();
    dialog->Show();
    log.clear();
    dialog->Close();
    EXPECT_FALSE(dialog->Visible());
    EXPECT_FALSE(app.Terminated());
    // The activation goes to the main window and not to chooser, though chooser was the active
    // window before dialog was shown.
    EXPECT_EQ(log, (Log_t{"dialog-", "main+"}));
    EXPECT_EQ(app.ActiveForm(), mainForm);
    Settle();
    EXPECT_EQ(app.ActiveForm(), mainForm);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(PlatformForms, HidingAnInactiveWindowChangesNoActivation) {
    mainForm->Show();
    chooser->Show();
    dialog->Show();
    log.clear();
    chooser->Close();
    EXPECT_FALSE(chooser->Visible());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(app.ActiveForm(), dialog);
}

// The main window is never shown here, so there is nothing to hand the activation to and the
// active form becomes null.
TEST_F(PlatformForms, WithTheMainWindowHiddenNoWindowTakesOver) {
    chooser->Show();
    chooser->Close();
    EXPECT_EQ(log, (Log_t{"chooser+", "chooser-"}));
    EXPECT_EQ(app.ActiveForm(), nullptr);
}

TEST_F(PlatformForms, AWindowThatClosesItselfWhenItLosesTheFocus) {
    // This replaces the logging handler, so it writes the entry itself. Closing from inside the
    // deactivation re-enters the hide path while the activation is already moving; the log must
    // still hold one "chooser-" and one "main+".
    chooser->OnDeactivate = [this](TObject*) {
        Log("chooser-");
        chooser->Close();
    };
    mainForm->Show();
    chooser->Show();
    log.clear();
    mainForm->Show();
    EXPECT_FALSE(chooser->Visible());
    EXPECT_EQ(log, (Log_t{"chooser-", "main+"}));
    EXPECT_EQ(app.ActiveForm(), mainForm);

    // Closed by itself while active: it hears its deactivation once.
    chooser->Show();
    log.clear();
    chooser->Close();
    EXPECT_EQ(log, (Log_t{"chooser-", "main+"}));
}

TEST_F(PlatformForms, AClickIntoAnotherWindowActivatesIt) {
    mainForm->Show();
    chooser->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chooser->Window()));
    Settle();
    log.clear();
    // The button spans 89 by 33 from (10, 10), so (150, 150) lies on bare client area. The later
    // click on the button itself finds the window already active and adds no entry.
    QTest::mouseClick(mainForm->Client(), Qt::LeftButton, {}, QPoint(150, 150));
    EXPECT_EQ(log, (Log_t{"chooser-", "main+"}));
    EXPECT_EQ(app.ActiveForm(), mainForm);
    QTest::mouseClick(mainForm->Button->Widget(), Qt::LeftButton);
    EXPECT_EQ(log.size(), 2u);
    Settle();
    EXPECT_EQ(app.ActiveForm(), mainForm);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(PlatformForms, AClickIntoAHiddenWindowCountsForNothing) {
    mainForm->Show();
    QTest::mouseClick(chooser->Client(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(app.ActiveForm(), mainForm);
    EXPECT_EQ(log, (Log_t{"main+"}));
}

TEST_F(PlatformForms, TheUserSwitchingWindowsActivatesTheOther) {
    mainForm->Show();
    chooser->Show();
    Settle();
    log.clear();
    // This request goes through the window system instead of Show, so the change arrives only once
    // events have been processed, hence the Settle before the checks.
    mainForm->Window()->activateWindow();
    Settle();
    EXPECT_EQ(log, (Log_t{"chooser-", "main+"}));
    EXPECT_EQ(app.ActiveForm(), mainForm);
}

TEST_F(PlatformForms, AMessageBoxChangesNoActivation) {
    mainForm->Show();
    chooser->Show();
    log.clear();
    ShowMessage("Name already used\r\nTry another name");
    // No answer was queued, and the recorder then yields a no.
    EXPECT_EQ(ConfirmDialogPos("Delete entire word list?", 205, 240), mrNo);
    Settle();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(app.ActiveForm(), chooser);
}

// --- closing and the message loop

TEST_F(PlatformForms, ClosingTheMainWindowEndsTheProgram) {
    mainForm->Show();
    chooser->Show();
    chooser->Close();
    EXPECT_FALSE(app.Terminated());
    mainForm->Close();
    EXPECT_TRUE(app.Terminated());
    EXPECT_FALSE(mainForm->Visible());
}

TEST_F(PlatformForms, TheCloseBoxGoesTheProgramsWay) {
    mainForm->Show();
    chooser->Show();
    log.clear();
    // Closing the Qt window, as the close box does, must have the same effects as calling Close:
    // the activation moves on, and only the main window ends the program.
    chooser->Window()->close();
    EXPECT_FALSE(chooser->Visible());
    EXPECT_FALSE(app.Terminated());
    EXPECT_EQ(log, (Log_t{"chooser-", "main+"}));
    mainForm->Window()->close();
    EXPECT_TRUE(app.Terminated());
}

TEST_F(PlatformForms, RunShowsTheMainWindowAndReturnsWhenItCloses) {
    bool stuck = false;
    bool wasVisible = false;
    // Starts with the value the check rejects, as wasVisible does, so the test fails if the queued
    // steps never run.
    bool afterChooser = true;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // Run blocks until the program ends. If closing the main window failed to end it, this timer
    // would quit the loop after five seconds and the test would fail instead of hanging.
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        stuck = true;
        QApplication::quit();
    });
    watchdog.start(5000);
    // Queued before Run, so it executes once the loop is turning, when the main window should
    // already be shown and active.
    QTimer::singleShot(0, [&] {
        wasVisible = mainForm->Visible() && mainForm->Active();
        chooser->Show();
        chooser->Close();
        afterChooser = app.Terminated();
        mainForm->Close();
    });
    EXPECT_EQ(app.Run(), 0);
    EXPECT_FALSE(stuck);
    EXPECT_TRUE(wasVisible);
    EXPECT_FALSE(afterChooser);
    EXPECT_TRUE(app.Terminated());
    // There is no closing "main-": ending the program by closing the main window logs no
    // deactivation.
    EXPECT_EQ(log, (Log_t{"main+", "main-", "chooser+", "chooser-", "main+"}));
}

TEST_F(PlatformForms, CaptionAndColourBelongToTheWindow) {
    chooser->SetCaption("Choose a story");
    EXPECT_EQ(chooser->Caption().str(), "Choose a story");
    EXPECT_EQ(chooser->Window()->windowTitle(), QStringLiteral("Choose a story"));
    // The low byte is red and the third byte blue: 16744448 is 255 * 65536 + 128 * 256 + 0, which
    // Qt must show as red 0, green 128, blue 255.
    chooser->SetColor(16744448);
    EXPECT_EQ(chooser->Color(), 16744448);
    EXPECT_EQ(chooser->Client()->palette().color(QPalette::Window), QColor(0, 128, 255));
    chooser->SetColor(clGray);
    EXPECT_EQ(chooser->Color(), clGray);
}

// --- the error box

TEST_F(PlatformForms, AnErrorEndsItsHandlerAndIsShownOnce) {
    app.SetTitle("Fill-in");
    Log_t steps;
    // Dispatch is where an error stops: the rest of the handler is skipped, the box is shown under
    // the application's title, and the caller carries on.
    app.Dispatch([&] {
        steps.push_back("before");
        RaiseError("Cannot open file %s", "ZOO.DAT");
        steps.push_back("after");
    });
    EXPECT_EQ(steps, (Log_t{"before"}));
    ASSERT_EQ(dialogs.Calls.size(), 1u);
    EXPECT_EQ(dialogs.Calls[0].Kind, TDialogKind::Error);
    EXPECT_EQ(dialogs.Calls[0].Caption, "Fill-in");
    EXPECT_EQ(dialogs.Calls[0].Text, "Cannot open file ZOO.DAT.");
    // The program goes on.
    app.Dispatch([&] { steps.push_back("next"); });
    EXPECT_EQ(steps, (Log_t{"before", "next"}));
    EXPECT_EQ(dialogs.Calls.size(), 1u);
}

TEST_F(PlatformForms, AnErrorInAProgramClickEndsTheWholeCommand) {
    Log_t steps;
    TButton* next = dialog->Button;
    next->Hide();
    next->OnClick = [&](TObject*) {
        steps.push_back("step");
        RaiseError("Unable to insert a line");
    };
    mainForm->Button->OnClick = [&](TObject*) {
        // A program click does not catch errors itself. The error passes through this handler too,
        // up to the user's click, so "after the step" is not reached and one box appears for the
        // whole command.
        next->Click();
        steps.push_back("after the step");
    };
    mainForm->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mainForm->Window()));
    QTest::mouseClick(mainForm->Button->Widget(), Qt::LeftButton);
    EXPECT_EQ(steps, (Log_t{"step"}));
    EXPECT_EQ(dialogs.Errors(), (Log_t{"Unable to insert a line."}));
    // Clicked again, it runs again.
    QTest::mouseClick(mainForm->Button->Widget(), Qt::LeftButton);
    EXPECT_EQ(steps, (Log_t{"step", "step"}));
    EXPECT_EQ(dialogs.Errors().size(), 2u);
}

TEST_F(PlatformForms, AnErrorInAnActivationIsShownAndTheShowGoesOn) {
    // Unlike an error in a program click, one raised here is dealt with at the activation itself.
    // Show returns normally, the next step runs and chooser stays active.
    chooser->OnActivate = [](TObject*) { RaiseError("Cannot open file %s", "A.DAT"); };
    Log_t steps;
    app.Dispatch([&] {
        mainForm->Show();
        chooser->Show();
        steps.push_back("after show");
    });
    EXPECT_EQ(steps, (Log_t{"after show"}));
    EXPECT_EQ(dialogs.Errors(), (Log_t{"Cannot open file A.DAT."}));
    EXPECT_EQ(app.ActiveForm(), chooser);
}

TEST_F(PlatformForms, AnErrorInAMenuCommandGoesToTheErrorBox) {
    TMainMenu* menu = mainForm->CreateMainMenu();
    TMenuItem* words = menu->AddCommand("&Word List");
    TMenuItem* file = menu->AddDropDown("&File");
    TMenuItem* open = file->Add("&Open");
    Log_t steps;
    words->OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, words);
        steps.push_back("words");
    };
    open->OnClick = [&](TObject*) {
        steps.push_back("open");
        RaiseError("Cannot open file %s", "X.DAT");
    };
    mainForm->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mainForm->Window()));
    QMenuBar* bar = menu->Bar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(words->Action()).center());
    // The drop-down entry is triggered directly, without opening its menu, while the top-level
    // command gets a real click at its place on the bar.
    open->Action()->trigger();
    EXPECT_EQ(steps, (Log_t{"words", "open"}));
    EXPECT_EQ(dialogs.Errors(), (Log_t{"Cannot open file X.DAT."}));
    EXPECT_EQ(words->Caption().str(), "&Word List");
    EXPECT_FALSE(words->IsDropDown());
    EXPECT_TRUE(file->IsDropDown());
    EXPECT_EQ(file->Items().size(), 1u);
    EXPECT_EQ(menu->Items().size(), 2u);
}

// --- buttons

TEST_F(PlatformForms, AProgramClickRunsTheHandlerEvenWhileHidden) {
    int clicks = 0;
    TButton* next = mainForm->Button;
    next->Hide();
    // No handler is set yet, so this click does nothing; the count of 2 comes from the two clicks
    // below.
    next->Click();
    next->OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, next);
        ++clicks;
    };
    next->Click();
    next->Click();
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(next->Visible());
}

TEST_F(PlatformForms, EscapeClicksAVisibleCancelButtonOnly) {
    TButton* exitButton = chooser->Add<TButton>();
    TButton* nextButton = chooser->Add<TButton>();
    chooser->ApplyLayout(
        {{exitButton, 100, 10, 89, 33, "E&xit", true, 1, clDefault, nullptr, doCancelButton},
         {nextButton, 200, 10, 89, 33, "&Next", false, 2, clDefault, nullptr, doDefaultButton}});
    int exits = 0;
    int nexts = 0;
    exitButton->OnClick = [&](TObject*) { ++exits; };
    nextButton->OnClick = [&](TObject*) { ++nexts; };
    EXPECT_TRUE(exitButton->Cancel());
    EXPECT_TRUE(nextButton->Default());
    chooser->Show();
    QTest::keyClick(chooser->Window(), Qt::Key_Escape);
    EXPECT_EQ(exits, 1);
    // A hidden default button cannot take the focus, so Enter never clicks it.
    QTest::keyClick(chooser->Window(), Qt::Key_Return);
    EXPECT_EQ(nexts, 0);
    // Hiding the cancel button takes Escape away from it as well, so the count stays at 1.
    exitButton->Hide();
    QTest::keyClick(chooser->Window(), Qt::Key_Escape);
    EXPECT_EQ(exits, 1);
}

// An edit box passes Enter on: it clicks the window's default button while the button can take
// the focus, once, and never another button.
TEST_F(PlatformForms, EnterInAnEditClicksTheShownDefaultButton) {
    TEdit* entry = chooser->Add<TEdit>();
    TButton* nextButton = chooser->Add<TButton>();
    chooser->ApplyLayout(
        {{entry, 10, 10, 100, 24, "", true, 0},
         {nextButton, 200, 10, 89, 33, "&Next", true, 1, clDefault, nullptr, doDefaultButton}});
    int nexts = 0;
    int goes = 0;
    nextButton->OnClick = [&](TObject*) { ++nexts; };
    chooser->Button->OnClick = [&](TObject*) { ++goes; };
    chooser->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chooser->Window()));
    QTest::keyClick(entry->LineEdit(), Qt::Key_Return);
    // The keypad's Enter is a separate key in Qt and must work like Return, which makes two clicks
    // so far.
    QTest::keyClick(entry->LineEdit(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(nexts, 2);
    // On the default button itself, Enter clicks it once.
    QTest::keyClick(nextButton->Button(), Qt::Key_Return);
    EXPECT_EQ(nexts, 3);
    // Disabled and hidden are tried one at a time: the button is enabled again before it is
    // hidden, so each state alone must stop Enter. The window's other button must not step in, so
    // goes stays 0.
    nextButton->Widget()->setEnabled(false);
    QTest::keyClick(entry->LineEdit(), Qt::Key_Return);
    nextButton->Widget()->setEnabled(true);
    nextButton->Hide();
    QTest::keyClick(entry->LineEdit(), Qt::Key_Return);
    EXPECT_EQ(nexts, 3);
    EXPECT_EQ(goes, 0);
}

// --- the dialog seam

TEST_F(PlatformForms, ThePlainMessageBoxIsCaptionedWithTheProgramFile) {
    ShowMessage("No stories currently");
    ASSERT_EQ(dialogs.Calls.size(), 1u);
    const TDialogCall& call = dialogs.Calls[0];
    EXPECT_EQ(call.Kind, TDialogKind::Message);
    EXPECT_EQ(call.Text, "No stories currently");
    std::string file = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString();
    // The plain message box carries the bare program file name, without a path, while the error
    // box carries the application's title.
    EXPECT_EQ(call.Caption, file);
    EXPECT_EQ(call.Caption, ProgramFileName());
    EXPECT_EQ(call.Caption.find('/'), std::string::npos);
    EXPECT_FALSE(call.Caption.empty());
}

TEST_F(PlatformForms, TheConfirmationIsAskedAtItsPlace) {
    // Four answers for five questions: yes and no come back as they are, mrOk and mrNone both turn
    // into mrNo, and the fifth call finds the queue used up and also gets mrNo.
    dialogs.Answers = {mrYes, mrNo, mrOk, mrNone};
    EXPECT_EQ(ConfirmDialogPos("Delete entire word list?", 205, 240), mrYes);
    EXPECT_EQ(ConfirmDialogPos("Delete entire word list?", 205, 240), mrNo);
    // Anything but a yes, a closed box included, is a no.
    EXPECT_EQ(ConfirmDialogPos("Delete entire word list?", 205, 240), mrNo);
    EXPECT_EQ(ConfirmDialogPos("Delete entire word list?", 205, 240), mrNo);
    EXPECT_EQ(ConfirmDialogPos("Delete entire word list?", 205, 240), mrNo);
    ASSERT_EQ(dialogs.Calls.size(), 5u);
    const TDialogCall& call = dialogs.Calls[0];
    EXPECT_EQ(call.Kind, TDialogKind::Confirm);
    EXPECT_EQ(call.Caption, "Confirm");
    EXPECT_EQ(call.Text, "Delete entire word list?");
    EXPECT_EQ(call.X, 205);
    EXPECT_EQ(call.Y, 240);
}

} // namespace
