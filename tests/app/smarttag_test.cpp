// Token hints and smart tags of the editor pane, through the real widgets offscreen: the pointer
// rests on configuration names in the text of a loaded device.
#include "Unit1.h"
#include "hintwindow.h"
#include "mainwindowfixture.h"
#include "mcucombobox.h"
#include "smarttagmanager.h"
#include "smarttagwnd.h"
#include "syntaxmemo.h"
#include "syntaxpainter.h"
#include "testsupport.h"
#include "tokenhints.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QColor Navy(0, 0, 128);
const QColor Maroon(128, 0, 0);
const QColor Fuchsia(255, 0, 255);

class SmartTagTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        data.writeCatalogue("PIC16X84\r\n");
        data.addFixtureTree(QStringLiteral("16X84"), QStringLiteral("desc_lines"));
        openWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        typeDevice(QStringLiteral("16X84"));
        ASSERT_EQ(form->TreeView1->topLevelItemCount(), 1);
        memo = form->SyntaxMemo1;
        manager = form->SmartTagManager1;
        hints = memo->tokenHints();
        // The name lists filled by the load start the analysis over; let it finish.
        const BackgroundAnalysis &analysis = memo->syntaxPainter()->analysis();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return analysis.analysis().isComplete() && analysis.resultsCurrent(); }));
    }
    QWidget *viewport() const { return memo->viewport(); }
    // Offset of the first whole word `name` in the text.
    int offsetOf(const QString &name) const
    {
        const QString text = memo->toPlainText();
        for (qsizetype at = text.indexOf(name); at >= 0; at = text.indexOf(name, at + 1)) {
            const auto word = [&](qsizetype i) {
                return i >= 0 && i < text.size() && (text[i].isLetterOrNumber() || text[i] == '_');
            };
            if (!word(at - 1) && !word(at + name.size()))
                return int(at);
        }
        ADD_FAILURE() << "no " << name.toStdString() << " in the text";
        return 0;
    }
    QRect caretRect(int offset) const
    {
        QTextCursor c(memo->document());
        c.setPosition(offset);
        return memo->cursorRect(c);
    }
    // A point on the left or right half of the character at `offset`.
    QPoint onCharacter(int offset, bool rightHalf = false) const
    {
        const int left = caretRect(offset).left(), right = caretRect(offset + 1).left();
        return {rightHalf ? right - 2 : left + 2, caretRect(offset).center().y()};
    }
    void moveTo(const QPoint &p)
    {
        // A move to where the pointer already is reports nothing.
        if (viewport()->mapFromGlobal(QCursor::pos()) == p)
            QTest::mouseMove(viewport(), p + QPoint(0, 1));
        QTest::mouseMove(viewport(), p);
    }
    // Moves there and waits until the hint timer has fired.
    void restAt(const QPoint &p)
    {
        moveTo(p);
        ASSERT_TRUE(hints->timer().isActive());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !hints->timer().isActive(); }));
    }
    QColor foregroundAt(int offset) const
    {
        const QTextBlock block = memo->document()->findBlock(offset);
        for (const QTextLayout::FormatRange &r : memo->syntaxPainter()->blockFormats(block))
            if (block.position() + r.start <= offset &&
                offset < block.position() + r.start + r.length)
                return r.format.foreground().color();
        return {};
    }
    std::vector<TSmartTagWnd *> tags() const { return manager->tags(); }

    SyntaxMemo *memo = nullptr;
    TSmartTagManager *manager = nullptr;
    TokenHints *hints = nullptr;
};

