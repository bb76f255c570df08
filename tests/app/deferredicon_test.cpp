// Icons read when first drawn: nothing is read before, the icon drawn is the style's own, and it
// is read once.
#include "deferrediconengine.h"
#include "deferrediconstyle.h"

#include <QApplication>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

QImage image(const QIcon &icon)
{
    return icon.pixmap(QSize(16, 16)).toImage();
}

} // namespace

TEST(DeferredIcon, IsMadeOnceAndOnlyWhenDrawnOrMeasured)
{
    const QIcon made = QApplication::style()->standardIcon(QStyle::SP_ArrowRight);
    int makings = 0;
    QIcon icon(new DeferredIconEngine([&] {
        ++makings;
        return made;
    }));
    const QIcon copy = icon;
    EXPECT_FALSE(icon.isNull());
    EXPECT_FALSE(copy.isNull());
    EXPECT_EQ(makings, 0);

    EXPECT_EQ(image(icon), image(made));
    EXPECT_EQ(makings, 1);
    EXPECT_EQ(icon.actualSize(QSize(16, 16)), made.actualSize(QSize(16, 16)));
    EXPECT_EQ(icon.availableSizes(), made.availableSizes());
    QPixmap canvas(16, 16);
    QPainter painter(&canvas);
    icon.paint(&painter, QRect(0, 0, 16, 16));
    EXPECT_EQ(makings, 1);
}

TEST(DeferredIcon, StyleDrawsItsBaseStylesIcons)
{
    auto *style = new DeferredIconStyle;
    QStyle *base = style->baseStyle();
    for (QStyle::StandardPixmap which :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_DialogOkButton, QStyle::SP_ArrowDown}) {
        EXPECT_EQ(image(style->standardIcon(which)), image(base->standardIcon(which))) << which;
    }

    // The menu bar's extension button, made with the style in place, shows the base style's arrow.
    QApplication::setStyle(style);
    QMenuBar bar;
    auto *extension = bar.findChild<QToolButton *>(QStringLiteral("qt_menubar_ext_button"));
    ASSERT_NE(extension, nullptr);
    EXPECT_EQ(image(extension->icon()),
              image(base->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, &bar)));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
