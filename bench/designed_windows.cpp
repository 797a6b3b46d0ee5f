// The yardstick for the program's start-up: the program's four windows as they are designed,
// made of plain Qt widgets and nothing of the program's own. The same windows, each with as many
// widgets of each kind, with the same texts, fonts, colours, places and tab order, and the
// program's icon as the window icon; the type file read into the word type box as the main window
// is made; the main window shown, and at its first activation the help text copied into the help
// box and the stories of the working folder listed into the chooser. Each is done the plain way
// Qt offers. Whatever the program takes beyond this is what its own controls cost.

#include "FirstShown.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QWidget>
#include <initializer_list>

namespace {

const char* const kHelpLines[] = {
#include "ui/HelpText.inc"
};

const char* const kInstructions =
    "Choose a word Type or Enter a new one. For example, noun or verb or place.  Then add or delete words "
    "for this type. A noun word could be door. A verb word could be jump. You have up to 20 word types. "
    "Quote the type names between stars when editing stories";

// The designed fonts' stand-ins: "System" is a bold sans of 13 pixels, "Wide Latin" a bold serif
// stretched sideways. One family each, with a style hint.
QFont SystemFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(QFont::Bold);
    font.setPixelSize(13);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

QFont TitleFont() {
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setStyleHint(QFont::Serif);
    font.setStretch(140);
    font.setWeight(QFont::Bold);
    font.setPixelSize(21);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

const QColor kWindowBlue(0, 128, 255);
const QColor kTitlePurple(128, 0, 255);
const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 128, 0);
const QColor kLime(0, 255, 0);
const QColor kYellow(255, 255, 0);
const QColor kWhite(255, 255, 255);
const QColor kAqua(0, 255, 255);

// A control's own look where the design gives one: its background, its font and its text colour.
struct Look {
    QColor background;
    const QFont* font = nullptr;
    QColor text;
};

void Apply(QWidget* widget, const Look& look) {
    if (look.font) widget->setFont(*look.font);
    if (!look.background.isValid() && !look.text.isValid()) return;
    QPalette palette = widget->palette();
    if (look.background.isValid()) {
        palette.setColor(QPalette::Window, look.background);
        palette.setColor(QPalette::Base, look.background);
        widget->setAutoFillBackground(true);
    }
    if (look.text.isValid())
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(role, look.text);
    widget->setPalette(palette);
}

// Rows of the designed height in a list.
class RowHeight : public QStyledItemDelegate {
public:
    RowHeight(int height, QObject* parent) : QStyledItemDelegate(parent), m_height(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(m_height);
        return size;
    }

private:
    int m_height;
};

// A window: its frame, the client area its controls are placed in, a menu bar above that.
struct Window {
    QWidget* frame;
    QWidget* client;
    QMenuBar* bar = nullptr;
};

Window NewWindow(const char* caption) {
    Window w{new QWidget, nullptr};
    w.client = new QWidget(w.frame);
    auto* layout = new QVBoxLayout(w.frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(w.client, 1);
    w.frame->setWindowTitle(QString::fromLatin1(caption));
    return w;
}

QMenuBar* AddMenuBar(Window& w) {
    w.bar = new QMenuBar(w.frame);
    w.bar->setNativeMenuBar(false);
    // The bar keeps the system's colours; the window's colour is for its client area.
    w.bar->setPalette(QApplication::palette(w.bar));
    static_cast<QVBoxLayout*>(w.frame->layout())->setMenuBar(w.bar);
    return w.bar;
}

// The frame a window manager puts round a window, which the designed outer sizes include.
constexpr int kFrameWidth = 8;
constexpr int kFrameHeight = 27;

// Colour, font and place of a window; its size is the outer one, or its client area's.
void Design(Window& w, int left, int top, int width, int height, bool clientSize, const QColor& color,
            bool dialog) {
    w.frame->setFont(SystemFont());
    if (color.isValid()) {
        QPalette palette = w.client->palette();
        palette.setColor(QPalette::Window, color);
        w.client->setPalette(palette);
        w.client->setAutoFillBackground(true);
        QPalette frame = w.frame->palette();
        frame.setColor(QPalette::Window, color);
        w.frame->setPalette(frame);
    }
    int bar = w.bar ? w.bar->sizeHint().height() : 0;
    int clientWidth = clientSize ? width : width - kFrameWidth;
    int clientHeight = clientSize ? height : height - kFrameHeight - bar;
    if (dialog) {
        w.frame->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        w.client->setFixedSize(clientWidth, clientHeight);
        w.frame->setFixedSize(clientWidth, clientHeight + bar);
    } else {
        w.frame->resize(clientWidth, clientHeight + bar);
    }
    w.frame->move(left, top);
}

// Labels lie on the window itself, beneath the other controls.
QLabel* AddLabel(QWidget* client, QRect box, const char* text, bool visible, const Look& look = {},
                 bool autoSize = false, bool wrap = false) {
    auto* label = new QLabel(client);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(wrap);
    Apply(label, look);
    label->setGeometry(box);
    label->setText(QString::fromLatin1(text));
    if (autoSize) label->resize(label->sizeHint());
    label->setVisible(visible);
    label->lower();
    return label;
}

QPlainTextEdit* AddMemo(QWidget* client, QRect box, const char* text, bool visible, const Look& look = {},
                        bool readOnly = false) {
    auto* memo = new QPlainTextEdit(client);
    memo->setTabChangesFocus(true);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Apply(memo, look);
    memo->setGeometry(box);
    if (text) memo->setPlainText(QString::fromLatin1(text));
    memo->setReadOnly(readOnly);
    if (readOnly) memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    memo->setVisible(visible);
    return memo;
}

QPushButton* AddButton(QWidget* client, QRect box, const char* caption, bool visible,
                       bool isDefault = false) {
    auto* button = new QPushButton(QString::fromLatin1(caption), client);
    button->setAutoDefault(false);
    button->setDefault(isDefault);
    button->setGeometry(box);
    button->setVisible(visible);
    return button;
}

QLineEdit* AddEdit(QWidget* client, QRect box, bool visible, int maxLength = 0) {
    auto* edit = new QLineEdit(client);
    edit->setGeometry(box);
    if (maxLength > 0) edit->setMaxLength(maxLength);
    edit->setVisible(visible);
    return edit;
}

QListView* AddList(QWidget* client, QRect box, bool visible) {
    auto* list = new QListView(client);
    list->setModel(new QStringListModel(list));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setUniformItemSizes(true);
    list->setLayoutMode(QListView::Batched);
    list->setItemDelegate(new RowHeight(16, list));
    list->setGeometry(box);
    list->setVisible(visible);
    return list;
}

// The tab order as the design numbers it. A focusable stop at the end of the chain keeps Qt from
// taking a pair already in order counting round through the window's start as done.
void ChainTabOrder(QWidget* client, std::initializer_list<QWidget*> order) {
    auto* stop = new QWidget(client);
    stop->setFocusPolicy(Qt::TabFocus);
    QWidget* before = nullptr;
    for (QWidget* widget : order) {
        if (before) QWidget::setTabOrder(before, widget);
        before = widget;
    }
    delete stop;
}

// The type file's lines: each ends at CR LF, LF or CR, the text at NUL or Ctrl-Z, and an item is
// a line's first 255 characters.
QStringList TypeFileLines() {
    QFile file(QStringLiteral("wordtype.w"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = file.readAll();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\0' || bytes[i] == '\x1A') {
            bytes.truncate(i);
            break;
        }
    QStringList lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype stop = start;
        while (stop < bytes.size() && bytes[stop] != '\r' && bytes[stop] != '\n') ++stop;
        lines << QString::fromLatin1(bytes.mid(start, qMin<qsizetype>(stop - start, 255)));
        if (stop == bytes.size()) break;
        start = stop + 1;
        if (bytes[stop] == '\r' && start < bytes.size() && bytes[start] == '\n') ++start;
    }
    return lines;
}

// The story files of the working folder, as the chooser lists them: upper case, without ".DAT",
// one a name, at most 100.
QStringList StoryNames() {
    QStringList names;
    for (const QString& file : QDir().entryList({QStringLiteral("*.dat")}, QDir::Files)) {
        QString name = file.chopped(4).toUpper();
        if (!name.isEmpty() && !names.contains(name)) names << name;
        if (names.size() >= 100) break;
    }
    names.sort();
    return names;
}

QString HelpText() {
    QStringList lines;
    for (const char* line : kHelpLines) lines << QString::fromLatin1(line);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace

int main(int argc, char** argv) {
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication qt(qtArgc, qtArgv);
    bench::ReportFirstShown(argc, argv);
    Q_INIT_RESOURCE(designed_resources);
    QApplication::setApplicationName(QStringLiteral("Quazzle"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/quazzle.png")));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.example.Quazzle"));
    // Every window's font is the system font: the controls are made in it.
    const QFont system = SystemFont();
    const QFont title = TitleFont();
    QApplication::setFont(system);

    // The main window.
    Window main = NewWindow("Quazzle");
    QMenuBar* bar = AddMenuBar(main);
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setAccessibleName(QStringLiteral("File"));
    file->addAction(QStringLiteral("&New"));
    file->addAction(QStringLiteral("&Open"));
    file->addAction(QStringLiteral("&Exit"));
    for (const char* command : {"&Word List", "&Random Story", "&List of Stories", "&Purchase", "&Help"})
        bar->addAction(QString::fromLatin1(command));
    Design(main, -1, -1, 642, 456, false, kWindowBlue, false);
    QWidget* c = main.client;
    AddLabel(c, {21, 16, 142, 26}, "Quazzle", true, {kTitlePurple, &title, kWhite}, true);
    QPlainTextEdit* memo1 = AddMemo(c, {17, 83, 600, 294}, nullptr, false);
    memo1->setAccessibleName(QStringLiteral("Story"));
    QPushButton* button1 = AddButton(c, {433, 39, 89, 33}, "&Save Story", false);
    QPushButton* button2 = AddButton(c, {265, 79, 89, 33}, "&Next", false, true);
    QLineEdit* edit1 = AddEdit(c, {137, 155, 192, 24}, false);
    AddLabel(c, {53, 143, 404, 34}, "", false, {kBlue, &system, kWhite}, false, true);
    QPushButton* button4 = AddButton(c, {529, 39, 89, 33}, "&Cancel edit", false);
    QPlainTextEdit* memo2 = AddMemo(c, {17, 81, 600, 296}, "Memo2", false);

    auto* types = new QComboBox(c);
    types->setEditable(true);
    types->setInsertPolicy(QComboBox::NoInsert);
    types->setCompleter(nullptr);
    types->setDuplicatesEnabled(true);
    types->setGeometry(208, 41, 145, 24);
    types->view()->setItemDelegate(new RowHeight(16, types->view()));
    types->setAccessibleName(QStringLiteral("Word types"));
    types->lineEdit()->setAccessibleName(QStringLiteral("Word types"));
    types->setVisible(false);

    QListView* words = AddList(c, {220, 229, 121, 140}, false);
    words->setAccessibleName(QStringLiteral("Words"));
    QPushButton* button6 = AddButton(c, {524, 261, 89, 33}, "&Add Word", false);
    QPushButton* button7 = AddButton(c, {364, 309, 89, 33}, "&Delete Word", false);
    QPushButton* button8 = AddButton(c, {356, 157, 125, 33}, "&New Word Type", false);
    QLineEdit* edit2 = AddEdit(c, {364, 265, 149, 24}, false, 20);
    edit2->setAccessibleName(QStringLiteral("New word"));
    AddLabel(c, {72, 61, 441, 76}, kInstructions, false, {kLime, nullptr, {}}, false, true);
    AddLabel(c, {208, 197, 20, 16}, "list", false, {}, true);
    QPushButton* button3 = AddButton(c, {489, 157, 128, 33}, "&Erase entire list", false);
    QPlainTextEdit* help = AddMemo(c, {41, 65, 544, 328}, "helpmemo", true, {kGreen, &system, kWhite});
    help->setAccessibleName(QStringLiteral("Help"));
    AddLabel(c, {22, 46, 169, 16}, "Sample story: cannot edit.", false, {kYellow, nullptr, {}}, true);
    // The word type box stays in sight above the help box.
    types->raise();
    // Asking mode's controls: the progress and turn, the hint, "&Back", the start screen's line
    // and the players' names.
    AddLabel(c, {53, 117, 404, 24}, "", false, {{}, &system, kWhite}, false, true);
    AddLabel(c, {53, 184, 404, 40}, "", false, {kYellow, nullptr, {}}, false, true);
    QPushButton* back = AddButton(c, {168, 79, 89, 33}, "&Back", false);
    AddLabel(c, {200, 6, 420, 34},
             "Players give the words: choose Random Story or a story from the List of Stories", false,
             {{}, &system, kWhite}, false, true);
    AddLabel(c, {200, 42, 60, 20}, "Players:", false, {{}, &system, kWhite}, true);
    QLineEdit* players = AddEdit(c, {265, 40, 355, 22}, false, 255);
    players->setAccessibleName(QStringLiteral("Players"));
    ChainTabOrder(c, {memo1, button1, button2, edit1, button4, memo2, types, words, button6, button7, button8,
                      edit2, button3, help, back, players});
    // As the main window is made: the type list, its first type selected.
    types->addItems(TypeFileLines());
    if (types->count() > 0) types->setCurrentIndex(0);

    // The story chooser.
    Window chooser = NewWindow("CHOOSE STORY ");
    Design(chooser, 122, 108, 337, 282, true, kBlue, true);
    c = chooser.client;
    AddLabel(c, {24, 43, 44, 16}, "Label1", true, {{}, &system, kAqua}, true);
    QListView* stories = AddList(c, {68, 83, 121, 182}, true);
    stories->setAccessibleName(QStringLiteral("Stories"));
    QPushButton* exit = AddButton(c, {220, 83, 89, 33}, "E&xit", true);
    QPushButton* load = AddButton(c, {220, 131, 101, 33}, "&Load Game", true);
    QPushButton* erase = AddButton(c, {220, 179, 101, 33}, "&Delete Story", true);
    ChainTabOrder(c, {stories, exit, load, erase});

    // The name dialog.
    Window name = NewWindow("Game Name");
    Design(name, 113, 213, 354, 144, false, {}, false);
    c = name.client;
    AddLabel(c, {13, 24, 206, 16}, "Name for story: 8 or less letters", true);
    QLineEdit* nameEdit = AddEdit(c, {65, 54, 121, 24}, true, 11);
    nameEdit->setAccessibleName(QStringLiteral("Name for story"));
    QPushButton* ok = AddButton(c, {233, 10, 89, 33}, "O&k", true);
    QPushButton* cancel = AddButton(c, {233, 58, 89, 33}, "&Cancel", true);
    ChainTabOrder(c, {nameEdit, ok, cancel});

    // The holder of the help text, never shown.
    Window holder = NewWindow("Quazzle Help");
    Design(holder, 8, 72, 576, 363, false, kGreen, false);
    c = holder.client;
    const QString helpText = HelpText();
    QPlainTextEdit* held = AddMemo(c, {9, 20, 496, 301}, nullptr, true, {kGreen, &system, kWhite}, true);
    held->setPlainText(helpText);
    held->setAccessibleName(QStringLiteral("Help"));
    QPushButton* close = AddButton(c, {457, 64, 89, 33}, "E&xit", true);
    ChainTabOrder(c, {held, close});

    main.frame->show();
    main.frame->raise();
    main.frame->activateWindow();
    // The first activation: the help text into the help box, the stories into the chooser.
    help->setPlainText(helpText);
    static_cast<QStringListModel*>(stories->model())->setStringList(StoryNames());
    return QApplication::exec();
}
