#pragma once
// What an asked play tells the players around each question, apart from the window: how many
// star-words the story has, counted by the fill's own rules, whose turn it is, and the question
// as the terminal asks it.

#include "runtime/ShortString.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The star-words a play of these lines fills, one question each: every star-word the scan reads,
// the one the story's end cuts open included, or 0 when the play is refused ("Problem with saved
// game": no star-word, or the first one cut open by the story's end). lineAt gives a line as
// the fill reads it, from 0.
int CountStarWords(int lineCount, const std::function<ShortString(int)>& lineAt);

// The players' names from "Ann, Bob,Cy": split at commas, trimmed, the empty ones dropped.
std::vector<std::string> SplitPlayers(std::string_view names);

// Whose turn question `number` (from 1) is, in turn; empty without players.
std::string PlayerFor(const std::vector<std::string>& players, int number);

// "3 of 19".
std::string Progress(int number, int count);

// The question on the terminal: "Ann, NOUN (3 of 19) — a person, place or thing: ", the player
// and the meaning left out where there are none.
std::string TerminalPrompt(std::string_view player, std::string_view starWord, int number, int count,
                           std::string_view meaning);
