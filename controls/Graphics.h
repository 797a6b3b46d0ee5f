#pragma once
// Colours as the window tables give them (blue in the high byte, red in the low), and fonts.

#include <QColor>
#include <QFont>
#include <QPalette>
#include <cstdint>
#include <initializer_list>
#include <optional>

class QWidget;

using TColor = std::int32_t;

constexpr TColor clDefault = -1;    // take the window's or the system's
constexpr TColor clWindowText = -2; // the system colour of window text
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clGray = 0x808080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clAqua = 0xFFFF00;

QColor ToQColor(TColor color);
// The colour number of a Qt colour; the opposite of ToQColor for a colour that has one.
TColor FromQColor(const QColor& color);

// The contrast of two colours as WCAG measures it: from 1 (the same) to 21 (black and white).
double ContrastRatio(const QColor& a, const QColor& b);
// The least contrast at which text counts as readable (WCAG's for normal text).
constexpr double kReadableContrast = 4.5;
// The text colour where it is readable on the background, else black or white, whichever shows
// better there.
QColor ReadableOn(const QColor& text, const QColor& background);

// Gives each of the roles the colour in the widget's own palette.
void SetPaletteColors(QWidget* widget, std::initializer_list<QPalette::ColorRole> roles, const QColor& color);

struct TFontDesign {
    const char* Name; // "System", "Wide Latin"
    int Height;       // character height in pixels
    TColor Color;
    bool Bold;
};

// The fonts named in the window tables do not exist here; this picks the stand-ins.
QFont ToQFont(const TFontDesign& font);

// While it lives, a widget's font stands in for the application's. Qt's line and text boxes lay
// their empty text out as they are made, in the application's font, before they take their
// window's; for the first box, that loads a font nothing is shown in and looks its stand-ins up
// among every installed font.
class TApplicationFontAs {
public:
    explicit TApplicationFontAs(const QWidget* widget);
    ~TApplicationFontAs();
    TApplicationFontAs(const TApplicationFontAs&) = delete;
    TApplicationFontAs& operator=(const TApplicationFontAs&) = delete;

private:
    std::optional<QFont> m_application;
};
