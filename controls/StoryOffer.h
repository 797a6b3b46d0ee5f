#pragma once
// A finished story's own commands, in its box's context menu after the box's own, and their keys.

#include <functional>
#include <string>
#include <vector>

class TMemo;

// A command the box's context menu offers after its own.
struct TMemoAction {
    std::string Caption;
    std::string Keys; // a key that runs it while the box is on the screen ("Ctrl+P"), or ""
    std::function<void()> Run;
};

// From now on, until the box is hidden, made editable or given another text, its context menu
// ends with the actions as `actions` gives them at each showing, and their keys run them; then
// `ended` runs, once.
void OfferActions(TMemo& memo, std::function<std::vector<TMemoAction>()> actions,
                  std::function<void()> ended);
bool OffersActions(const TMemo& memo);
