#pragma once
// A screen change as a table: each row names a control and what happens to it, and the rows are
// applied in order. Each command of a window keeps its own short table; there is no shared screen.

#include "controls/Controls.h"

#include <initializer_list>
#include <string_view>

enum class TScreenChange {
    Show,
    Hide,
    ShowAt,   // moved to Left, Top, then shown
    Caption,  // a label's caption set to Text
    Empty,    // a memo's or an edit's text emptied
    Focus,    // given the keyboard focus
    ReadOnly, // a memo made read-only
    Editable, // a memo made editable
};

// One row: its controls, in order, all changed the same way.
struct TScreenRow {
    std::initializer_list<TControl*> Controls;
    TScreenChange Change;
    std::string_view Text = {};
    int Left = 0;
    int Top = 0;
};

void ApplyScreen(std::initializer_list<TScreenRow> rows);
