#pragma once
// Printing on paper and reading aloud take libraries the rest of the program never needs, and
// a start-up that loads them pays for them every time. They are used through a module of their
// own (quazzle-media.so), loaded the first time a story is printed or read aloud. This is all
// the program and the module know of each other; both are built from the same tree, and a
// module that carries another version's or another interface's mark is refused: the mark is made
// by the build from this file's own bytes.

#include <functional>
#include <memory>
#include <string>

class QMarginsF;
class QPageLayout;
class QPagedPaintDevice;
class QPrinter;
class QString;
class QWidget;

// One print: the printer the print box sets up, and the pages drawn on it.
class TPrinterJob {
public:
    virtual ~TPrinterJob() = default;
    // The printer as the print box (or a test in its place) sets it up.
    virtual QPrinter& Printer() = 0;
    // Shows the print box over the owner: whether to print.
    virtual bool AskWithBox(QWidget* owner) = 0;
    virtual void SetUp(const QString& creator, const QMarginsF& marginsMm) = 0;
    // The PDF file the box chose to print to, or "" for a printer.
    virtual QString PdfFileName() const = 0;
    virtual QPageLayout PageLayout() const = 0;
    virtual QPagedPaintDevice& Pages() = 0;
    // Whether the printer failed the job.
    virtual bool Failed() const = 0;
};

// What a voice tells of itself; each runs as the engine reports it.
struct TVoiceEvents {
    std::function<void()> Speaking;            // it began to speak
    std::function<void()> Ready;               // it is idle again
    std::function<void(bool playback)> Failed; // playback: the sound device, else the engine
};

// One speech engine of the desktop's. A voice that goes stops its engine and closes the engine's
// connection to a speech service, if it has one.
class TVoice {
public:
    virtual ~TVoice() = default;
    // Whether its engine is still there (the application object owns it).
    virtual bool Alive() const = 0;
    // Says one piece of a reading (a sentence or so); Ready tells its end.
    virtual void Say(const QString& text) = 0;
    virtual void Stop() = 0;
    // Whether it is in error now, and whether that error is the sound device's.
    virtual bool InError() const = 0;
    virtual bool PlaybackError() const = 0;
};

// The module's build mark, in a section of its own so that it can be read from the file: this
// prefix, then QUAZZLE_MEDIA_BUILD, then a NUL.
inline constexpr const char* kMediaMarkSection = ".quazzle_mark";
#define QUAZZLE_MEDIA_MARK_PREFIX "Quazzle print and speech module, build "

struct TMediaModule {
    const char* Build; // QUAZZLE_MEDIA_BUILD of the build that made it
    std::unique_ptr<TPrinterJob> (*NewPrinterJob)(const QString& docName);
    // The engine, if it is installed and starts; nullptr otherwise.
    std::unique_ptr<TVoice> (*NewVoice)(const QString& engine, TVoiceEvents events);
};

// The module's one entry: extern "C" const TMediaModule* quazzle_media_module().
inline constexpr const char* kMediaEntry = "quazzle_media_module";
