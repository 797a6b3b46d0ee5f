#include "controls/Graphics.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstring>

QColor ToQColor(TColor color) {
    if (color == clWindowText) return QGuiApplication::palette().color(QPalette::WindowText);
    if (color < 0) return {};
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

TColor FromQColor(const QColor& color) {
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

namespace {

// The relative luminance of a colour in sRGB.
double Luminance(const QColor& color) {
    auto linear = [](int channel) {
        double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.red()) + 0.7152 * linear(rgb.green()) + 0.0722 * linear(rgb.blue());
}

} // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& text, const QColor& background) {
    if (ContrastRatio(text, background) >= kReadableContrast) return text;
    const QColor black(0, 0, 0), white(255, 255, 255);
    return ContrastRatio(black, background) >= ContrastRatio(white, background) ? black : white;
}

void SetPaletteColors(QWidget* widget, std::initializer_list<QPalette::ColorRole> roles,
                      const QColor& color) {
    QPalette p = widget->palette();
    for (QPalette::ColorRole role : roles) p.setColor(role, color);
    widget->setPalette(p);
}

QFont ToQFont(const TFontDesign& font) {
    // One family and a style hint: where the family is missing, the system's own match for the
    // hint stands in. A list of families would have the fallbacks of each looked up at once.
    QFont f;
    if (std::strcmp(font.Name, "Wide Latin") == 0) {
        // A wide, heavy serif: the bold serif stretched sideways.
        f.setFamily(QStringLiteral("DejaVu Serif"));
        f.setStyleHint(QFont::Serif);
        f.setStretch(140);
        f.setWeight(QFont::Black);
    } else {
        // The system font: a bold proportional sans.
        f.setFamily(QStringLiteral("DejaVu Sans"));
        f.setStyleHint(QFont::SansSerif);
        f.setWeight(QFont::Bold);
    }
    if (font.Bold) f.setWeight(QFont::Bold);
    // The character height is the em height, which is what Qt's pixel size sets.
    f.setPixelSize(font.Height > 0 ? font.Height : 13);
    // Latin text set glyph by glyph, without kerning or ligatures, as the fonts of the windows
    // were drawn; every line a memo lays out for its line access is then far cheaper to lay out.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

TApplicationFontAs::TApplicationFontAs(const QWidget* widget) {
    if (!widget || widget->font() == QApplication::font()) return;
    m_application = QApplication::font();
    QApplication::setFont(widget->font());
}

TApplicationFontAs::~TApplicationFontAs() {
    if (m_application) QApplication::setFont(*m_application);
}
