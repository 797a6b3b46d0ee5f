#pragma once
// Shared fixtures: a working directory per test, a recorder in place of every modal box, and the
// program's four windows created as at start-up; and the helpers the tests share (a full disk,
// made-up names and line files, tables of named cases, typed keys).

#include "controls/Application.h"
#include "controls/Dialogs.h"

#include <array>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A fresh, empty working directory for one test; the old one comes back afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    void Write(const std::string& name, const std::string& bytes) const;
    std::string Read(const std::string& name) const;
    bool Exists(const std::string& name) const;
    void MakeDir(const std::string& name) const;
    void SetMode(const std::string& name, unsigned mode) const;

private:
    std::string m_path;
    std::string m_previous;
};

// Stands in for every message box, confirmation and error box; never blocks.
class DialogRecorder {
public:
    DialogRecorder();
    ~DialogRecorder();

    std::vector<TDialogCall> Calls;
    // Answers for confirmations, in order; when empty a confirmation is answered "&No".
    std::deque<TModalResult> Answers;

    // The texts shown, in order.
    std::vector<std::string> Texts() const;
    // The texts of error boxes only.
    std::vector<std::string> Errors() const;
    void Clear() { Calls.clear(); }
};

// The program as it starts: title, the four windows in order, the main window shown.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Creates the windows in the current directory; Show runs the first activation.
    void StartProgram(bool show = true);

    std::unique_ptr<TempDir> dir;
    std::unique_ptr<DialogRecorder> dialogs;
    std::unique_ptr<TApplication> app;
};

// Splits a text at CR LF; a final CR LF adds no empty line.
std::vector<std::string> TextLines(const std::string& text);

// Texts whose breaks, blanks, long lines and ends (NUL, Ctrl-Z) fall on and around the edges of
// the 32-byte steps and the 2 KiB stretches a vector count takes at a time, and made-up
// texts of breaks, blanks and letters of every length up to a few steps.
std::vector<std::string> LineEdgeTexts();
// While it lives, line counts take the given way (one of those the processor has); then the
// way they took before.
enum class TCountWay;
class UsingCountWay {
public:
    explicit UsingCountWay(TCountWay way);
    ~UsingCountWay();
    UsingCountWay(const UsingCountWay&) = delete;
    UsingCountWay& operator=(const UsingCountWay&) = delete;

private:
    TCountWay m_before;
};

// Loads a line file as the program loads one, after its probe; when the probe finds it absent
// the load is made all the same, so that its own failure shows.
class TItemModel;
void LoadAfterProbe(TItemModel& items, const std::string& fileName);

// Makes the disk look full: writes past the given size fail (SIGXFSZ ignored) until destroyed.
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long m_previous;
    void (*m_handler)(int);
};

// The message of the error a call raises; empty when it raises none.
std::string ErrorOf(const std::function<void()>& call);

// The designer names of the main window's controls, in the order of its layout table.
extern const std::array<const char*, 19> kMainControls;
// A control of the main window by its designer name; a test failure when there is none.
class TForm1;
class TControl;
TControl* ControlNamed(TForm1& form, const std::string& name);
// The names of Form1's controls that are set visible, in the order of kMainControls.
std::vector<std::string> ShownControls();

// A row of a table of cases: its name names the test and stands for the row in failure messages.
struct NamedCase {
    const char* name;
};
std::ostream& operator<<(std::ostream& os, const NamedCase& row);
// A row too wide to read by position, its fields given by name: Named<Fields>{"Name", {.field =
// value, ...}}. (A base such as NamedCase cannot be given by name, so the fields stand apart.)
template <class Fields> struct Named : NamedCase, Fields {
    Named(const char* name, Fields fields) : NamedCase{name}, Fields(std::move(fields)) {}
};
// For INSTANTIATE_TEST_SUITE_P: each row's test is named by its name.
struct CaseName {
    template <class Row> std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        return info.param.name;
    }
};

// A prefix and a number as one text ("S1000"), for made-up names and lines.
std::string Numbered(std::string_view prefix, long number);
// The lines prefix+first, prefix+(first+1), ... each followed by CR LF, as a line file holds them.
std::string NumberedLines(std::string_view prefix, long first, int count);
// A type file of the types t0, t1, ... as the program writes it.
std::string TypeFile(int count);

// Bytes as a readable test name: letters and digits as they are, every other byte as xHH.
std::string Printable(std::string_view bytes);

// Types text the way a keyboard delivers it, one character per key event.
class QWidget;
class QString;
void TypeText(QWidget* widget, const QString& text);

// A label's text as the label lays it out (wrapped in its box where it wraps) lies whole inside
// its box; a button's caption, with the frame and margins its style gives every caption, inside
// the button. The failure says by how much.
class QLabel;
class QPushButton;
::testing::AssertionResult LabelTextFits(const QLabel* label);
::testing::AssertionResult CaptionFits(const QPushButton* button);
