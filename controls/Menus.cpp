/*
 * Builds a menu tree on a Qt menu bar, each item wrapping a QAction and a drop-down its QMenu too.
 * TMainMenu owns the items through m_all, while m_top and m_children hold plain pointers to them.
 * A user's click travels from the action's triggered signal through DispatchEvent to Click and
 * OnClick.
 */
#include "controls/Menus.h"

#include "runtime/CodePage.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

TMenuItem::TMenuItem(TMainMenu& owner, QAction* action, QMenu* menu)
    : m_owner(owner), m_action(action), m_menu(menu) {
    // A drop-down's action only opens its menu, so it gets no handler. The lambda keeps `this`:
    // the item must live while its action can fire.
    if (!menu)
        QObject::connect(action, &QAction::triggered, action, [this] { DispatchEvent([this] { Click(); }); });
}

ShortString TMenuItem::Caption() const {
    return ShortString(QtToAnsi(m_action->text()));
}
void TMenuItem::SetCaption(std::string_view caption) {
    m_action->setText(AnsiToQt(caption));
    // Qt reads a menu item's name off its text; the drop-down list itself needs one of its own.
    if (m_menu) m_menu->setAccessibleName(AnsiToQt(WithoutAccessKey(caption)));
}
bool TMenuItem::Visible() const {
    return m_action->isVisible();
}

void TMenuItem::Click() {
    if (OnClick) OnClick(this);
}

TMenuItem* TMenuItem::Add(std::string_view caption) {
    // Only for a drop-down: a command's m_menu is null.
    QAction* action = m_menu->addAction(AnsiToQt(caption));
    auto* item = m_owner.Adopt(new TMenuItem(m_owner, action, nullptr));
    m_children.push_back(item);
    return item;
}

TMenuItem* TMainMenu::Adopt(TMenuItem* item) {
    m_all.emplace_back(item);
    return item;
}

TMenuItem* TMainMenu::AddDropDown(std::string_view caption) {
    // Untitled at first, as SetCaption sets both the title and the accessible name.
    QMenu* menu = m_bar->addMenu(QString());
    auto* item = Adopt(new TMenuItem(*this, menu->menuAction(), menu));
    item->SetCaption(caption);
    m_top.push_back(item);
    return item;
}

TMenuItem* TMainMenu::AddCommand(std::string_view caption) {
    QAction* action = m_bar->addAction(AnsiToQt(caption));
    auto* item = Adopt(new TMenuItem(*this, action, nullptr));
    m_top.push_back(item);
    return item;
}
