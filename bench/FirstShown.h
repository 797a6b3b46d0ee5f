#pragma once
// For the start-up rows: a program started with "--ready-fd N" reports on that pipe the moment
// its first window is mapped (on X11: the server's MapNotify reaches it) and the moment it has
// been shown and painted, each with its peak memory so far, and ends after the second. With
// "--count-widgets" it prints instead, once its first window is painted, what each of its windows
// holds, and ends there. The program's own start-up and the yardsticks use the same code, so all
// pay the same.

#include <QAbstractNativeEventFilter>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWidget>
#include <QWindow>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <utility>
#include <xcb/xcb.h>

namespace bench {

enum class ShownStep : std::int32_t { Mapped = 1, Painted = 2 };

// What a started program writes on the pipe, once a step.
struct ShownReport {
    ShownStep step;
    std::int64_t maxRssKiB;
};

// The peak resident size of this program since it started. Not getrusage: a program started
// with vfork or posix_spawn inherits its parent's peak there.
inline std::int64_t PeakRssKiB() {
    std::int64_t kib = -1;
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "VmHWM: %" SCNd64, &kib) == 1) break;
        std::fclose(status);
    }
    return kib;
}

inline void Report(int fd, ShownStep step) {
    ShownReport report{step, PeakRssKiB()};
    [[maybe_unused]] ssize_t written = ::write(fd, &report, sizeof report);
}

// What the windows hold, one line a window and class: `"caption" class count`, the windows by
// caption, the classes by name. A window is a widget without a parent widget (a menu's or a
// combo box's popup is counted in the window that owns it); the menu items are its QActions.
inline void PrintWidgetCounts() {
    std::map<std::string, std::map<std::string, int>> windows;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->parentWidget()) continue;
        auto& counts = windows[top->windowTitle().toStdString()];
        ++counts[top->metaObject()->className()];
        for (QWidget* widget : top->findChildren<QWidget*>()) ++counts[widget->metaObject()->className()];
        for (QAction* action : top->findChildren<QAction*>()) ++counts[action->metaObject()->className()];
    }
    for (const auto& [caption, counts] : windows)
        for (const auto& [name, count] : counts)
            std::printf("\"%s\" %s %d\n", caption.c_str(), name.c_str(), count);
    std::fflush(stdout);
}

// The first MapNotify the X server sends: the first window is on the screen, not yet painted.
class FirstMapFilter : public QAbstractNativeEventFilter {
public:
    explicit FirstMapFilter(int fd) : m_fd(fd) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (m_seen || type != "xcb_generic_event_t") return false;
        auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY) return false;
        m_seen = true;
        Report(m_fd, ShownStep::Mapped);
        return false;
    }

private:
    int m_fd;
    bool m_seen = false;
};

class FirstShownFilter : public QObject {
public:
    // fd < 0: print the widget counts instead of reporting.
    explicit FirstShownFilter(int fd) : m_fd(fd) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (m_seen || event->type() != QEvent::Expose) return false;
        auto* window = qobject_cast<QWindow*>(watched);
        if (!window || !window->isExposed()) return false;
        m_seen = true;
        // The window paints while it handles the expose event; the report comes after that.
        QMetaObject::invokeMethod(
            this,
            [fd = m_fd] {
                if (fd < 0)
                    PrintWidgetCounts();
                else
                    Report(fd, ShownStep::Painted);
                ::_exit(0);
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    int m_fd;
    bool m_seen = false;
};

// Installs the report or the count when the command line asks for one; call with a QApplication
// in place.
inline void ReportFirstShown(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--count-widgets") == 0) {
            QCoreApplication::instance()->installEventFilter(new FirstShownFilter(-1));
            return;
        }
        if (std::strcmp(argv[i], "--ready-fd") == 0 && i + 1 < argc) {
            int fd = std::atoi(argv[i + 1]);
            QCoreApplication::instance()->installEventFilter(new FirstShownFilter(fd));
            // Only the xcb platform passes X events on; elsewhere the filter sees none.
            static FirstMapFilter map(fd);
            QCoreApplication::instance()->installNativeEventFilter(&map);
            return;
        }
    }
}

} // namespace bench
