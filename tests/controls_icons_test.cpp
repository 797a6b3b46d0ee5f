// The style's standard icons, handed out deferred so that no icon file is read at start-up: each
// is the style's own once drawn, at every size the style has it.

#include "controls/DeferredIcons.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QProxyStyle>
#include <QStyle>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(DeferredIcons, DrawAsTheStylesOwnIcons) {
    DeferStandardIcons();
    QStyle* style = QApplication::style();
    DeferStandardIcons(); // once is enough: the style stays as it is
    ASSERT_EQ(QApplication::style(), style);
    auto* proxy = qobject_cast<QProxyStyle*>(style);
    ASSERT_NE(proxy, nullptr);
    for (QStyle::StandardPixmap which :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_MessageBoxCritical,
          QStyle::SP_MessageBoxQuestion, QStyle::SP_TitleBarMenuButton, QStyle::SP_DialogOkButton}) {
        SCOPED_TRACE(static_cast<int>(which));
        QIcon deferred = style->standardIcon(which);
        QIcon own = proxy->baseStyle()->standardIcon(which);
        EXPECT_EQ(deferred.isNull(), own.isNull());
        EXPECT_EQ(deferred.availableSizes(), own.availableSizes());
        for (int size : {16, 32, 64})
            EXPECT_EQ(deferred.pixmap(size).toImage(), own.pixmap(size).toImage()) << size;
    }
}

TEST(DeferredIcons, AWindowIconIsReadWhenFirstAskedForAndIsThePng) {
    // A PNG of 3 x 2 pixels, red, in a file of its own; read only when the icon is measured.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString file = dir.filePath("icon.png");
    QImage red(3, 2, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(file, "PNG"));
    QIcon icon = DeferredPngIcon(file);
    EXPECT_FALSE(icon.isNull()) << "there before it is read";
    ASSERT_TRUE(QFile::remove(file));
    // Gone before the first ask: nothing was read, so nothing is there.
    EXPECT_TRUE(icon.availableSizes().isEmpty());

    ASSERT_TRUE(red.save(file, "PNG"));
    QIcon read = DeferredPngIcon(file);
    EXPECT_EQ(read.availableSizes(), QList<QSize>{QSize(3, 2)});
    ASSERT_TRUE(QFile::remove(file));
    // Read once: later asks need the file no more.
    EXPECT_EQ(read.pixmap(QSize(3, 2)).toImage().convertToFormat(QImage::Format_ARGB32), red);
    EXPECT_FALSE(read.isNull());
    // A file that is no PNG makes no icon.
    QFile text(file);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    EXPECT_TRUE(DeferredPngIcon(file).availableSizes().isEmpty());
}

} // namespace
