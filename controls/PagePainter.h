#pragma once
// A finished story on pages: its box's document (its text with every format it holds) under a
// heading, in the box's font and the heading control's font, laid out on as many pages as it
// needs and drawn line by line, each line once on its own page.

#include <functional>
#include <string>
#include <string_view>

class TControl;
class TMemo;

// The bytes of a PDF file of the story on A4 pages. "Cannot print %s", the heading, when the
// pages could not be drawn.
std::string PrintedPdf(const TMemo& memo, std::string_view heading, const TControl& headingLook);
// Printed on the printer the print box gives: false when it was cancelled; the printer's failure
// raised (PrintFailedMessage), the media module's message without the module. Where the print
// box chose a PDF file, `mayWriteFile` is asked first whether that name may be written, and the
// file is then written whole as a PDF, through the one file path.
bool PrintWithHeading(const TMemo& memo, std::string_view heading, const TControl& headingLook,
                      const std::function<bool(const std::string&)>& mayWriteFile);
