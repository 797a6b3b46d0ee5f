/*
 * Plays a table of screen changes, handing each control of each row to Apply in order. Changes
 * that need a certain kind of control go through As, which throws on a mismatch. Nothing is rolled
 * back then: changes already made stay.
 */
#include "controls/Screens.h"

#include "controls/Memo.h"

#include <stdexcept>

namespace {

template <class T> T& As(TControl* control) {
    auto* typed = dynamic_cast<T*>(control);
    if (!typed) throw std::logic_error("screen row for a control of another kind");
    return *typed;
}

void Apply(TControl* control, const TScreenRow& row) {
    switch (row.Change) {
    case TScreenChange::Show:
        control->Show();
        break;
    case TScreenChange::Hide:
        control->Hide();
        break;
    case TScreenChange::ShowAt:
        // Moved before it is shown, so it does not appear at its old place first.
        control->SetLeft(row.Left);
        control->SetTop(row.Top);
        control->Show();
        break;
    case TScreenChange::Caption:
        As<TLabel>(control).SetCaption(row.Text);
        break;
    case TScreenChange::Empty:
        // Either kind is allowed here, so a failed memo cast is no error; only a control that is
        // neither throws.
        if (auto* memo = dynamic_cast<TMemo*>(control))
            memo->Clear();
        else
            As<TEdit>(control).Clear();
        break;
    case TScreenChange::Focus:
        control->SetFocus();
        break;
    case TScreenChange::ReadOnly:
        As<TMemo>(control).SetReadOnly(true);
        break;
    case TScreenChange::Editable:
        As<TMemo>(control).SetReadOnly(false);
        break;
    }
}

} // namespace

void ApplyScreen(std::initializer_list<TScreenRow> rows) {
    for (const TScreenRow& row : rows)
        for (TControl* control : row.Controls) Apply(control, row);
}
