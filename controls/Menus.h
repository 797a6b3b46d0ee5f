#pragma once
// The main menu: items on the menu bar are either drop-downs or commands themselves.

#include "controls/Controls.h"

#include <memory>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;

class TMainMenu;

class TMenuItem : public TObject {
public:
    ShortString Caption() const;
    void SetCaption(std::string_view caption);
    bool Visible() const;
    // A click made by the program runs the handler straight away.
    void Click();
    // Adds an item to this item's drop-down.
    TMenuItem* Add(std::string_view caption);
    const std::vector<TMenuItem*>& Items() const { return m_children; }
    QAction* Action() const { return m_action; }
    bool IsDropDown() const { return m_menu != nullptr; }

    TNotifyEvent OnClick;

private:
    friend class TMainMenu;
    TMenuItem(TMainMenu& owner, QAction* action, QMenu* menu);
    TMainMenu& m_owner;
    QAction* m_action;
    QMenu* m_menu;
    std::vector<TMenuItem*> m_children;
};

class TMainMenu : public TObject {
public:
    explicit TMainMenu(QMenuBar* bar) : m_bar(bar) {}
    // An item on the bar that opens a drop-down.
    TMenuItem* AddDropDown(std::string_view caption);
    // An item on the bar that is a command itself.
    TMenuItem* AddCommand(std::string_view caption);
    const std::vector<TMenuItem*>& Items() const { return m_top; }
    QMenuBar* Bar() const { return m_bar; }

private:
    friend class TMenuItem;
    TMenuItem* Adopt(TMenuItem* item);
    QMenuBar* m_bar;
    std::vector<TMenuItem*> m_top;
    std::vector<std::unique_ptr<TMenuItem>> m_all;
};
