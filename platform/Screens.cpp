/*
 * Applies a list of changes to controls in the order given, so a later row for the same control
 * acts on what an earlier one left. A row whose change needs another kind of control throws
 * std::logic_error, and the rows before it stay applied.
 */
#include "platform/Screens.h"

#include "platform/Memo.h"

#include <stdexcept>

namespace {

template <class T> T& As(TControl* control) {
    auto* typed = dynamic_cast<T*>(control);
    if (!typed) throw std::logic_error("screen row for a control of another kind");
    return *typed;
}

} // namespace

void ApplyScreen(std::initializer_list<TScreenRow> rows) {
    for (const TScreenRow& row : rows) {
        switch (row.Change) {
        case TScreenChange::Show:
            row.Control->Show();
            break;
        case TScreenChange::Hide:
            row.Control->Hide();
            break;
        case TScreenChange::ShowAt:
            // Placed before it is shown, so a hidden control does not appear at its old position
            // first.
            row.Control->SetLeft(row.Left);
            row.Control->SetTop(row.Top);
            row.Control->Show();
            break;
        case TScreenChange::Caption:
            As<TLabel>(row.Control).SetCaption(row.Text);
            break;
        case TScreenChange::Empty:
            // A memo is tried first; what is neither memo nor edit ends in the throw from As.
            if (auto* memo = dynamic_cast<TMemo*>(row.Control))
                memo->Clear();
            else
                As<TEdit>(row.Control).Clear();
            break;
        case TScreenChange::Focus:
            row.Control->SetFocus();
            break;
        case TScreenChange::ReadOnly:
            As<TMemo>(row.Control).SetReadOnly(true);
            break;
        case TScreenChange::Editable:
            As<TMemo>(row.Control).SetReadOnly(false);
            break;
        }
    }
}
