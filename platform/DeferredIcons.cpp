/*
 * Puts a proxy style in front of the application's style, so that asking for a standard icon
 * without an option yields only a placeholder engine. That engine keeps the base style, the icon's
 * number and the widget, and fetches the real icon on the first call that paints, measures or
 * tests it. Later calls go straight to the icon it has kept.
 */
#include "platform/DeferredIcons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPointer>
#include <QProxyStyle>
#include <QWidget>
#include <optional>

namespace {

// A standard icon of a style, asked of the style when first drawn or measured.
class TDeferredIcon : public QIconEngine {
public:
    TDeferredIcon(QStyle* style, QStyle::StandardPixmap which, const QWidget* widget)
        : m_style(style), m_which(which), m_widget(const_cast<QWidget*>(widget)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return Icon().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Icon().availableSizes(mode, state);
    }
    bool isNull() override { return Icon().isNull(); }
    // A copy takes along the icon if it is already fetched; otherwise the copy fetches its own.
    QIconEngine* clone() const override { return new TDeferredIcon(*this); }

private:
    TDeferredIcon(const TDeferredIcon&) = default;

    // An empty icon counts as fetched too, so the style is asked at most once per engine. If the
    // style has been deleted by then, the result is an empty icon.
    const QIcon& Icon() {
        if (!m_icon) m_icon = m_style ? m_style->standardIcon(m_which, nullptr, m_widget) : QIcon();
        return *m_icon;
    }

    QPointer<QStyle> m_style;
    QStyle::StandardPixmap m_which;
    QPointer<QWidget> m_widget;
    std::optional<QIcon> m_icon;
};

class TDeferringStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override {
        // An icon asked for with an option is for drawing now.
        if (option) return QProxyStyle::standardIcon(which, option, widget);
        // The engine gets the base style, not this proxy: asked without an option, the proxy would
        // answer with yet another deferred icon.
        return QIcon(new TDeferredIcon(baseStyle(), which, widget));
    }
};

} // namespace

void DeferStandardIcons() {
    if (dynamic_cast<TDeferringStyle*>(QApplication::style())) return;
    // The same style made anew behind the proxy: the application deletes the one it had.
    QApplication::setStyle(new TDeferringStyle(QApplication::style()->name()));
}
