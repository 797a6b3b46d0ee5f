#include "runtime/DocumentPaths.h"

#include "runtime/CodePage.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

std::string DocumentsFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Offered only where it is: else the box would open in the working folder, among the stories.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    return QtToAnsi(folder);
}

std::string NameInWorkingFolder(const std::string& path) {
    QFileInfo file(AnsiToQt(path));
    // A link is judged by the file it leads to: a write through it lands there.
    for (int hop = 0; hop < 40 && file.isSymLink(); ++hop) file = QFileInfo(file.symLinkTarget());
    QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    if (folder.isEmpty() || folder != QDir::current().canonicalPath()) return {};
    return QtToAnsi(file.fileName());
}
