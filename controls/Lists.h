#pragma once
// The list box (sorted or not) and the drop-down combo box with its edit field.

#include "controls/Controls.h"
#include "runtime/ItemModel.h"

#include <QString>

class QListView;
class QComboBox;

class TListBox : public TControl {
public:
    explicit TListBox(QWidget* parent);

    TItemModel& Items() { return *m_items; }
    const TItemModel& Items() const { return *m_items; }

    // The selected position, -1 for none.
    int ItemIndex() const;
    void SetItemIndex(int index);

    QListView* View() const;
    void ApplyDesign(const TDesign& design) override;

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;

private:
    void UseModel(TItemModel* model);
    TItemModel* m_items;
};

class TComboBox : public TControl {
public:
    explicit TComboBox(QWidget* parent);

    // The list itself is never sorted here: types stand in the order they were added.
    TItemModel& Items() { return *m_items; }
    const TItemModel& Items() const { return *m_items; }

    // The text of the edit field.
    ShortString Text() const;
    void SetText(std::string_view text);

    // The selected position, -1 for none (also after the user edited the text field).
    // Setting it shows the item in the edit field and runs no click event.
    int ItemIndex() const;
    void SetItemIndex(int index);

    QComboBox* Combo() const;
    void ApplyDesign(const TDesign& design) override;
    // The box and its edit field, which a screen reader reaches on its own, alike.
    void SetAccessibleName(std::string_view name, std::string_view description = {}) override;

    // Runs when the user picks an item from the drop-down list, never when the program selects one.
    TNotifyEvent OnClick;

private:
    TItemModel* m_items;
    // The field's text and the selection while the items change, to be put back afterwards.
    QString m_keptText;
    int m_keptIndex = -1;
};
