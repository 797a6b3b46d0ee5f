// The style's standard icons, handed out deferred so that no icon file is read at start-up: each
// is the style's own once drawn, at every size the style has it.

#include "platform/DeferredIcons.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QProxyStyle>
#include <QStyle>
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

} // namespace
