/*
 * Keeps a finished story from being written over a kept file, judging the path by name through
 * IsKeptName and then by file identity against the kept files of the working folder.
 */
#include "store/KeptFiles.h"

#include "runtime/DocumentPaths.h"
#include "runtime/RunTime.h"
#include "runtime/ShortString.h"
#include "store/WordStore.h"

#include <algorithm>

namespace {

bool EndsWithNoCase(std::string_view text, std::string_view end) {
    // Only the text is folded, so the ending must be given in lower case.
    return text.size() >= end.size() && LowerLetters(text.substr(text.size() - end.size())) == end;
}

std::string Refusal(const std::string& kept) {
    return kept + " is one of Quazzle's own files: choose another name";
}

} // namespace

bool IsKeptName(const std::string& name) {
    ShortString lower = LowerLetters(name);
    std::string_view rest = lower.view();
    // The size test is needed because all_of is true of no characters: the bare prefix is no word
    // file.
    bool wordFile = rest.starts_with(WordFilePrefix) && rest.size() > WordFilePrefix.size() &&
                    std::all_of(rest.begin() + WordFilePrefix.size(), rest.end(),
                                [](char c) { return c >= '0' && c <= '9'; });
    // The ending is read from the name itself, as lower holds at most its first 255 characters.
    return lower == TypeFileName || wordFile || EndsWithNoCase(name, ".dat");
}

std::string RefusedStoryFileName(const std::string& path) {
    std::string name = NameInWorkingFolder(path);
    if (!name.empty() && IsKeptName(name)) return Refusal(name);
    // Another name of a kept file is that file: a write that goes in place through it would land
    // in the story or the list.
    rtl::TFileIdentity target;
    // Without an identity there is nothing to compare, so the path is allowed.
    if (!rtl::IdentityOf(path, target)) return {};
    std::string kept;
    rtl::TSearchRec rec;
    for (int r = rtl::FindFirst("*", rtl::faAnyFile, rec); r == 0 && kept.empty(); r = rtl::FindNext(rec)) {
        rtl::TFileIdentity identity;
        if (IsKeptName(rec.Name) && rtl::IdentityOf(rec.Name, identity) && identity == target)
            kept = rec.Name;
    }
    rtl::FindClose(rec);
    return kept.empty() ? std::string() : Refusal(kept);
}
