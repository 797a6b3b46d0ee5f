#include "app/Folder.h"

#include "runtime/RunTime.h"
#include "store/WordStore.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>

#ifndef QUAZZLE_DATA_FROM_BIN
#define QUAZZLE_DATA_FROM_BIN "../share/quazzle"
#endif

namespace {

QString Reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

std::string Native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// The mark of a folder whose samples are still to come. It goes into the folder before the folder
// takes its name and leaves only once every sample is in, so a start cut short at any moment is
// finished by the next one.
const char kPendingMark[] = ".quazzle-seeding";

QByteArray ReadSample(const QString& path, int& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = EACCES;
        return {};
    }
    QByteArray bytes = file.readAll();
    error = file.error() == QFileDevice::NoError ? 0 : EIO;
    return bytes;
}

} // namespace

QString UserFolderName() {
    return QStringLiteral("Quazzle");
}

QString UserFolderPath(QString& error) {
    // HOME, as every program takes it; without it, the user's entry in the password database.
    // Qt's own answer then would be the root folder, which is no one's home.
    QString home = QFile::decodeName(qgetenv("HOME"));
    if (home.isEmpty()) {
        home = QDir::cleanPath(QFile::decodeName(rtl::UserHome().c_str()));
        if (home.isEmpty() || home == QDir::rootPath()) {
            error = QStringLiteral("HOME is not set, and no home folder is known for this user");
            return {};
        }
    }
    return QDir::cleanPath(home + QLatin1Char('/') + UserFolderName());
}

bool MakeFolder(const QString& path, QString& error, bool* made) {
    if (made) *made = false;
    QFileInfo info(path);
    if (info.isDir()) {
        // A making killed before its mark went in is finished now.
        if (rtl::FinishMarkedFolder(Native(info.absoluteFilePath()), kPendingMark) && made) *made = true;
        return true;
    }
    if (info.exists() || info.isSymLink()) {
        error = QStringLiteral("%1 is not a folder").arg(path);
        return false;
    }
    const QString parent = info.absolutePath();
    int why = QDir().mkpath(parent) ? 0 : ENOENT;
    if (why != 0) {
        // mkpath gives no reason; making the last missing part once more names it.
        why = rtl::MakeFolder(Native(parent));
        if (why == EEXIST) why = ENOTDIR;
    }
    if (why == 0) why = rtl::MakeMarkedFolder(Native(info.absoluteFilePath()), kPendingMark);
    if (why == 0) {
        if (made) *made = true;
        return true;
    }
    // Another start may have made it meanwhile.
    if ((why == EEXIST || why == ENOTEMPTY) && QFileInfo(path).isDir()) return true;
    error = QStringLiteral("cannot make the folder %1: %2").arg(path, Reason(why));
    return false;
}

bool EnterFolder(const QString& path, QString& error) {
    if (int why = rtl::EnterFolder(Native(path))) {
        error = QStringLiteral("cannot enter the folder %1: %2").arg(path, Reason(why));
        return false;
    }
    return true;
}

QString FindSamples(const QString& programDir) {
    QFileInfo installed(programDir + QLatin1Char('/') + QStringLiteral(QUAZZLE_DATA_FROM_BIN));
    if (installed.isDir()) return QDir::cleanPath(installed.absoluteFilePath());
#ifdef QUAZZLE_SOURCE_SAMPLES
    QFileInfo source(QStringLiteral(QUAZZLE_SOURCE_SAMPLES));
    if (source.isDir()) return QDir::cleanPath(source.absoluteFilePath());
#endif
    return {};
}

bool SeedingPending() {
    return rtl::HoldsOwnMark(kPendingMark);
}

bool MarkSeedingPending(QString& error) {
    int why = rtl::CreateWholeFile(kPendingMark, "");
    if (why == 0 || why == EEXIST) return true;
    error = QStringLiteral("cannot mark the folder for its samples: %1").arg(Reason(why));
    return false;
}

