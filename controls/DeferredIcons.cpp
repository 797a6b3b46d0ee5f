#include "controls/DeferredIcons.h"

#include <QApplication>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QWidget>
#include <functional>
#include <optional>

namespace {

// An icon made when first drawn or measured.
class TDeferredIcon : public QIconEngine {
public:
    // `there`: whether the icon counts as there before it is made (else isNull() makes it).
    TDeferredIcon(std::function<QIcon()> make, bool there) : m_make(std::move(make)), m_there(there) {}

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
    bool isNull() override { return m_icon || !m_there ? Icon().isNull() : false; }
    QIconEngine* clone() const override { return new TDeferredIcon(*this); }

private:
    TDeferredIcon(const TDeferredIcon&) = default;

    const QIcon& Icon() {
        if (!m_icon) m_icon = m_make ? m_make() : QIcon();
        return *m_icon;
    }

    std::function<QIcon()> m_make;
    bool m_there;
    std::optional<QIcon> m_icon;
};

class TDeferringStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override {
        // An icon asked for with an option is for drawing now.
        if (option) return QProxyStyle::standardIcon(which, option, widget);
        QPointer<QStyle> style = baseStyle();
        QPointer<QWidget> owner = const_cast<QWidget*>(widget);
        return QIcon(new TDeferredIcon(
            [style, which, owner] { return style ? style->standardIcon(which, nullptr, owner) : QIcon(); },
            false));
    }
};

} // namespace

QIcon DeferredPngIcon(const QString& file) {
    return QIcon(new TDeferredIcon(
        [file] {
            // Read as the PNG it is, by Qt's own reader: a reader left to find the format asks
            // every image plugin, which loads them all.
            QImageReader png(file, "png");
            png.setAutoDetectImageFormat(false);
            QImage image = png.read();
            return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
        },
        true));
}

void DeferStandardIcons() {
    if (dynamic_cast<TDeferringStyle*>(QApplication::style())) return;
    // The same style made anew behind the proxy: the application deletes the one it had.
    QApplication::setStyle(new TDeferringStyle(QApplication::style()->name()));
}
