#include "store/LineFile.h"

#include "platform/ItemModel.h"
#include "platform/RunTime.h"

#include "platform/Errors.h"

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

namespace {

// The most of a word file held at once on the quick path: more than any list the program can
// write (32,767 items of 255 characters and CR LF). A larger file goes through the splitter.
constexpr std::size_t kMostHeld = 16 * 1024 * 1024;

bool MayStartBlank(std::string_view text) {
    return !text.empty() && (text[0] == ' ' || text[0] == '\r' || text[0] == '\n');
}

// The text of a file up to its end, into a list's own buffer: read in as few reads as its size
// allows, lines counted as they arrive and never split into strings. False when the file is
// larger than the quick path holds; the bytes read so far are then in `text`.
bool ReadText(rtl::TFileReader& file, TItemText& text, std::size_t& lines, bool& mayHaveBlanks,
              bool& overflow) {
    auto size = static_cast<std::size_t>(std::max<long long>(file.Size(), 0));
    text.Reserve(std::min(size, kMostHeld) + 1);
    text.Marks.reserve(std::min(size, kMostHeld) / kMarkStep);
    std::size_t counted = 0; // line ends counted below this; the last byte waits for the next
    TLineCount ends;
    for (;;) {
        if (text.Size() == text.Capacity()) {
            if (text.Size() > kMostHeld) return false;
            text.Reserve(text.Capacity() * 2);
        }
        std::size_t room = text.Capacity() - text.Size();
        std::size_t got = file.Read(text.Data() + text.Size(), room);
        text.SetSize(text.Size() + got);
        // A regular file reads short only at its end.
        bool ended = got < room;
        std::string_view all = text.View();
        std::size_t upTo = ended ? all.size() : (all.empty() ? 0 : all.size() - 1);
        // Read in one piece, the count keeps its marks for the draw.
        TLineCount more = CountLineEnds(all, counted, upTo, counted == 0 && ended ? &text.Marks : nullptr);
        ends.Ends += more.Ends;
        ends.MayHaveBlanks = ends.MayHaveBlanks || more.MayHaveBlanks;
        if (more.Stop != std::string_view::npos) {
            // The text ends at the first NUL or Ctrl-Z.
            text.SetSize(more.Stop);
            ended = true;
        }
        counted = upTo;
        // Past the limit of the list: what follows is never read.
        if (ends.Ends > static_cast<std::size_t>(TItemModel::Capacity)) {
            overflow = true;
            break;
        }
        if (ended) break;
    }
    std::string_view all = text.View();
    if (overflow) {
        text.SetSize(LineStart(all, TItemModel::Capacity, text.Marks));
        all = text.View();
        lines = TItemModel::Capacity;
    } else {
        lines = LinesOf(all, ends);
        if (lines > static_cast<std::size_t>(TItemModel::Capacity)) {
            overflow = true;
            lines = TItemModel::Capacity;
            text.SetSize(LineStart(all, TItemModel::Capacity, text.Marks));
            all = text.View();
        }
    }
    mayHaveBlanks = ends.MayHaveBlanks || MayStartBlank(all);
    return true;
}

// The splitter's way, for a list that is not an item list or a file too large for one read.
void LoadBySplitter(TStrings& items, rtl::TFileReader& file, std::string_view readSoFar, bool& replaced) {
    TLineSplitter splitter(TItemModel::Capacity);
    bool more = readSoFar.empty() || splitter.Feed(readSoFar);
    if (more) {
        std::string piece(std::min<std::size_t>(kPiece, static_cast<std::size_t>(file.Size()) + 1), '\0');
        for (;;) {
            std::size_t n = file.Read(piece.data(), piece.size());
            if (n == 0 || !splitter.Feed(std::string_view(piece.data(), n))) break;
        }
    }
    replaced = true;
    items.SetAll(splitter.Finish());
}

} // namespace

namespace {

// `replaced` is set once the items are the file's: what is raised after that is the item limit.
void Load(TStrings& items, rtl::TFileReader& file, bool& replaced) {
    auto* model = dynamic_cast<TItemModel*>(&items);
    if (!model) {
        LoadBySplitter(items, file, {}, replaced);
        return;
    }
    TItemText text;
    std::size_t lines = 0;
    bool mayHaveBlanks = false;
    bool overflow = false;
    if (!ReadText(file, text, lines, mayHaveBlanks, overflow)) {
        LoadBySplitter(items, file, text.View(), replaced);
        return;
    }
    replaced = true;
    model->TakeText(std::move(text), lines, mayHaveBlanks);
    if (overflow) RaiseError("Unable to insert a line");
}

} // namespace

void LoadLineFile(TStrings& items, const std::string& fileName) {
    rtl::TFileReader file(fileName);
    bool replaced = false;
    Load(items, file, replaced);
}

void LoadLineFile(TStrings& items, const std::string& fileName, const TProbe& probe, TUnreadFile unread) {
    bool replaced = false;
    try {
        rtl::TFileReader file(fileName, probe.Size);
        Load(items, file, replaced);
    } catch (const EPlatformError&) {
        if (unread == TUnreadFile::EmptiesList && !replaced) items.Clear();
        throw;
    }
}

void SaveLineFile(const TStrings& items, const std::string& fileName) {
    rtl::ReplaceWholeFile(fileName, JoinWithBreaks(items.GetAll(), "\r\n", true));
}

bool ProbeFile(const std::string& fileName) {
    TProbe unused;
    return ProbeFile(fileName, unused);
}

bool ProbeFile(const std::string& fileName, TProbe& probe) {
    int handle = rtl::OpenReadWrite(fileName, &probe.Size);
    if (handle < 0) return false;
    return rtl::CloseFile(handle) == 0;
}
