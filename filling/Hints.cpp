/*
 * Builds the hint for an asked star-word from a fixed table of meanings and the opening of a word
 * file. HintLine looks the meaning up through TypeMeaning itself, but takes its examples from the
 * caller, in the form ExampleWords returns them. Nothing is kept between calls: the table is
 * constant and a word file is read afresh each time. A lookup or read that finds nothing comes
 * back empty, and HintLine words its line around the gap.
 */
#include "filling/Hints.h"

#include "runtime/Errors.h"
#include "runtime/LineCount.h"
#include "runtime/RunTime.h"
#include "runtime/ShortString.h"

#include <array>
#include <utility>

namespace {

// Each usual type under the names a story writer gives it.
constexpr std::array<std::pair<std::string_view, std::string_view>, 44> kMeanings{{
    {"noun", "a person, place or thing"},
    {"plural noun", "more than one person, place or thing, like cats or boxes"},
    {"nouns", "more than one person, place or thing, like cats or boxes"},
    {"verb", "a doing word, something you can do"},
    {"verb ending in -ing", "a doing word that ends in -ing, like running"},
    {"verb ending in ing", "a doing word that ends in -ing, like running"},
    {"verb ing", "a doing word that ends in -ing, like running"},
    {"ing verb", "a doing word that ends in -ing, like running"},
    {"past tense verb", "a doing word for something already done, like jumped"},
    {"verb past tense", "a doing word for something already done, like jumped"},
    {"past verb", "a doing word for something already done, like jumped"},
    {"adjective", "a describing word that tells what something is like"},
    {"adverb", "a word that tells how something is done, often ending in -ly"},
    {"name", "the name of a person"},
    {"person", "a person, or a person's name"},
    {"name of person", "the name of a person"},
    {"celebrity", "someone famous"},
    {"place", "somewhere you can go"},
    {"city", "the name of a town or city"},
    {"country", "the name of a country"},
    {"number", "a number, like seven or 12"},
    {"colour", "a colour, like red or green"},
    {"color", "a colour, like red or green"},
    {"animal", "any kind of animal"},
    {"food", "something to eat"},
    {"drink", "something to drink"},
    {"liquid", "something wet you can pour"},
    {"body part", "a part of the body, like a nose or a knee"},
    {"part of body", "a part of the body, like a nose or a knee"},
    {"exclamation", "a word you shout, like wow or ouch"},
    {"interjection", "a word you shout, like wow or ouch"},
    {"silly word", "any funny word, even a made-up one"},
    {"emotion", "a feeling, like happy or scared"},
    {"feeling", "a feeling, like happy or scared"},
    {"occupation", "a job, like a baker or a pilot"},
    {"job", "a job, like a baker or a pilot"},
    {"vehicle", "something that takes you places, like a bus"},
    {"clothing", "something you wear"},
    {"article of clothing", "something you wear"},
    {"sport", "a game you play, like football"},
    {"game", "a game you play"},
    {"shape", "a shape, like a circle"},
    {"instrument", "something that makes music, like a drum"},
    {"sound", "a noise, like bang or meow"},
}};

} // namespace

std::string_view TypeMeaning(std::string_view starWord) {
    // The comparison below is exact, so names in the table must be lower case and without outer
    // blanks: " Noun " becomes "noun" and matches.
    ShortString type = TrimLower(starWord);
    for (const auto& [name, meaning] : kMeanings)
        if (type.view() == name) return meaning;
    return {};
}

std::vector<std::string> ExampleWords(const std::string& fileName, int most) {
    std::vector<std::string> words;
    // The start of the file is enough for a few words.
    std::string text(4096, '\0');
    std::size_t size = 0;
    try {
        rtl::TFileReader file(fileName);
        // One read may bring fewer bytes than asked for, so reading goes on until the buffer is
        // full or a read brings none.
        while (size < text.size()) {
            std::size_t n = file.Read(text.data() + size, text.size() - size);
            if (n == 0) break;
            size += n;
        }
        text.resize(size);
    } catch (const EPlatformError&) {
        // No word has been added yet, so a read failing halfway also gives an empty list.
        return words;
    }
    // The text ends at a NUL or a Ctrl-Z, as every line file does.
    if (auto end = text.find_first_of(std::string_view("\0\x1A", 2)); end != std::string::npos)
        text.resize(end);
    // These are views into text, which must stay unchanged until the words are copied out below.
    std::vector<std::string_view> lines = SplitAtBreaks(text);
    // A line the read cut short is no word.
    if (size == 4096 && !lines.empty()) lines.pop_back();
    for (std::string_view line : lines) {
        // Tested before adding, and as a signed number, so that zero or a negative limit gives no
        // words.
        if (static_cast<int>(words.size()) >= most) break;
        std::string_view word = TrimBlanks(line);
        // Blank and overlong lines are passed over without counting towards the limit.
        if (word.empty() || word.size() > 40) continue;
        bool seen = false;
        // The first spelling wins: "Cat" after "cat" is dropped.
        for (const std::string& w : words) seen = seen || SameText(w, word);
        if (!seen) words.emplace_back(word);
    }
    return words;
}

std::string HintLine(std::string_view starWord, bool inTypeList, const std::vector<std::string>& examples) {
    std::string meaning(TypeMeaning(starWord));
    // The check for empty matters, as there would be no first character to take.
    if (!meaning.empty()) meaning[0] = static_cast<char>(UpperLetters(meaning.substr(0, 1)).view()[0]);
    // A type outside the list still gets its meaning, but any examples passed in are ignored.
    if (!inTypeList) {
        std::string line = meaning.empty() ? std::string() : meaning + ". ";
        return line + "Not in your word list: an empty answer gives UNKNOWN.";
    }
    std::string line = meaning.empty() ? std::string("Your own word type.") : meaning + ".";
    if (examples.empty()) return line;
    line += " For example: ";
    // For noun with cat and dog the line reads "A person, place or thing. For example: cat, dog."
    for (std::size_t i = 0; i < examples.size(); ++i) line += (i ? ", " : "") + examples[i];
    return line + ".";
}
