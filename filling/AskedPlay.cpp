#include "filling/AskedPlay.h"

#include "filling/StoryScanner.h"

int CountStarWords(int lineCount, const std::function<ShortString(int)>& lineAt) {
    int count = 0;
    int lineNo = 1;
    unsigned charPos = 1;
    // The copied text does not matter here, only where the star-words are.
    ShortString outLine;
    while (lineNo <= lineCount) {
        ShortString line = lineAt(lineNo - 1);
        TCopyStop stop = CopyToStar(line.view(), charPos, outLine);
        outLine.clear();
        if (!stop.AtStar) {
            ++lineNo;
            charPos = 1;
            continue;
        }
        TStarWord word = ReadStarWordAt(line.view(), stop.CharPos);
        ++count;
        charPos = word.CharPos;
        if (word.ClosedByLineEnd) {
            ++lineNo;
            charPos = 1;
            // The first star-word cut open by the story's end: nothing is filled.
            if (lineNo > lineCount && count == 1) return 0;
        }
    }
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