TEST_F(SmartTagTest, RestingOnAConfigurationNameTagsItJustBelowTheToken)
{
    const int fosc = offsetOf("FOSC");
    restAt(onCharacter(fosc + 1));
    ASSERT_EQ(tags().size(), 1u);
    TSmartTagWnd *tag = tags()[0];
    const QRect token = caretRect(fosc);
    EXPECT_EQ(tag->geometry(), QRect(token.left(), token.bottom() + 1, 34, 22));
    EXPECT_TRUE(tag->isVisible());
    EXPECT_EQ(tag->HighlightStart, fosc);
    EXPECT_EQ(tag->HighlightLength, 4);
    EXPECT_EQ(tag->Tag, memo->syntaxPainter()->analysis().analysis().TokenAtPos(fosc));
    EXPECT_FALSE(hints->hintWindow()->isVisible()); // the handler's answer is empty

    // Other tokens get no tag; the same name rested on again gets a second one on top.
    restAt(onCharacter(offsetOf("CONFIG") + 2));
    restAt(onCharacter(offsetOf("XT")));
    EXPECT_EQ(tags().size(), 1u);
    restAt(onCharacter(fosc + 3, true));
    ASSERT_EQ(tags().size(), 2u);
    EXPECT_EQ(tags()[1]->geometry(), tag->geometry());

    // Old-style names are tagged as well.
    QTest::mouseClick(form->OldStyleRadio, Qt::LeftButton, {}, QPoint(6, 8));
    EXPECT_TRUE(tags().empty());
    restAt(onCharacter(offsetOf("_FOSC_XT") + 4));
    ASSERT_EQ(tags().size(), 1u);
    EXPECT_EQ(tags()[0]->HighlightLength, 8);
}

TEST_F(SmartTagTest, TagIsShownOnlyWhileThePointerIsOnItsTokenEndIncluded)
{
    const int fosc = offsetOf("FOSC");
    restAt(onCharacter(fosc));
    ASSERT_EQ(tags().size(), 1u);
    TSmartTagWnd *tag = tags()[0];
    const struct {
        QPoint at;
        bool shown;
        const char *where;
    } moves[] = {
        {onCharacter(fosc + 3, true), true, "right half of the last character: the end offset"},
        {onCharacter(fosc + 5), false, "past the end"},
        {onCharacter(fosc), true, "first character"},
        {onCharacter(fosc - 2), false, "before the start"},
        {onCharacter(fosc + 1), true, "inside"},
        {QPoint(caretRect(fosc).left() + 2, caretRect(fosc).top() - 4), false, "the line above"},
    };
    for (const auto &m : moves) {
        moveTo(m.at);
        EXPECT_EQ(tag->isVisible(), m.shown) << m.where;
    }
}

TEST_F(SmartTagTest, HoveringATagHighlightsItsTokenAndSizesAndPaintsIt)
{
    const int fosc = offsetOf("FOSC");
    EXPECT_EQ(foregroundAt(fosc), Fuchsia);
    restAt(onCharacter(fosc + 1));
    ASSERT_EQ(tags().size(), 1u);
    TSmartTagWnd *tag = tags()[0];
    const QImage normal = tag->grab().toImage();

    // Onto the tag straight from the token; the rest that follows is on the tag, not on the text
    // it covers, and tags nothing.
    moveTo(onCharacter(fosc + 2));
    QTest::mouseMove(tag, QPoint(10, 10));
    ASSERT_EQ(tag->state(), TSmartTagWnd::Hovered);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hints->timer().isActive(); }));
    EXPECT_EQ(tags().size(), 1u);
    EXPECT_EQ(foregroundAt(fosc), memo->palette().color(QPalette::Text)); // HltStyle
    EXPECT_EQ(foregroundAt(fosc + 4), memo->palette().color(QPalette::Text))
        << "the blank after it";
    const QImage hovered = tag->grab().toImage();

    // Frame, fill by state, the black triangle, and the paper clip at (3, 1).
    const int w = normal.width(), h2 = normal.height() / 2;
    const struct {
        const QImage &image;
        QColor fill;
    } looks[] = {{normal, memo->palette().color(QPalette::Base)}, {hovered, Maroon}};
    for (const auto &l : looks) {
        ASSERT_EQ(l.image.size(), QSize(34, 22) * tag->devicePixelRatio());
        EXPECT_EQ(l.image.pixelColor(0, 0), Navy);
        EXPECT_EQ(l.image.pixelColor(w - 1, 21), Navy);
        EXPECT_EQ(l.image.pixelColor(w - 2, 20), l.fill);
        EXPECT_EQ(l.image.pixelColor(w - 7, h2 - 1), QColor(Qt::black));
        EXPECT_EQ(l.image.pixelColor(w - 12, h2 - 1), l.fill);
        const QImage clip =
            form->imageList().pixmap(1).toImage().convertToFormat(QImage::Format_ARGB32);
        int clipPixels = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (qAlpha(clip.pixel(x, y)) == 255) {
                    ++clipPixels;
                    EXPECT_EQ(l.image.pixelColor(3 + x, 1 + y), clip.pixelColor(x, y))
                        << x << "," << y;
                }
        EXPECT_GT(clipPixels, 0);
    }

    QTest::mouseMove(viewport(), onCharacter(fosc + 1));
    EXPECT_EQ(tag->state(), TSmartTagWnd::Normal);
    EXPECT_EQ(foregroundAt(fosc), Fuchsia);
}

