#include "controls/Lists.h"

#include "runtime/CodePage.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPointer>

namespace {

// Rows of the designed height, drawn and handled by the view's own delegate. (A style sheet would
// do the same, at the price of a style of its own for each list.)
class TRowHeight : public QAbstractItemDelegate {
public:
    TRowHeight(int height, QAbstractItemDelegate* drawer, QObject* parent)
        : QAbstractItemDelegate(parent), m_height(height), m_drawer(drawer) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (m_drawer) m_drawer->paint(painter, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = m_drawer ? m_drawer->sizeHint(option, index) : QSize();
        size.setHeight(m_height);
        return size;
    }
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        return m_drawer && m_drawer->editorEvent(event, model, option, index);
    }
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        return m_drawer && m_drawer->helpEvent(event, view, option, index);
    }

private:
    int m_height;
    QPointer<QAbstractItemDelegate> m_drawer;
};

void SetRowHeight(QAbstractItemView* view, int height) {
    view->setItemDelegate(new TRowHeight(height, view->itemDelegate(), view));
}

} // namespace

// --- TListBox

TListBox::TListBox(QWidget* parent) : TControl(new QListView(parent)), m_items(nullptr) {
    auto* v = View();
    UseModel(new TItemModel(false, v));
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setUniformItemSizes(true);
    v->setLayoutMode(QListView::Batched);
    QObject::connect(v, &QListView::clicked, v, [this](const QModelIndex&) {
        if (OnClick) DispatchEvent([this] { OnClick(this); });
    });
    QObject::connect(v, &QListView::doubleClicked, v, [this](const QModelIndex&) {
        if (OnDblClick) DispatchEvent([this] { OnDblClick(this); });
    });
}

QListView* TListBox::View() const {
    return static_cast<QListView*>(Widget());
}

void TListBox::UseModel(TItemModel* model) {
    auto* v = View();
    // Removing the selected item leaves nothing selected. Connected before the view sees the model,
    // so this runs before the view moves its selection on to a neighbour.
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, v,
                     [v](const QModelIndex&, int first, int last) {
                         auto* selection = v->selectionModel();
                         if (!selection) return;
                         auto rows = selection->selectedRows();
                         int selected = rows.isEmpty() ? -1 : rows.first().row();
                         int current = selection->currentIndex().row();
                         if (selected >= first && selected <= last) {
                             selection->clear();
                         } else if (current >= first && current <= last) {
                             selection->setCurrentIndex(selected >= 0 ? rows.first() : QModelIndex(),
                                                        QItemSelectionModel::NoUpdate);
                         }
                     });
    v->setModel(model);
    m_items = model;
}

int TListBox::ItemIndex() const {
    auto rows = View()->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TListBox::SetItemIndex(int index) {
    auto* v = View();
    if (index < 0 || index >= m_items->Count()) {
        v->selectionModel()->clear();
        return;
    }
    QModelIndex at = m_items->index(index);
    v->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
}

void TListBox::ApplyDesign(const TDesign& d) {
    TControl::ApplyDesign(d);
    // The sorted setting belongs to the design; the items are empty then, and the list keeps the
    // model it was made with (a model of its own and a selection of its own are each a good part
    // of a list box's making).
    bool sorted = (d.Options & doSorted) != 0;
    if (sorted != m_items->Sorted() && !m_items->SetSortedWhileEmpty(sorted)) {
        TItemModel* old = m_items;
        UseModel(new TItemModel(sorted, View()));
        old->deleteLater();
    }
    if (d.Limit > 0) SetRowHeight(View(), d.Limit);
}

// --- TComboBox

namespace {

// Enter in the edit field picks nothing: only a choice from the list is a click.
class SwallowEnter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
        }
        return false;
    }
};

} // namespace

TComboBox::TComboBox(QWidget* parent)
    : TControl(new QComboBox(parent)), m_items(new TItemModel(false, nullptr)) {
    auto* c = Combo();
    {
        // Its line box is made in the box's font (see TApplicationFontAs).
        TApplicationFontAs font(c);
        c->setEditable(true);
    }
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setCompleter(nullptr);
    c->setDuplicatesEnabled(true);
    m_items->setParent(c);
    c->setModel(m_items);
    c->lineEdit()->installEventFilter(new SwallowEnter(c));
    // Qt picks the item that matches the typed text when the field loses the focus, and reports
    // it as activated; a typed name is no pick, so that link goes.
    QObject::disconnect(c->lineEdit(), &QLineEdit::editingFinished, c, nullptr);
    QObject::connect(c, &QComboBox::activated, c, [this](int) {
        if (OnClick) DispatchEvent([this] { OnClick(this); });
    });
    // Typing into the field leaves no item selected; the typed text stays.
    QObject::connect(c->lineEdit(), &QLineEdit::textEdited, c, [c](const QString& text) {
        if (c->currentIndex() < 0) return;
        int cursor = c->lineEdit()->cursorPosition();
        c->setCurrentIndex(-1);
        c->lineEdit()->setText(text);
        c->lineEdit()->setCursorPosition(cursor);
    });
    // Emptying the items leaves the text of the field as it was.
    QObject::connect(m_items, &QAbstractItemModel::modelAboutToBeReset, c,
                     [this, c] { m_keptText = c->lineEdit()->text(); });
    QObject::connect(m_items, &QAbstractItemModel::modelReset, c, [this, c] {
        c->setCurrentIndex(-1);
        c->lineEdit()->setText(m_keptText);
    });
    // Qt selects the first item that arrives in an empty box; the list here selects only on request.
    QObject::connect(m_items, &QAbstractItemModel::rowsAboutToBeInserted, c, [this, c] {
        m_keptText = c->lineEdit()->text();
        m_keptIndex = c->currentIndex();
    });
    QObject::connect(m_items, &QAbstractItemModel::rowsInserted, c, [this, c] {
        if (m_keptIndex >= 0) return;
        c->setCurrentIndex(-1);
        c->lineEdit()->setText(m_keptText);
    });
}

void TComboBox::SetAccessibleName(std::string_view name, std::string_view description) {
    TControl::SetAccessibleName(name, description);
    Combo()->lineEdit()->setAccessibleName(AnsiToQt(name));
    Combo()->lineEdit()->setAccessibleDescription(AnsiToQt(description));
}

QComboBox* TComboBox::Combo() const {
    return static_cast<QComboBox*>(Widget());
}

ShortString TComboBox::Text() const {
    return ShortString(QtToAnsi(Combo()->lineEdit()->text()));
}
void TComboBox::SetText(std::string_view text) {
    Combo()->lineEdit()->setText(AnsiToQt(text));
}

int TComboBox::ItemIndex() const {
    return Combo()->currentIndex();
}

void TComboBox::SetItemIndex(int index) {
    if (index < 0 || index >= m_items->Count()) index = -1;
    Combo()->setCurrentIndex(index);
    if (index >= 0) Combo()->lineEdit()->setText(AnsiToQt(m_items->Raw(index)));
}

void TComboBox::ApplyDesign(const TDesign& d) {
    TControl::ApplyDesign(d);
    if (d.Limit > 0) SetRowHeight(Combo()->view(), d.Limit);
}
