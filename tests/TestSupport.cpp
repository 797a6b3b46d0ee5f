/*
 * Gives the tests a private working directory, scripted answers for dialogs, a started program and
 * made-up data to feed it. A program test builds the directory first, then the dialog recorder,
 * and creates the windows when it asks for them; teardown runs the other way. The helper objects
 * change state that belongs to the whole process (working directory, dialog hook, count way, file
 * size limit) in their constructors and put it back or clear it in their destructors, so nested
 * ones must end in reverse order.
 */
#include "tests/TestSupport.h"

#include "runtime/Errors.h"
#include "runtime/LineCount.h"
#include "runtime/RunTime.h"
#include "store/LineFile.h"
#include "ui/Program.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QWidget>
#include <cctype>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

TempDir::TempDir() {
    char buffer[4096];
    m_previous = ::getcwd(buffer, sizeof buffer) ? buffer : "/tmp";
    // A writable array, because mkdtemp replaces the six X's in place and returns this same
    // buffer.
    char templ[] = "/tmp/quazzle-test-XXXXXX";
    m_path = ::mkdtemp(templ);
    if (::chdir(m_path.c_str()) != 0) ADD_FAILURE() << "cannot enter " << m_path;
}

TempDir::~TempDir() {
    // Leave the directory before it is removed, or the process would be left standing in a deleted
    // one.
    if (::chdir(m_previous.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << m_previous;
    // A test may have taken permissions away with SetMode, and without them rm could not enter a
    // directory to empty it, so the owner's rights come back first.
    std::string command = "chmod -R u+rwx '" + m_path + "' && rm -rf '" + m_path + "'";
    if (std::system(command.c_str()) != 0) ADD_FAILURE() << "cannot remove " << m_path;
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(m_path + "/" + name, std::ios::binary);
    out << bytes;
}

// A file that cannot be opened reads as an empty text, just like an empty file; Exists tells the
// two apart.
std::string TempDir::Read(const std::string& name) const {
    std::ifstream in(m_path + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool TempDir::Exists(const std::string& name) const {
    return rtl::Exists(m_path + "/" + name);
}

void TempDir::MakeDir(const std::string& name) const {
    ::mkdir((m_path + "/" + name).c_str(), 0755);
}

void TempDir::SetMode(const std::string& name, unsigned mode) const {
    ::chmod((m_path + "/" + name).c_str(), static_cast<mode_t>(mode));
}

DialogRecorder::DialogRecorder() {
    // The hook holds a pointer to this recorder, which is why the destructor has to clear it.
    SetDialogSeam([this](const TDialogCall& call) {
        Calls.push_back(call);
        // Other boxes get mrOk and use up no answer. With one answer queued, an error box followed
        // by two confirmations returns mrOk, then the queued answer, then mrNo.
        if (call.Kind != TDialogKind::Confirm) return mrOk;
        if (Answers.empty()) return mrNo;
        TModalResult answer = Answers.front();
        Answers.pop_front();
        return answer;
    });
}

DialogRecorder::~DialogRecorder() {
    SetDialogSeam({});
}

std::vector<std::string> DialogRecorder::Texts() const {
    std::vector<std::string> texts;
    for (const auto& call : Calls) texts.push_back(call.Text);
    return texts;
}

std::vector<std::string> DialogRecorder::Errors() const {
    std::vector<std::string> texts;
    for (const auto& call : Calls)
        if (call.Kind == TDialogKind::Error) texts.push_back(call.Text);
    return texts;
}

void ProgramTest::SetUp() {
    dir = std::make_unique<TempDir>();
    dialogs = std::make_unique<DialogRecorder>();
}

void ProgramTest::TearDown() {
    // There is no program to end when the test did not call StartProgram. The windows go while the
    // recorder still catches their dialogs and the directory still exists.
    if (app) EndProgram(*app);
    app.reset();
    dialogs.reset();
    dir.reset();
}

void ProgramTest::StartProgram(bool show) {
    app = std::make_unique<TApplication>();
    CreateProgram(*app);
    // Seeded after the windows are created, so that draws made from here on start from the same
    // state in each run, and before Show, whose activation may draw.
    rtl::RandSeed(12345);
    if (show) Form1->Show();
}

// "a\r\n\r\nb" gives "a", "" and "b". A lone CR or LF does not split and stays inside its line.
std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::vector<std::string> LineEdgeTexts() {
    std::vector<std::string> texts;
    // The break starts at index `at`: with 31 and CR LF, the CR is byte 31 and the LF byte 32, on
    // either side of a 32-byte edge.
    for (const char* brk : {"\r\n", "\n", "\r"})
        for (std::size_t at :
             {0u, 1u, 30u, 31u, 32u, 33u, 62u, 63u, 64u, 65u, 95u, 96u, 126u, 127u, 128u, 129u}) {
            std::string word(at, 'a');
            for (const char* after : {"x", "", " y", "\r\nz", "\rq", "\n\n", "  "}) {
                texts.push_back(word + brk + after);
                texts.push_back(word + brk + after + brk + word + "b" + brk);
            }
            // NUL is added as a char; as a C string it would add nothing.
            texts.push_back(word + '\0' + brk + "hidden");
            texts.push_back(word + '\x1A' + "hidden" + brk);
        }
    // A fixed seed, so a failing text comes back in the next run. The unsigned product wraps at 32
    // bits, and its top three bits (>> 29) give an index from 0 to 7 into the eight characters.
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
    // Longer texts: an end, a break, a blank line or a line across the edge of a stretch or
    // inside one.
    std::string lines;
    // Runs past 7000 bytes so that the largest offset below, 6144, still falls inside the text.
    for (int n = 0; lines.size() < 7000; ++n) lines += NumberedLines("w", n, 1);
    for (std::size_t at :
         {2015u, 2016u, 2046u, 2047u, 2048u, 2049u, 3000u, 4095u, 4096u, 4127u, 4128u, 6143u, 6144u}) {
        for (const char* put : {"\0", "\x1A", "\r\n\r\n", "\n \n", "\r", "\n", "\r\r"}) {
            std::string text = lines;
            // The "\0" entry looks empty to string_view, so its length is given as 1 to insert the
            // NUL itself.
            text.insert(at, put, std::string_view(put).empty() ? 1 : std::string_view(put).size());
            texts.push_back(text);
        }
        texts.push_back(lines.substr(0, at));
        // Puts `at` bytes and a break in front, which shifts the later line breaks against the
        // edges.
        texts.push_back(std::string(at, 'x') + "\r\n" + lines);
    }
    return texts;
}

// The old way is saved in the initializer, before the body switches to the new one.
UsingCountWay::UsingCountWay(TCountWay way) : m_before(CountWayInUse()) {
    UseCountWay(way);
}

UsingCountWay::~UsingCountWay() {
    UseCountWay(m_before);
}

void LoadAfterProbe(TItemModel& items, const std::string& fileName) {
    LoadLineFile(items, fileName, ProbeFile(fileName).value_or(TProbe{}));
}

FileSizeLimit::FileSizeLimit(unsigned long bytes) {
    // By default SIGXFSZ kills the process; ignored, it lets the write fail with EFBIG, which the
    // tested code can report.
    m_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    m_previous = limit.rlim_cur;
    // Only the soft limit is lowered. An unprivileged process could not raise a lowered hard limit
    // again, and the destructor has to.
    limit.rlim_cur = bytes;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ADD_FAILURE() << "cannot limit the file size";
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = m_previous;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // The handler comes back after the limit, so no write meets the low limit with the signal
    // active.
    std::signal(SIGXFSZ, m_handler);
}

// Other exception types pass through to the test.
std::string ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const EPlatformError& error) {
        return error.what();
    }
    return {};
}

const std::array<const char*, 19> kMainControls = {"Label1",  "Label2",    "Label3",   "Label4",  "Label5",
                                                   "Memo1",   "Button1",   "Button2",  "Edit1",   "Button4",
                                                   "Memo2",   "ComboBox1", "ListBox1", "Button6", "Button7",
                                                   "Button8", "Edit2",     "Button3",  "helpmemo"};

TControl* ControlNamed(TForm1& f, const std::string& name) {
    // In the order of kMainControls.
    const std::array<TControl*, kMainControls.size()> controls = {
        f.Label1,  f.Label2,  f.Label3,  f.Label4,  f.Label5,    f.Memo1,    f.Button1,
        f.Button2, f.Edit1,   f.Button4, f.Memo2,   f.ComboBox1, f.ListBox1, f.Button6,
        f.Button7, f.Button8, f.Edit2,   f.Button3, f.helpmemo};
    // Name and pointer are paired by index, so a control added to or moved in one list must change
    // in the other too.
    for (std::size_t i = 0; i < kMainControls.size(); ++i)
        if (name == kMainControls[i]) return controls[i];
    ADD_FAILURE() << "no control " << name;
    return nullptr;
}

std::vector<std::string> ShownControls() {
    std::vector<std::string> shown;
    for (const char* name : kMainControls)
        if (ControlNamed(*Form1, name)->Visible()) shown.push_back(name);
    return shown;
}

std::ostream& operator<<(std::ostream& os, const NamedCase& row) {
    return os << row.name;
}

std::string Numbered(std::string_view prefix, long number) {
    // Appended, not joined with +: GCC 12 sees an overlap that is not there in "S" + std::to_string(n).
    std::string text(prefix);
    text += std::to_string(number);
    return text;
}

// With "w", 9 and 2 the result is "w9\r\nw10\r\n"; a count of zero gives an empty text.
std::string NumberedLines(std::string_view prefix, long first, int count) {
    std::string lines;
    for (int i = 0; i < count; ++i) {
        lines += Numbered(prefix, first + i);
        lines += "\r\n";
    }
    return lines;
}

std::string TypeFile(int count) {
    return NumberedLines("t", 0, count);
}

// "a-b" becomes "ax2Db": the hyphen is 0x2D, whose high half is 2 and low half 13, the digit D. An
// empty input becomes "empty", since a test name needs some text.
std::string Printable(std::string_view bytes) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, because a negative char would be invalid for isalnum and would index outside kHex.
    for (unsigned char c : bytes) {
        if (std::isalnum(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out += 'x';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out.empty() ? "empty" : out;
}

// A QChar is one UTF-16 unit, so a character beyond the basic plane arrives as two key events.
void TypeText(QWidget* widget, const QString& text) {
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

namespace {

// The control by its text and its window.
std::string Where(const QWidget* w) {
    return ("\"" + w->property("text").toString() + "\" in " + w->window()->windowTitle()).toStdString();
}

} // namespace

::testing::AssertionResult LabelTextFits(const QLabel* label) {
    QRect room = label->contentsRect();
    int flags = static_cast<int>(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    // The rectangle returned can be larger than the room given: text wrapped to the width of a box
    // 30 high may come back 45 high, and the check below then fails.
    QRect laid = label->fontMetrics().boundingRect(room, flags, label->text());
    if (room.contains(laid)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << Where(label) << ": text laid out " << laid.width() << " x " << laid.height() << " in a box of "
           << room.width() << " x " << room.height();
}

::testing::AssertionResult CaptionFits(const QPushButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    // A style may reserve extra room around a default or auto-default button, so both flags must
    // be set before it is asked for the size.
    if (button->isDefault()) option.features |= QStyleOptionButton::DefaultButton;
    if (button->autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
    // TextShowMnemonic leaves the ampersand out of the width: "&No" is measured as "No".
    QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    QSize needed = button->style()->sizeFromContents(QStyle::CT_PushButton, &option, text, button);
    if (needed.width() <= button->width() && needed.height() <= button->height())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << Where(button) << ": caption " << text.width() << " x " << text.height() << " needs "
           << needed.width() << " x " << needed.height() << " in a button of " << button->width() << " x "
           << button->height();
}
