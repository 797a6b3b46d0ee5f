#include "store/LineFile.h"

#include "platform/ItemModel.h"
#include "platform/RunTime.h"

#include <algorithm>

namespace {

// How much of a word file is held at a time: a huge file is read until the item limit is passed,
// never whole.
constexpr std::size_t kPiece = 256 * 1024;

// Splits a file's text as it arrives in pieces; a line or a CR LF may span two pieces.
class TLineSplitter {
public:
    // Stops taking pieces once it holds more items than a list can take.
    explicit TLineSplitter(std::size_t maxItems) : m_maxItems(maxItems) {}

    // False when the text has ended (NUL, Ctrl-Z) or the item limit is passed.
    bool Feed(std::string_view piece) {
        std::size_t end = 0;
        while (end < piece.size() && piece[end] != '\0' && piece[end] != '\x1A') ++end;
        bool ended = end < piece.size();
        piece = piece.substr(0, end);
        if (m_afterCR && !piece.empty() && piece.front() == '\n') piece.remove_prefix(1);
        m_afterCR = !piece.empty() && piece.back() == '\r';
        std::vector<std::string_view> parts = SplitAtBreaks(piece);
        Append(parts.front());
        for (std::size_t i = 1; i < parts.size(); ++i) {
            m_lines.push_back(std::move(m_line));
            m_line.clear();
            if (m_lines.size() > m_maxItems) return false;
            Append(parts[i]);
        }
        return !ended;
    }

    // A last line with no break after it is an item too; a break at the very end adds none.
    std::vector<std::string> Finish() {
        if (!m_line.empty() && m_lines.size() <= m_maxItems) m_lines.push_back(std::move(m_line));
        return std::move(m_lines);
    }

private:
    void Append(std::string_view text) {
        std::size_t room = ShortString::MaxLength - std::min(m_line.size(), ShortString::MaxLength);
        m_line.append(text.substr(0, std::min(room, text.size())));
    }

    std::size_t m_maxItems;
    std::vector<std::string> m_lines;
    std::string m_line;
    bool m_afterCR = false;
};

} // namespace

std::vector<std::string> SplitLines(std::string_view bytes) {
    TLineSplitter splitter(static_cast<std::size_t>(-1) / 2);
    splitter.Feed(bytes);
    return splitter.Finish();
}

void LoadLineFile(TStrings& items, const std::string& fileName) {
    rtl::TFileReader file(fileName);
    TLineSplitter splitter(TItemModel::Capacity);
    std::string piece(std::min<std::size_t>(kPiece, static_cast<std::size_t>(file.Size()) + 1), '\0');
    for (;;) {
        std::size_t n = file.Read(piece.data(), piece.size());
        if (n == 0 || !splitter.Feed(std::string_view(piece.data(), n))) break;
    }
    items.SetAll(splitter.Finish());
}

void SaveLineFile(const TStrings& items, const std::string& fileName) {
    rtl::ReplaceWholeFile(fileName, JoinWithBreaks(items.GetAll(), "\r\n", true));
}

bool ProbeFile(const std::string& fileName) {
    int handle = rtl::OpenReadWrite(fileName);
    if (handle < 0) return false;
    return rtl::CloseFile(handle) == 0;
}
