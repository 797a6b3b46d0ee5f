#include "controls/StoryOffer.h"

#include "controls/Controls.h"
#include "controls/Memo.h"
#include "runtime/CodePage.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QHash>
#include <QMenu>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextBlock>
#include <QTextDocument>
#include <cstddef>

namespace {

constexpr const char* kOfferName = "quazzleStoryActions";

// What tells the story the box shows from another text of its length. A copy of the text would
// do as well, but every play would keep one more: an ended offer goes only when the window next
// takes its events, and a play after play grew the heap by a story's text each time.
std::size_t Fingerprint(const QTextDocument& doc) {
    // Line by line: a copy of the whole text at once would take fresh pages at each play.
    std::size_t seed = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        seed = qHashMulti(seed, block.text());
    return seed;
}

// The commands a finished story's box offers, for as long as it shows that story.
class TOffer : public QObject {
public:
    TOffer(QPlainTextEdit& box, std::function<std::vector<TMemoAction>()> actions,
           std::function<void()> ended)
        : QObject(&box), m_box(box), m_actions(std::move(actions)), m_ended(std::move(ended)),
          m_text(Fingerprint(*box.document())) {
        setObjectName(QString::fromLatin1(kOfferName));
        box.installEventFilter(this);
        box.viewport()->installEventFilter(this);
        // Marks put on the text change its formats, not the text: the offer stays.
        connect(box.document(), &QTextDocument::contentsChange, this,
                [this](int from, int removed, int added) {
                    if (removed != added || (from == 0 && Fingerprint(*m_box.document()) != m_text)) End();
                });
        for (const TMemoAction& action : m_actions()) {
            if (action.Keys.empty()) continue;
            auto* key = new QShortcut(QKeySequence(QString::fromLatin1(action.Keys)), &box);
            m_keyObjects.push_back(key);
            key->setContext(Qt::WindowShortcut);
            std::size_t index = m_keys.size();
            m_keys.push_back(action.Keys);
            connect(key, &QShortcut::activated, this, [this, index] { RunKey(index); });
        }
    }

    // Ends the offer: the box shows the story no more.
    void End() {
        if (m_over) return;
        m_over = true;
        m_box.removeEventFilter(this);
        m_box.viewport()->removeEventFilter(this);
        // Gone with the offer, so that play after play leaves no key behind on the box.
        for (QShortcut* key : m_keyObjects) {
            key->setEnabled(false);
            key->deleteLater();
        }
        m_keyObjects.clear();
        std::function<void()> ended = std::move(m_ended);
        deleteLater();
        if (ended) DispatchEvent(ended);
    }
    bool Over() const { return m_over; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::ContextMenu:
            ShowMenu(static_cast<QContextMenuEvent&>(*event));
            return true;
        case QEvent::HideToParent:
            // Hidden by the program, also in a window no one sees; a window minimised still shows it.
            if (watched == &m_box) End();
            break;
        case QEvent::ReadOnlyChange:
            if (watched == &m_box && !m_box.isReadOnly()) End();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // The box's own menu with the commands after it, popped up as the box pops its own up: the
    // command chosen runs as an event of its own once the menu has gone.
    void ShowMenu(const QContextMenuEvent& event) {
        bool mouse = event.reason() == QContextMenuEvent::Mouse;
        QPoint at = mouse ? event.pos() : m_box.cursorRect().center();
        QMenu* menu = m_box.createStandardContextMenu(at);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addSeparator();
        for (TMemoAction& action : m_actions()) {
            QAction* item = menu->addAction(AnsiToQt(action.Caption));
            if (!action.Keys.empty()) item->setShortcut(QKeySequence(QString::fromLatin1(action.Keys)));
            connect(item, &QAction::triggered, menu, [run = std::move(action.Run)] {
                if (run) DispatchEvent(run);
            });
        }
        menu->popup(mouse ? event.globalPos() : m_box.viewport()->mapToGlobal(at));
    }
    void RunKey(std::size_t index) {
        if (m_over || !m_box.isVisible()) return;
        for (TMemoAction& action : m_actions())
            if (action.Keys == m_keys[index] && action.Run) {
                DispatchEvent(action.Run);
                return;
            }
    }

    QPlainTextEdit& m_box;
    std::function<std::vector<TMemoAction>()> m_actions;
    std::function<void()> m_ended;
    std::size_t m_text; // the story's fingerprint
    std::vector<std::string> m_keys;
    std::vector<QShortcut*> m_keyObjects;
    bool m_over = false;
};

TOffer* OfferOf(const QPlainTextEdit& box) {
    auto* offer = box.findChild<TOffer*>(QString::fromLatin1(kOfferName), Qt::FindDirectChildrenOnly);
    return offer && !offer->Over() ? offer : nullptr;
}

} // namespace

void OfferActions(TMemo& memo, std::function<std::vector<TMemoAction>()> actions,
                  std::function<void()> ended) {
    QPlainTextEdit* box = memo.Editor();
    if (TOffer* old = OfferOf(*box)) old->End();
    new TOffer(*box, std::move(actions), std::move(ended));
}

bool OffersActions(const TMemo& memo) {
    return OfferOf(*memo.Editor()) != nullptr;
}
