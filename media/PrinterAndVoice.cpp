// The media module itself (quazzle-media.so): the printer and the print box, and the speech
// engines. It holds nothing of the program's; the program drives it through MediaModule.h.

#include "media/MediaModule.h"

#include <QCoreApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QString>
#include <QTextToSpeech>
#include <QTimer>
#include <iterator>
#include <memory>

namespace {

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
    QString PdfFileName() const override {
        return m_printer.outputFormat() == QPrinter::PdfFormat ? m_printer.outputFileName() : QString();
    }
    QPageLayout PageLayout() const override { return m_printer.pageLayout(); }
    QPagedPaintDevice& Pages() override { return m_printer; }
    bool Failed() const override { return m_printer.printerState() == QPrinter::Error; }

private:
    QPrinter m_printer;
};

// Qt's flite engine (6.4) fails a reading whose sound ends on the edge of one of its blocks: it
// writes an empty block last, takes that for a broken stream and stops with a playback error,
// having let nothing be heard. Said again a shade faster or slower, the sound ends elsewhere. A
// sound device that is away fails before anything sounds, and is not tried again.
constexpr double kRetryRates[] = {0.01, -0.01, 0.02, -0.02};
// The failed stream is let go of before the next one starts.
constexpr int kRetryAfterMs = 300;

class TQtVoice final : public TVoice {
public:
    TQtVoice(QTextToSpeech* engine, bool retries, TVoiceEvents events)
        : m_engine(engine), m_saying(std::make_shared<TSaying>()) {
        auto saying = m_saying;
        QObject::connect(engine, &QTextToSpeech::stateChanged, engine,
                         [events, saying](QTextToSpeech::State state) {
                             if (state == QTextToSpeech::Speaking) saying->Sounded = true;
                             if (saying->Waiting) return; // the failed try's last words
                             if (state == QTextToSpeech::Speaking && events.Speaking) events.Speaking();
                             if (state == QTextToSpeech::Ready && events.Ready) events.Ready();
                         });
        QObject::connect(
            engine, &QTextToSpeech::errorOccurred, engine,
            [engine, retries, events, saying](QTextToSpeech::ErrorReason reason, const QString&) {
                bool playback = reason == QTextToSpeech::ErrorReason::Playback;
                if (playback && retries && saying->Sounded && saying->Retries < std::size(kRetryRates)) {
                    saying->Waiting = true;
                    saying->Sounded = false;
                    int attempt = ++saying->Attempt;
                    QTimer::singleShot(kRetryAfterMs, engine, [engine, saying, attempt] {
                        if (attempt != saying->Attempt) return; // stopped meanwhile
                        saying->Waiting = false;
                        engine->setRate(kRetryRates[saying->Retries++]);
                        engine->say(saying->Text);
                    });
                    return;
                }
                if (events.Failed) events.Failed(playback);
            });
    }

    bool Alive() const override { return !m_engine.isNull(); }
    void Say(const QString& text) override {
        if (!m_engine) return;
        m_saying->Text = text;
        m_saying->Retries = 0;
        m_saying->Waiting = false;
        m_saying->Sounded = false;
        ++m_saying->Attempt;
        if (m_engine->rate() != 0) m_engine->setRate(0);
        m_engine->say(text);
    }
    void Stop() override {
        m_saying->Waiting = false;
        ++m_saying->Attempt;
        if (m_engine) m_engine->stop();
    }
    bool InError() const override {
        if (m_saying->Waiting) return false;
        return !m_engine || m_engine->state() == QTextToSpeech::Error;
    }
    bool PlaybackError() const override {
        return m_engine && m_engine->errorReason() == QTextToSpeech::ErrorReason::Playback;
    }

private:
    struct TSaying {
        QString Text;
        std::size_t Retries = 0;
        bool Sounded = false; // this try began to play
        bool Waiting = false; // for the next try
        int Attempt = 0;      // counts the tries and stops, so a stopped retry is not made
    };
    // The engine belongs to the application object, so it goes before the libraries it uses do.
    QPointer<QTextToSpeech> m_engine;
    std::shared_ptr<TSaying> m_saying;
};

std::unique_ptr<TPrinterJob> NewPrinterJob(const QString& docName) {
    return std::make_unique<TQtPrinterJob>(docName);
}

std::unique_ptr<TVoice> NewVoice(const QString& name, TVoiceEvents events) {
    if (!QTextToSpeech::availableEngines().contains(name)) return nullptr;
    auto* engine = new QTextToSpeech(name, QCoreApplication::instance());
    if (engine->state() == QTextToSpeech::Error) {
        delete engine;
        return nullptr;
    }
    return std::make_unique<TQtVoice>(engine, name == QStringLiteral("flite"), std::move(events));
}

const TMediaModule kModule{QUAZZLE_MEDIA_BUILD, NewPrinterJob, NewVoice};

// The build mark once more, where the program reads it from the file before loading it. Nothing
// refers to it: kept by the compiler (used) and by a linker that drops such sections (retain).
__attribute__((section(".quazzle_mark"), used, retain)) const char kMark[] =
    QUAZZLE_MEDIA_MARK_PREFIX QUAZZLE_MEDIA_BUILD;

} // namespace

extern "C" __attribute__((visibility("default"))) const TMediaModule* quazzle_media_module() {
    return &kModule;
}
