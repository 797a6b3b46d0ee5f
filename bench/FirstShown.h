#pragma once
// For the start-up rows: a program started with "--ready-fd N" reports on that pipe the moment
// its first window has been shown and painted, with its peak memory so far, and ends there.
// The program's own start-up and the bare window use the same code, so both pay the same.

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWindow>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace bench {

// What a started program writes on the pipe.
struct ShownReport {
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

class FirstShownFilter : public QObject {
public:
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
                ShownReport report{PeakRssKiB()};
                [[maybe_unused]] ssize_t written = ::write(fd, &report, sizeof report);
                ::_exit(0);
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    int m_fd;
    bool m_seen = false;
};

// Installs the report when the command line asks for it; call with a QApplication in place.
inline void ReportFirstShown(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--ready-fd") == 0)
            QCoreApplication::instance()->installEventFilter(new FirstShownFilter(std::atoi(argv[i + 1])));
}

} // namespace bench
