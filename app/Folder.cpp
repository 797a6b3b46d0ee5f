#include "app/Folder.h"

#include "platform/RunTime.h"
#include "store/WordStore.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef QUAZZLE_DATA_FROM_BIN
#define QUAZZLE_DATA_FROM_BIN "../share/quazzle"
#endif

namespace {

QString Reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Copies one file into a name that must not exist yet. A copy that fails part-way is removed, so
// a later start tries again instead of finding a cut-off sample.
bool CopyNew(const QString& from, const QString& to, QString& error, bool& existed) {
    existed = false;
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    int in = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        error = Reason(errno);
        return false;
    }
    // O_EXCL: a name that is there (even a dangling link) is left alone.
    int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) {
        int why = errno;
        ::close(in);
        if (why == EEXIST) {
            existed = true;
            return true;
        }
        error = Reason(why);
        return false;
    }
    char buffer[8192];
    int why = 0;
    for (;;) {
        ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            why = errno;
            break;
        }
        if (got == 0) break;
        for (ssize_t done = 0; done < got && why == 0;) {
            ssize_t put = ::write(out, buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0)
                why = errno;
            else
                done += put;
        }
        if (why != 0) break;
    }
    ::close(in);
    if (::close(out) != 0 && why == 0) why = errno;
    if (why != 0) {
        ::unlink(target.constData());
        error = Reason(why);
        return false;
    }
    return true;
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
        const passwd* user = ::getpwuid(::getuid());
        if (user && user->pw_dir) home = QDir::cleanPath(QFile::decodeName(user->pw_dir));
        if (home.isEmpty() || home == QDir::rootPath()) {
            error = QStringLiteral("HOME is not set, and no home folder is known for this user");
            return {};
        }
    }
    return QDir::cleanPath(home + QLatin1Char('/') + UserFolderName());
}

bool MakeFolder(const QString& path, QString& error) {
    QFileInfo info(path);
    if (info.isDir()) return true;
    if (info.exists() || info.isSymLink()) {
        error = QStringLiteral("%1 is not a folder").arg(path);
        return false;
    }
    if (!QDir().mkpath(path)) {
        // mkpath gives no reason; making the last part once more names it.
        int why = ::mkdir(QFile::encodeName(path).constData(), 0777) == 0 ? 0 : errno;
        if (why == 0) return true;
        error = QStringLiteral("cannot make the folder %1: %2").arg(path, Reason(why));
        return false;
    }
    return true;
}

bool EnterFolder(const QString& path, QString& error) {
    if (::chdir(QFile::encodeName(path).constData()) != 0) {
        error = QStringLiteral("cannot enter the folder %1: %2").arg(path, Reason(errno));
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

bool CurrentFolderIsNew() {
    if (rtl::Exists(TypeFileName)) return false;
    // Found as the story list finds them: any case of .dat.
    rtl::TSearchRec rec;
    bool story = rtl::FindFirst("*.dat", rtl::faAnyFile, rec) == 0;
    rtl::FindClose(rec);
    return !story;
}

bool IsSampleFileName(const QString& name) {
    static const QRegularExpression kNames(
        QStringLiteral("^(wordtype\\.w|wordlist\\.[0-9]+|[A-Za-z]+\\.[Dd][Aa][Tt])$"));
    return kNames.match(name).hasMatch();
}

TSeedResult SeedCurrentFolder(const QString& samples) {
    TSeedResult result;
    const QFileInfoList files = QDir(samples).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& file : files) {
        const QString name = file.fileName();
        if (!IsSampleFileName(name)) continue;
        QString error;
        bool existed = false;
        if (!CopyNew(file.absoluteFilePath(), name, error, existed))
            result.Failed << QStringLiteral("%1: %2").arg(name, error);
        else if (!existed)
            result.Copied << name;
    }
    return result;
}
