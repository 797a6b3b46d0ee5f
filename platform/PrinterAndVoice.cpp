// The media module itself (quazzle-media.so): the printer and the print box, and the speech
// engines. It holds nothing of the program's; the program drives it through MediaModule.h.

#include "platform/MediaModule.h"

#include <QCoreApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QString>
#include <QTextToSpeech>

namespace {

// One QPrinter carries the whole job: the print box writes the user's choices into it, SetUp then
// lays creator and margins over them, and the later getters read the result. PageLayout is
// therefore asked for after SetUp, or the pages would be laid out without those margins.
class TQtPrinterJob final : public TPrinterJob {
public:
    explicit TQtPrinterJob(const QString& docName) { m_printer.setDocName(docName); }

    QPrinter& Printer() override { return m_printer; }
    bool AskWithBox(QWidget* owner) override {
        QPrintDialog box(&m_printer, owner);
        box.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
        return box.exec() == QDialog::Accepted;
    }
    void SetUp(const QString& creator, const QMarginsF& marginsMm) override {
        m_printer.setCreator(creator);
        m_printer.setPageMargins(marginsMm, QPageLayout::Millimeter);
    }
    // Empty means paper. With a name, TMemo::PrintWithHeading makes the PDF itself and never
    // paints on this printer.
    QString PdfFileName() const override {
        return m_printer.outputFormat() == QPrinter::PdfFormat ? m_printer.outputFileName() : QString();
    }
    QPageLayout PageLayout() const override { return m_printer.pageLayout(); }
    QPagedPaintDevice& Pages() override { return m_printer; }
    // Asked after painting, since a painter can end well on a printer that reports an error.
    bool Failed() const override { return m_printer.printerState() == QPrinter::Error; }

private:
    QPrinter m_printer;
};

class TQtVoice final : public TVoice {
public:
    // The handlers hold their own copy of `events` and never touch this object, so they may run
    // after the voice is gone. With the engine as context, they end with it.
    TQtVoice(QTextToSpeech* engine, TVoiceEvents events) : m_engine(engine) {
        QObject::connect(engine, &QTextToSpeech::stateChanged, engine, [events](QTextToSpeech::State state) {
            if (state == QTextToSpeech::Speaking && events.Speaking) events.Speaking();
            if (state == QTextToSpeech::Ready && events.Ready) events.Ready();
        });
        QObject::connect(engine, &QTextToSpeech::errorOccurred, engine,
                         [events](QTextToSpeech::ErrorReason reason, const QString&) {
                             if (events.Failed) events.Failed(reason == QTextToSpeech::ErrorReason::Playback);
                         });
    }

    bool Alive() const override { return !m_engine.isNull(); }
    void Say(const QString& text) override {
        if (m_engine) m_engine->say(text);
    }
    void Stop() override {
        if (m_engine) m_engine->stop();
    }
    // With the engine gone this is true while PlaybackError is false, so a lost engine counts as
    // an error but not as a playback one.
    bool InError() const override { return !m_engine || m_engine->state() == QTextToSpeech::Error; }
    bool PlaybackError() const override {
        return m_engine && m_engine->errorReason() == QTextToSpeech::ErrorReason::Playback;
    }

private:
    // The engine belongs to the application object, so it goes before the libraries it uses do.
    QPointer<QTextToSpeech> m_engine;
};

std::unique_ptr<TPrinterJob> NewPrinterJob(const QString& docName) {
    return std::make_unique<TQtPrinterJob>(docName);
}

// Null when no engine has that name or it starts in error. The events are connected only after
// that check, so a failed start shows as null, not through Failed.
std::unique_ptr<TVoice> NewVoice(const QString& name, TVoiceEvents events) {
    if (!QTextToSpeech::availableEngines().contains(name)) return nullptr;
    auto* engine = new QTextToSpeech(name, QCoreApplication::instance());
    if (engine->state() == QTextToSpeech::Error) {
        // Otherwise the failed engine would stay a child of the application until exit.
        delete engine;
        return nullptr;
    }
    return std::make_unique<TQtVoice>(engine, std::move(events));
}

// The build string is compared by the loader before either function is called.
const TMediaModule kModule{QUAZZLE_MEDIA_BUILD, NewPrinterJob, NewVoice};

} // namespace

// Unmangled and visible, so that dlsym can find it by name.
extern "C" __attribute__((visibility("default"))) const TMediaModule* quazzle_media_module() {
    return &kModule;
}
