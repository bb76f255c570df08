// The editor pane in the main window: the lexer it starts with, the library's lexer and name lists
// after a device load, and the line highlight of the configuration block.
#include "Unit1.h"
#include "editortestsupport.h"
#include "mainwindowfixture.h"
#include "syntaxmanager.h"
#include "syntaxmemo.h"
#include "syntaxpainter.h"
#include "taglist.h"

#include <QApplication>
#include <QRadioButton>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

namespace {

using EditorTest::ruleAt;
using EditorTest::settled;

// The main window with a small device.
class EditorPaintWindowTest : public MainWindowFixture {
protected:
    // Writes a one-line catalogue, gives 16X84 the desc_lines tree and opens the window, then
    // waits until it is exposed, so the viewport grab in the highlight test has painted content to
    // read.
    void SetUp() override
    {
        data.writeCatalogue("PIC16X84\r\n");
        data.addFixtureTree(QStringLiteral("16X84"), QStringLiteral("desc_lines"));
        openWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void load(const QString &name) { typeDevice(name); }
    SyntaxMemo &memo() { return *form->SyntaxMemo1; }
};

TEST_F(EditorPaintWindowTest, BannerUsesTheStartUpLexerAndADeviceLoadSwitchesToTheLibrary)
{
    // The memo starts with its own analyzer named Tessel, a different object from the manager's
    // Tessel; a device load swaps in the manager's one.
    const SyntAnalyzer *startUp = memo().lexer();
    ASSERT_NE(startUp, nullptr);
    EXPECT_EQ(startUp->LexerName(), "Tessel");
    EXPECT_NE(startUp, form->SyntaxManager1->FindAnalyzer(u"Tessel"));
    ASSERT_TRUE(settled(memo()));
    EXPECT_EQ(ruleAt(memo(), "; Orvex"), "Comment");

    load("16X84");
    EXPECT_EQ(memo().lexer(), form->SyntaxManager1->FindAnalyzer(u"Tessel"));
    // The window's lists are the MPASM lexer's own, so the device's names are highlighted.
    const SyntAnalyzer *mpasm = form->SyntaxManager1->FindAnalyzer(u"MPASM");
    // The window's two name lists compare equal to the tag lists of the MPASM analyzer's first
    // conditions of those names.
    EXPECT_EQ(form->ConfigBits, FirstConditionTags(mpasm, "Config Bits"));
    EXPECT_EQ(form->NewConfigBits, FirstConditionTags(mpasm, "NewStyle Config Bits"));
    ASSERT_TRUE(settled(memo()));
    // The second text argument picks which occurrence is checked: CONFIG after "#CONFIG\n" rather
    // than inside "#CONFIG", and ON after WDTE.
    EXPECT_EQ(ruleAt(memo(), "#CONFIG"), "OP Keywords");
    EXPECT_EQ(ruleAt(memo(), "CONFIG", "#CONFIG\n"), "Reserved words");
    EXPECT_EQ(ruleAt(memo(), "WDTE", "#CONFIG"), "NewStyle Config Bits");
    EXPECT_EQ(ruleAt(memo(), "ON", "WDTE"), "Ident");
    EXPECT_EQ(ruleAt(memo(), "#ENDCONFIG"), "OP Keywords");

    // The old style writes the _FOSC_XT style names and __CONFIG, so the Config Bits list is
    // exercised here.
    form->OldStyleRadio->click();
    ASSERT_TRUE(settled(memo()));
    EXPECT_EQ(ruleAt(memo(), "_FOSC_XT"), "Config Bits");
    EXPECT_EQ(ruleAt(memo(), "_WDTE_ON"), "Config Bits");
    EXPECT_EQ(ruleAt(memo(), "__CONFIG"), "Reserved words");
}

TEST_F(EditorPaintWindowTest, ConfigBlockLinesCarryTheLineHighlightAcrossTheWidth)
{
    load("16X84");
    ASSERT_TRUE(settled(memo()));
    QTest::qWait(50);
    const QColor configBackground(0xFF, 0xFF, 0xE8);
    const QImage image = memo().viewport()->grab().toImage();
    // A column 8 pixels short of the right edge lies past the line's text, so a hit shows that the
    // highlight spans the whole width.
    const int x = memo().viewport()->width() - 8;
    bool inBlock = false;
    int highlighted = 0;
    // inBlock is set before the checks and cleared only after them, so the #CONFIG and #ENDCONFIG
    // lines count as inside the block.
    for (QTextBlock b = memo().document()->firstBlock(); b.isValid(); b = b.next()) {
        if (b.text().startsWith("#CONFIG"))
            inBlock = true;
        SCOPED_TRACE(b.text().toStdString());
        EXPECT_EQ(memo().syntaxPainter()->lineBackground(b), inBlock ? configBackground : QColor());
        const QRect r = memo().cursorRect(QTextCursor(b));
        // Pixels are checked only for lines whose centre row is inside the grabbed image; the
        // others are checked through lineBackground alone.
        if (r.top() >= 0 && r.bottom() < image.height()) {
            EXPECT_EQ(image.pixelColor(x, r.center().y()) == configBackground, inBlock);
        }
        highlighted += inBlock;
        if (b.text().startsWith("#ENDCONFIG"))
            inBlock = false;
    }
    EXPECT_GE(highlighted, 4); // #CONFIG, both settings, #ENDCONFIG
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
