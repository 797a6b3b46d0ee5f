/*
 * Runs poppler's command-line tools on a PDF and turns what they print into values a test can
 * compare. The text, font and page readers share one helper that waits for the tool to end; when
 * that goes wrong it records a test failure and hands back empty text, so the readers answer with
 * no text, no fonts or -1 instead of throwing. Folding blanks works on any text and runs no tool.
 */
#include "tests/PdfText.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Standard output of a poppler tool; a failure names the package that brings it.
std::string Poppler(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << " failed (scripts/install-deps.sh --media brings it): "
                      << process.readAllStandardError().toStdString() << process.errorString().toStdString();
        return {};
    }
    return process.readAllStandardOutput().toStdString();
}

} // namespace

std::string PdfText(const std::string& file) {
    return Poppler("pdftotext", {"-enc", "UTF-8", QString::fromStdString(file), "-"});
}

std::vector<TPdfFont> PdfFonts(const std::string& file) {
    std::vector<TPdfFont> fonts;
    QStringList lines =
        QString::fromStdString(Poppler("pdffonts", {QString::fromStdString(file)})).split('\n');
    // Two lines of headings; then name, type..., and the columns emb sub uni.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        QStringList fields = lines[i].split(' ', Qt::SkipEmptyParts);
        if (fields.size() < 6) continue;
        // The fields are counted from the end because a type such as "CID TrueType" takes two. The
        // object ID closes the line as two numbers, with uni, sub and emb before it: of 8 fields,
        // emb is at index 3.
        fonts.push_back({fields.front().toStdString(), fields[fields.size() - 5] == "yes"});
    }
    return fonts;
}

int PdfPages(const std::string& file) {
    QRegularExpression pages(QStringLiteral("^Pages:\\s*(\\d+)"), QRegularExpression::MultilineOption);
    auto match = pages.match(QString::fromStdString(Poppler("pdfinfo", {QString::fromStdString(file)})));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

std::string Words(const std::string& text) {
    return QString::fromStdString(text).simplified().toStdString();
}
