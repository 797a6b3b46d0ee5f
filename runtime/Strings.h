#pragma once
// An ordered list of short texts held by a control: list box and combo box items, memo lines;
// and the join of texts with a break between them (the split at breaks is in LineCount).

#include "runtime/LineCount.h"
#include "runtime/ShortString.h"

#include <string>
#include <string_view>
#include <vector>

class TStrings {
public:
    virtual ~TStrings() = default;

    virtual int Count() const = 0;
    // Reading at or past the count gives an empty text.
    virtual ShortString Get(int index) const = 0;
    virtual void Add(std::string_view item) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    // Replaces every item at once. A control that cannot take them all keeps the ones it could
    // and raises "Unable to insert a line".
    virtual void SetAll(std::vector<std::string> items) = 0;

    // First position whose text equals the given one without regard to the case of A-Z; -1 if none.
    virtual int IndexOf(std::string_view item) const;
    std::vector<std::string> GetAll() const;
    void Assign(const TStrings& other) { SetAll(other.GetAll()); }
};

// The pieces with the separator between each two, and after the last as well when asked.
template <class Pieces>
std::string JoinWithBreaks(const Pieces& pieces, std::string_view separator = "\r\n",
                           bool afterLast = false) {
    std::string text;
    bool first = true;
    for (const auto& piece : pieces) {
        if (!first) text += separator;
        text += piece;
        first = false;
    }
    if (afterLast && !first) text += separator;
    return text;
}
