#pragma once
// Windows-1252 on our side, Unicode on Qt's: the conversion happens here and nowhere else.

#include <QString>
#include <string>
#include <string_view>

// Every byte maps to one character; the five bytes the code page leaves open map to
// the C1 control characters of the same value, so all 256 bytes come back unchanged.
QString AnsiToQt(std::string_view bytes);
// The same, every break in the text (CR LF, a lone CR, a lone LF) made one line feed.
QString AnsiLinesToQt(std::string_view bytes);
// A character the code page cannot hold becomes '?'.
std::string QtToAnsi(const QString& text);
// False when some character of the text has no byte in the code page.
bool FitsCodePage(const QString& text);
// The text less every character the code page cannot hold.
QString KeptInCodePage(const QString& text);
