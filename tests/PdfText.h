#pragma once
// What poppler's tools read back from a PDF file: its text, its fonts, its pages.

#include <string>
#include <vector>

struct TPdfFont {
    std::string Name;
    bool Embedded = false;
};

// The text of every page (pdftotext), or "" with a test failure when it cannot be read.
std::string PdfText(const std::string& file);
std::vector<TPdfFont> PdfFonts(const std::string& file);
int PdfPages(const std::string& file);
// Every run of blanks and breaks one blank, none at the ends: a text as words, wrapped anyhow.
std::string Words(const std::string& text);
