/*
 * Folds, trims and compares texts byte by byte, with LowerLetters, SameText and CompareText
 * sharing FoldLetter so that they agree on case: only A-Z are folded, and accented letters stay
 * distinct.
 */
#include "runtime/ShortString.h"

ShortString LowerLetters(std::string_view text) {
    ShortString out(text);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = FoldLetter(out[i]);
    return out;
}

ShortString UpperLetters(std::string_view text) {
    ShortString out(text);
    for (std::size_t i = 0; i < out.size(); ++i)
        if (out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - ('a' - 'A'));
    return out;
}

// The result points into the caller's text, which must outlive it; a text of blanks alone gives an
// empty view.
std::string_view TrimBlanks(std::string_view text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && text[first] == ' ') ++first;
    while (last > first && text[last - 1] == ' ') --last;
    return text.substr(first, last - first);
}

ShortString TrimLower(std::string_view text) {
    // Trimming first keeps leading blanks from using up the 255 characters.
    return LowerLetters(TrimBlanks(text));
}

bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldLetter(a[i]) != FoldLetter(b[i])) return false;
    return true;
}

int CompareText(std::string_view a, std::string_view b) {
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Compared as signed chars, bytes from 128 up would sort before the letters.
        auto x = static_cast<unsigned char>(FoldLetter(a[i]));
        auto y = static_cast<unsigned char>(FoldLetter(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool HasNonBlank(std::string_view text) {
    for (char c : text)
        if (c != ' ') return true;
    return false;
}