TEST_F(SmartTagTest, TextChangesRemoveTagsEscapeAndScrollingKeepThem)
{
    form->resize(700, 260); // short enough to scroll
    QApplication::processEvents();
    const int wdte = offsetOf("WDTE");
    memo->verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    restAt(onCharacter(wdte + 1));
    restAt(onCharacter(wdte + 2));
    ASSERT_EQ(tags().size(), 2u);

    QTest::keyClick(memo, Qt::Key_Escape);
    EXPECT_EQ(tags().size(), 2u);

    // Scrolling and resizing place the tags from their text position again.
    ASSERT_GT(memo->verticalScrollBar()->maximum(), 0);
    const QPoint before = tags()[0]->pos();
    memo->verticalScrollBar()->setValue(1);
    QApplication::processEvents();
    const QPoint after = tags()[0]->pos();
    EXPECT_LT(after.y(), before.y());
    EXPECT_EQ(after, QPoint(caretRect(wdte).left(), caretRect(wdte).bottom() + 1));
    EXPECT_EQ(tags()[1]->pos(), after);
    form->resize(900, 300);
    QApplication::processEvents();
    EXPECT_EQ(tags()[0]->pos(), QPoint(caretRect(wdte).left(), caretRect(wdte).bottom() + 1));

    // Any regeneration rewrites the text, which removes every tag, widgets included.
    QTest::mouseClick(form->HeaderCheckBox, Qt::LeftButton, {}, QPoint(6, 8));
    EXPECT_TRUE(tags().empty());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(viewport()->findChildren<TSmartTagWnd *>().isEmpty());

    // So does a user edit, and File > New.
    restAt(onCharacter(offsetOf("WDTE") + 1));
    ASSERT_EQ(tags().size(), 1u);
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(memo, QStringLiteral(" "));
    EXPECT_TRUE(tags().empty());
    restAt(onCharacter(offsetOf("WDTE") + 1));
    ASSERT_EQ(tags().size(), 1u);
    form->New1Click();
    EXPECT_TRUE(tags().empty());
}

