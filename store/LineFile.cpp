#include "store/LineFile.h"

#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "platform/RunTime.h"

#include <QFile>
#include <QSaveFile>

std::vector<std::string> SplitLines(std::string_view bytes) {
    // The text ends at the first NUL or Ctrl-Z. The bytes are scanned with plain loops:
    // find_first_of searches its set once per byte, which made this the cost of every load.
    std::size_t end = 0;
    while (end < bytes.size() && bytes[end] != '\0' && bytes[end] != '\x1A') ++end;
    bytes = bytes.substr(0, end);

    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t stop = start;
        while (stop < bytes.size() && bytes[stop] != '\r' && bytes[stop] != '\n') ++stop;
        if (stop == bytes.size()) stop = std::string_view::npos;
        std::size_t lineEnd = stop == std::string_view::npos ? bytes.size() : stop;
        std::size_t keep =
            lineEnd - start < ShortString::MaxLength ? lineEnd - start : ShortString::MaxLength;
        lines.emplace_back(bytes.substr(start, keep));
        if (stop == std::string_view::npos) break;
        start = stop + 1;
        if (bytes[stop] == '\r' && start < bytes.size() && bytes[start] == '\n') ++start;
    }
    return lines;
}

void LoadLineFile(TStrings& items, const std::string& fileName) {
    QFile file(AnsiToQt(fileName));
    if (!file.open(QIODevice::ReadOnly)) RaiseError("Cannot open file %s", fileName);
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) RaiseError("Cannot open file %s", fileName);
    file.close();
    items.SetAll(SplitLines(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
}

void SaveLineFile(const TStrings& items, const std::string& fileName) {
    // A read-only file or a directory in the way cannot be replaced, whoever runs the program.
    if (rtl::IsDirectory(fileName) || rtl::IsReadOnlyFile(fileName))
        RaiseError("Cannot create file %s", fileName);
    std::string bytes;
    for (int i = 0, n = items.Count(); i < n; ++i) {
        bytes += items.Get(i).view();
        bytes += "\r\n";
    }
    // Written beside the old file and moved over it, so a failed write leaves the old one whole.
    // Unbuffered: a short write shows in write()'s result; a buffered one would be lost in
    // commit(), which drops the errors of its own flush and moves the cut file into place.
    QSaveFile file(AnsiToQt(fileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        RaiseError("Cannot create file %s", fileName);
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
        !file.commit())
        RaiseError("Stream write error");
}

bool ProbeFile(const std::string& fileName) {
    int handle = rtl::OpenReadWrite(fileName);
    if (handle < 0) return false;
    return rtl::CloseFile(handle) == 0;
}
