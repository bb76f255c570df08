// The editor under a dark desktop: every token it paints must stand out from the background it is
// painted on, whether the darkness comes from the application's palette or from its style sheet.
// Foregrounds are read from the formats the layouts were given, backgrounds from rendered pixels.
#include "editortestsupport.h"
#include "syntaxmanager.h"
#include "syntaxmemo.h"
#include "syntaxpainter.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QTextBlock>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

namespace {

// WCAG's contrast ratio: 1 for equal colours, 21 for black on white.
double contrast(const QColor &a, const QColor &b)
{
    // Channels are linearised from sRGB and weighted by luminance. Black gives 0 and white gives
    // 1, so white on black is (1 + 0.05) / (0 + 0.05) = 21.
    auto luminance = [](const QColor &c) {
        auto channel = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // Ordering by max and min makes the ratio independent of which colour is the foreground. For
    // 0xE0 grey on 0x20 grey it is about 0.7955 / 0.0645, roughly 12.3.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour most pixels of the rectangle have: the background behind the glyphs.
QColor backgroundIn(const QImage &image, const QRect &rect)
{
    // Glyph strokes cover fewer pixels than the background in a token's cell, so the most frequent
    // colour is taken as the background.
    std::map<QRgb, int> counts;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            ++counts[image.pixel(x, y)];
    // On a tie the smallest QRgb wins, because max_element keeps the first maximum in the map's
    // key order.
    const auto most =
        std::max_element(counts.begin(), counts.end(),
                         [](const auto &a, const auto &b) { return a.second < b.second; });
    return QColor::fromRgb(most->first);
}

// The foreground the layout paints the character at `pos` with.
QColor foregroundAt(const SyntaxMemo &memo, int pos)
{
    const QTextBlock block = memo.document()->findBlock(pos);
    const int at = pos - block.position();
    // Only ranges that set a foreground brush count. The layout formats are filled in by painting,
    // so callers must grab the viewport first.
    for (const QTextLayout::FormatRange &r : block.layout()->formats())
        if (at >= r.start && at < r.start + r.length &&
            r.format.hasProperty(QTextFormat::ForegroundBrush))
            return r.format.foreground().color();
    // Characters with no foreground in their format are drawn in the palette's Text colour.
    return memo.palette().color(QPalette::Text);
}

// The ratio every checked token must reach against its background.
constexpr double MinContrast = 3.0;

struct DarkDesktop {
    const char *name;
    // Empty for the palette-only desktop, where the palette alone makes the window dark.
    const char *styleSheet;
};

class EditorSchemeTest : public ::testing::TestWithParam<DarkDesktop> {
protected:
    void SetUp() override
    {
        // The two colours are the button and window colours. Base and Text are then set so that
        // the editor page itself is dark with light text.
        QPalette dark(QColor(0x35, 0x35, 0x35), QColor(0x20, 0x20, 0x20));
        dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
        dark.setColor(QPalette::Text, QColor(0xE0, 0xE0, 0xE0));
        dark.setColor(QPalette::WindowText, QColor(0xE0, 0xE0, 0xE0));
        dark.setColor(QPalette::Link, QColor(0x8A, 0xB4, 0xF8));
        dark.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
        QApplication::setPalette(dark);
        // An empty string clears any style sheet, so the palette desktop runs without one.
        qApp->setStyleSheet(QString::fromLatin1(GetParam().styleSheet));
    }
    void TearDown() override
    {
        // Both are reset, so the next parameter and any later test start from the default look.
        qApp->setStyleSheet(QString());
        QApplication::setPalette(QPalette());
    }

    // Shows the text and checks every token in view.
    void expectReadable(const QString &lexer, const QString &text, const QString &name)
    {
        SCOPED_TRACE(name.toStdString());
        SyntaxManager library;
        // Each call gets a fresh editor and library, so one text's state cannot leak into the
        // next.
        SyntaxMemo memo;
        memo.setLexerLibrary(&library);
        memo.resize(900, 800);
        memo.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
        {
            SyntaxMemo::UpdateScope update(&memo);
            memo.clearLines();
            for (const QString &line : text.split(QLatin1Char('\n')))
                memo.appendLine(line.chopped(line.endsWith(QLatin1Char('\r')) ? 1 : 0));
            memo.setLexerByName(lexer);
        }
        ASSERT_TRUE(EditorTest::settled(memo));
        const QImage image =
            memo.viewport()->grab().toImage(); // painting sets the layouts' formats
        const SyntaxAnalysis &a = memo.syntaxPainter()->analysis().analysis();
        int checked = 0;
        for (int i = 0; i < int(a.tokens().size()); ++i) {
            const SyntaxToken &t = a.tokens()[size_t(i)];
            const QTextBlock block = memo.document()->findBlock(t.start);
            // Block length counts the break, hence the -1. A token that runs over a line break is
            // checked only up to the end of its first line.
            const int end = std::min<int>(t.end, block.position() + block.length() - 1);
            QTextCursor c(memo.document());
            c.setPosition(t.start);
            const QRect from = memo.cursorRect(c);
            c.setPosition(end);
            // The cell runs from one pixel right of the start caret to the caret at the clipped
            // end, one line high.
            const QRect cell(from.left() + 1, from.top(),
                             memo.cursorRect(c).left() - from.left() - 1, from.height());
            // Cells narrower than 2 pixels and cells outside the grabbed image, such as tokens
            // scrolled out of view, are skipped.
            if (cell.width() < 2 || !image.rect().contains(cell))
                continue;
            const QColor fg = foregroundAt(memo, t.start);
            if (fg.alpha() == 0)
                continue; // a hidden style draws nothing
            const QColor bg = backgroundIn(image, cell);
            ++checked;
            EXPECT_GE(contrast(fg, bg), MinContrast)
                << '"' << a.tokenText(i).toString().toStdString() << "\" ("
                << a.tokenRule(t)->DisplayName.toStdString() << ") " << fg.name().toStdString()
                << " on " << bg.name().toStdString();
        }
        // Fails when every token was skipped, so an empty or unpainted view cannot pass.
        EXPECT_GT(checked, 0);
    }
};

TEST_P(EditorSchemeTest, EveryTokenStandsOutFromItsBackground)
{
    const QDir dir(TestSupport::fixturePath(QStringLiteral("lexer")));
    const QStringList inputs =
        dir.entryList({QStringLiteral("*.bas"), QStringLiteral("*.asm")}, QDir::Files);
    ASSERT_FALSE(inputs.isEmpty());
    for (const QString &name : inputs) {
        // The file extension picks the lexer: .asm files go to MPASM and the .bas files to Tessel.
        const QString lexer = name.endsWith(QLatin1String(".asm")) ? QStringLiteral("MPASM")
                                                                   : QStringLiteral("Tessel");
        expectReadable(lexer,
                       QString::fromUtf8(TestSupport::readFixture(QStringLiteral("lexer/") + name)),
                       name);
    }
    // What generation writes: a header, the guarded #CONFIG block, numbers.
    expectReadable(QStringLiteral("Tessel"),
                   QStringLiteral(";----[18F46K22 Hardware Configuration]----\n"
                                  "#IF __PROCESSOR__ = \"18F46K22\"\n"
                                  "  #DEFINE MCU_FOUND 1\n"
                                  "#CONFIG\n"
                                  "  CONFIG  FOSC = ECHPIO6     ; EC oscillator\n"
                                  "  CONFIG  WDTPS = 32768\n"
                                  "#ENDCONFIG\n"
                                  "#ENDIF\n"
                                  "DO\n"
                                  "  x = $1F + %101\n"
                                  "LOOP"),
                   QStringLiteral("generated text"));
}

// The two desktops darken the editor in different ways, and each run is named by the desktop's
// name.
INSTANTIATE_TEST_SUITE_P(
    DarkDesktops, EditorSchemeTest,
    ::testing::Values(DarkDesktop{"Palette", ""},
                      DarkDesktop{"StyleSheet", "QWidget { background: #202020; color: #e0e0e0 }"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