bool HoldsNoProgramFile() {
    // Found as the program finds them: any case of .dat; word files by their names.
    rtl::TSearchRec rec;
    bool found = false;
    for (const char* pattern : {TypeFileName, "wordlist.*", "*.dat"}) {
        for (int r = rtl::FindFirst(pattern, rtl::faAnyFile, rec); r == 0 && !found; r = rtl::FindNext(rec))
            found = IsProgramFileName(QString::fromStdString(rec.Name));
        rtl::FindClose(rec);
    }
    return !found;
}

bool IsSampleFileName(const QString& name) {
    static const QRegularExpression kNames(
        QStringLiteral("^(wordtype\\.w|wordlist\\.[0-9]+|[A-Za-z]+\\.[Dd][Aa][Tt])$"));
    return kNames.match(name).hasMatch();
}

bool IsProgramFileName(const QString& name) {
    static const QRegularExpression kNames(
        QStringLiteral("^(wordtype\\.w|wordlist\\.[0-9]+|.+\\.[Dd][Aa][Tt])$"),
        QRegularExpression::DotMatchesEverythingOption);
    return kNames.match(name).hasMatch();
}

TSeedResult SeedCurrentFolder(const QString& samples) {
    TSeedResult result;
    const QFileInfoList files = QDir(samples).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    // The stories first, then the word files, the type file last: a folder that has its type file
    // has its word list whole (or the user's own), and no word file is added under a type of the
    // user's.
    QFileInfoList stories, words, types;
    for (const QFileInfo& file : files) {
        const QString name = file.fileName();
        if (!IsSampleFileName(name)) continue;
        if (name == QLatin1String(TypeFileName))
            types << file;
        else if (name.startsWith(QLatin1String("wordlist.")))
            words << file;
        else
            stories << file;
    }
    const bool hasTypes = rtl::Exists(TypeFileName);
    auto copy = [&](const QFileInfoList& group) {
        for (const QFileInfo& file : group) {
            const QString name = file.fileName();
            int why = 0;
            QByteArray bytes = ReadSample(file.absoluteFilePath(), why);
            if (why == 0)
                why = rtl::CreateWholeFile(name.toStdString(),
                                           std::string_view(bytes.constData(), bytes.size()));
            if (why == 0)
                result.Copied << name;
            else if (why != EEXIST)
                result.Failed << QStringLiteral("%1: %2").arg(name, Reason(why));
        }
    };
    copy(stories);
    if (!hasTypes) {
        copy(words);
        if (result.Failed.isEmpty()) copy(types);
    }
    if (result.Failed.isEmpty() && SeedingPending()) {
        rtl::TErased erased = rtl::EraseFile(kPendingMark);
        if (erased != rtl::TErased::Yes)
            result.Failed << QStringLiteral("%1: %2").arg(QLatin1String(kPendingMark),
                                                          Reason(erased == rtl::TErased::No ? errno : EIO));
    }
    return result;
}

TFolderReady PrepareFolder(const QString& folder, bool init, const QString& samples) {
    TFolderReady ready;
    QString error;
    if (!folder.isEmpty() && (!MakeFolder(folder, error) || !EnterFolder(folder, error))) {
        ready.Status = kFolderUnusable;
        ready.Messages << error;
        return ready;
    }
    rtl::SweepLeftovers(
        [](const std::string& name) { return IsProgramFileName(QString::fromStdString(name)); });

    // The current folder, used without naming it, is never seeded.
    const bool pending = (!folder.isEmpty() || init) && SeedingPending();
    if (!pending && !(init && HoldsNoProgramFile())) return ready;
    if (samples.isEmpty()) {
        ready.Messages << QStringLiteral("the sample stories are not installed; starting without them");
        if (init) ready.Status = kSeedingFailed;
        return ready;
    }
    if (!pending && !MarkSeedingPending(error)) {
        ready.Messages << error;
        ready.Status = kSeedingFailed;
        return ready;
    }
    TSeedResult seeded = SeedCurrentFolder(samples);
    for (const QString& failure : seeded.Failed)
        ready.Messages << QStringLiteral("cannot copy the sample %1").arg(failure);
    // The window still starts in a partly seeded folder; the next start finishes the seeding.
    if (init && !seeded.Failed.isEmpty()) ready.Status = kSeedingFailed;
    return ready;
}