TEST_F(SmartTagTest, PressingATagOpensItsOptionsAndAPickRegenerates)
{
    QTest::mouseClick(form->OldStyleRadio, Qt::LeftButton, {}, QPoint(6, 8));
    const int name = offsetOf("_FOSC_XT");
    restAt(onCharacter(name + 2));
    ASSERT_EQ(tags().size(), 1u);
    TSmartTagWnd *tag = tags()[0];
    QTest::mouseMove(tag, QPoint(5, 5));

    struct Seen {
        bool open = false;
        QPoint pos;
        TSmartTagWnd::State state = TSmartTagWnd::Normal;
        QColor tokenColour;
        QStringList captions;
        std::vector<bool> icons;
    } seen;
    QPointer<TSmartTagWnd> watched(tag);
    const QPoint expectedPos = tag->mapToGlobal(QPoint(0, tag->height()));
    QTimer::singleShot(50, [&] {
        auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!popup)
            return;
        seen.open = popup == form->SmartTagPopup;
        seen.pos = popup->pos();
        seen.state = watched ? watched->state() : TSmartTagWnd::Normal;
        seen.tokenColour = foregroundAt(name);
        for (QAction *a : popup->actions()) {
            seen.captions << a->text();
            seen.icons.push_back(!a->icon().isNull());
        }
        QTest::keyClick(popup, Qt::Key_Down); // the first entry: _FOSC_LP
        QTest::keyClick(popup, Qt::Key_Return);
    });
    // Safety net: a menu that did not open as expected must not block the test.
    QTimer::singleShot(3000, [] {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    });
    QTest::mousePress(tag, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(tag, Qt::LeftButton, {}, QPoint(5, 5)); // ends the simulated press

    ASSERT_TRUE(seen.open);
    EXPECT_EQ(seen.pos, expectedPos);
    EXPECT_EQ(seen.state, TSmartTagWnd::Pressed);
    EXPECT_EQ(seen.tokenColour, memo->palette().color(QPalette::Text));
    EXPECT_EQ(seen.captions, (QStringList{"_FOSC_LP" + QString(12, ' ') + "; Low-power crystal",
                                          "_FOSC_XT" + QString(12, ' ') + "; Crystal",
                                          "_FOSC_RC" + QString(12, ' ') + "; Resistor/capacitor"}));
    // LP plain; XT chosen in the file but the clicked value, so checked; RC the chip default.
    EXPECT_EQ(seen.icons, (std::vector<bool>{false, true, true}));

    // The pick chose LP and rewrote the text, which removed the tag.
    EXPECT_TRUE(memo->toPlainText().contains("_FOSC_LP"));
    EXPECT_FALSE(memo->toPlainText().contains("_FOSC_XT"));
    EXPECT_TRUE(tags().empty());
    QTreeWidgetItem *current = form->TreeView1->currentItem();
    ASSERT_TRUE(current);
    EXPECT_EQ(current->text(0), "LP oscillator");
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
}

TEST_F(SmartTagTest, TagSizesFollowTheStyleKindUntilHovered)
{
    const struct {
        TSmartTagKind kind;
        QSize size;
    } kinds[] = {{stShrinked, {14, 5}}, {stNormal, {22, 22}}, {stExpanded, {34, 22}}};
    const int fosc = offsetOf("FOSC");
    for (const auto &k : kinds) {
        manager->Styles[0].Kind = k.kind;
        TSmartTagWnd *tag = manager->Add(0, fosc, fosc, 4);
        ASSERT_TRUE(tag);
        EXPECT_EQ(tag->size(), k.size) << k.kind;
        tag->show();
        QTest::mouseMove(tag, QPoint(2, 2));
        EXPECT_EQ(tag->size(), QSize(34, 22)) << k.kind;
        QTest::mouseMove(viewport(), onCharacter(fosc + 1));
        EXPECT_EQ(tag->size(), k.size) << k.kind;
        manager->Clear();
    }
    TSmartTagManager detached;
    EXPECT_EQ(detached.Add(0, 0, 0, 1), nullptr);
}

TEST_F(SmartTagTest, HintTextIsShownBelowTheTokenAndAnExceptionBecomesTheHint)
{
    // The handler itself, asked about a token index that does not exist.
    QString hint;
    form->GetTokenHint(memo, 100000, hint);
    EXPECT_EQ(hint, "List index out of bounds (100000)");

    hints->OnGetTokenHint = [this](SyntaxMemo *sender, int index, QString &text) {
        form->GetTokenHint(sender, index + 100000, text);
    };
    const int fosc = offsetOf("FOSC");
    restAt(onCharacter(fosc + 1));
    HintWindow *window = hints->hintWindow();
    ASSERT_TRUE(window->isVisible());
    EXPECT_TRUE(window->text().startsWith("List index out of bounds (1000"));
    EXPECT_TRUE(tags().empty());
    const QRect token = caretRect(fosc);
    EXPECT_EQ(window->pos(), viewport()->mapToGlobal(QPoint(token.left(), token.bottom() + 1)));

    // Moves within the token keep the hint and do not ask again; a move off it hides it.
    moveTo(onCharacter(fosc + 2));
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(hints->timer().isActive());
    moveTo(onCharacter(fosc + 6));
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(hints->timer().isActive());
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
