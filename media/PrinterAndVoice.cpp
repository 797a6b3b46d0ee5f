// The media module itself (quazzle-media.so): the printer and the print box, and the speech
// engines. It holds nothing of the program's; the program drives it through MediaModule.h.

#include "media/MediaModule.h"

#include "media/FliteRetry.h"

#include <QCoreApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QString>
#include <QTextToSpeech>
#include <QTimer>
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

class TQtVoice final : public TVoice {
public:
    // `retries`: the engine is Qt's flite engine, which needs a failed piece said again; `closes`:
    // the engine holds a connection of its own (speech-dispatcher's), closed when the voice goes.
    TQtVoice(QTextToSpeech* engine, bool retries, bool closes, TVoiceEvents events)
        : m_engine(engine), m_closes(closes), m_retry(TFliteRetry::TEngine{
                                                  [engine, this](double rate) {
                                                      engine->setRate(rate);
                                                      engine->say(m_text);
                                                  },
                                                  [engine](int ms, std::function<void()> call) {
                                                      QTimer::singleShot(ms, engine, std::move(call));
                                                  },
                                              }) {
        QObject::connect(engine, &QTextToSpeech::stateChanged, engine,
                         [this, events](QTextToSpeech::State state) {
                             if (state == QTextToSpeech::Speaking) m_retry.Sounded();
                             if (m_retry.Waiting()) return; // the failed try's last words
                             if (state == QTextToSpeech::Speaking && events.Speaking) events.Speaking();
                             if (state == QTextToSpeech::Ready && events.Ready) events.Ready();
                         });
        QObject::connect(engine, &QTextToSpeech::errorOccurred, engine,
                         [this, retries, events](QTextToSpeech::ErrorReason reason, const QString&) {
                             bool playback = reason == QTextToSpeech::ErrorReason::Playback;
                             if (retries && m_retry.TakeFailure(playback)) return;
                             if (events.Failed) events.Failed(playback);
                         });
    }
    ~TQtVoice() override {
        if (!m_engine) return;
        // Nothing of this voice's runs once it is gone.
        QObject::disconnect(m_engine, nullptr, m_engine, nullptr);
        m_engine->stop();
        if (m_closes) delete m_engine.data();
    }

    bool Alive() const override { return !m_engine.isNull(); }
    void Say(const QString& text) override {
        if (!m_engine) return;
        m_text = text;
        m_retry.Began();
        if (m_engine->rate() != 0) m_engine->setRate(0);
        m_engine->say(text);
    }
    void Stop() override {
        m_retry.Stopped();
        if (m_engine) m_engine->stop();
    }
    bool InError() const override {
        if (m_retry.Waiting()) return false;
        return !m_engine || m_engine->state() == QTextToSpeech::Error;
    }
    bool PlaybackError() const override {
        return m_engine && m_engine->errorReason() == QTextToSpeech::ErrorReason::Playback;
    }

private:
    // The engine belongs to the application object, so it goes before the libraries it uses do.
    QPointer<QTextToSpeech> m_engine;
    bool m_closes;
    QString m_text; // the piece being said
    TFliteRetry m_retry;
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
    const bool flite = name == QStringLiteral("flite");
    return std::make_unique<TQtVoice>(engine, flite && kFliteNeedsRetry, !flite, std::move(events));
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
