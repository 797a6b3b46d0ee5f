#include "filling/AskedPlay.h"

#include "filling/StoryWalk.h"

int CountStarWords(int lineCount, const std::function<ShortString(int)>& lineAt) {
    // The play's own walk, with nothing filled: the copied text does not matter, only where the
    // star-words are.
    TWalkState state;
    TFunctionWalk walk(state.Place(), {lineCount, lineAt});
    // The first scan finding the story done refuses the play, an open star-word included.
    walk.Step();
    if (state.StoryDone) return 0;
    int count = 1;
    while (!state.StoryDone)
        if (walk.Step()) ++count;
    return count;
}

std::vector<std::string> SplitPlayers(std::string_view names) {
    std::vector<std::string> players;
    while (true) {
        std::size_t comma = names.find(',');
        std::string_view name = TrimBlanks(names.substr(0, comma));
        if (!name.empty()) players.emplace_back(name);
        if (comma == std::string_view::npos) break;
        names.remove_prefix(comma + 1);
    }
    return players;
}

std::string PlayerFor(const std::vector<std::string>& players, int number) {
    if (players.empty() || number < 1) return {};
    return players[static_cast<std::size_t>(number - 1) % players.size()];
}

std::string Progress(int number, int count) {
    return std::to_string(number) + " of " + std::to_string(count);
}

std::string TerminalPrompt(std::string_view player, std::string_view starWord, int number, int count,
                           std::string_view meaning) {
    std::string prompt;
    if (!player.empty()) prompt.append(player).append(", ");
    prompt.append(starWord);
    if (!starWord.empty()) prompt += ' ';
    prompt += "(" + Progress(number, count) + ")";
    // An em dash in the program's code page.
    if (!meaning.empty()) prompt.append(" \x97 ").append(meaning);
    return prompt + ": ";
}
