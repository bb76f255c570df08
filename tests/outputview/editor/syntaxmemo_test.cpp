// The output editor: its line operations and its editing commands, reached through their keys.
#include "finddialog.h"
#include "gotolinedialog.h"
#include "syntaxmemo.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs `fill` on the next modal dialog of type D and accepts it.
template <typename D> void answerNextDialog(std::function<void(D *)> fill)
{
    // The timer lives on the heap and polls every 10 ms because the dialog only exists once the
    // key click opens it. While the dialog runs modally the test's own code cannot reach it, so
    // the timer's slot does the work from inside the dialog's event loop.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, fill] {
        // Ticks before the dialog appears, or while some other modal widget is active, fail the
        // cast and do nothing, so polling goes on.
        if (auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget())) {
            // The timer is stopped before fill runs, so a later tick cannot answer the same dialog
            // twice. deleteLater defers the deletion because this code runs inside the timer's own
            // signal.
            timer->stop();
            timer->deleteLater();
            fill(dialog);
            dialog->accept();
        }
    });
    timer->start(10);
}

// Each test gets a fresh editor, shown and focused, because the key clicks go to the focused
// widget and the dialogs expect an active window.
class SyntaxMemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        memo.resize(600, 300);
        memo.show();
        // An ASSERT in SetUp ends the test here if the window never becomes active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&memo));
        memo.setFocus();
    }
    void select(int from, int to)
    {
        QTextCursor c = memo.textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        memo.setTextCursor(c);
    }
    SyntaxMemo memo;
};

// The editor names an installed family up front; the face drawn must be the one the font database
// gives for "Courier New" itself.
TEST_F(SyntaxMemoTest, FontIsTheFaceCourierNewResolvesTo)
{
    // The reference font asks for the same pixel size, style hint and pitch, so that both fonts go
    // through the same matching.
    QFont courier(QStringLiteral("Courier New"));
    courier.setPixelSize(13);
    courier.setStyleHint(QFont::TypeWriter);
    courier.setFixedPitch(true);
    // The family the editor names must be one the font database lists, not a request that is left
    // to substitution.
    EXPECT_TRUE(QFontDatabase::families().contains(memo.font().family(), Qt::CaseInsensitive));
    // QFontInfo reports the face that was actually matched, so comparing it on both sides checks
    // the resolved face rather than the requested name.
    const QFontInfo expected(courier);
    const QFontInfo shown(memo.font());
    EXPECT_EQ(shown.family().toStdString(), expected.family().toStdString());
    EXPECT_EQ(shown.styleName().toStdString(), expected.styleName().toStdString());
    EXPECT_EQ(shown.pixelSize(), expected.pixelSize());
    // An equal advance for four wide glyphs confirms that both fonts draw with the same metrics.
    EXPECT_EQ(QFontMetricsF(memo.font()).horizontalAdvance(QStringLiteral("MMMM")),
              QFontMetricsF(courier).horizontalAdvance(QStringLiteral("MMMM")));
}

TEST_F(SyntaxMemoTest, LineOperationsKeepEveryLineIncludingEmptyOnes)
{
    // An empty line first, in the middle and last must all survive; the trailing "" is the one
    // most easily lost when lines are joined.
    memo.clearLines();
    memo.appendLine(QString());
    memo.appendLine("a");
    memo.appendLine(QString());
    EXPECT_EQ(memo.lines(), (QStringList{"", "a", ""}));

    {
        // Changes inside the scope are batched, and the text is checked only after the scope is
        // destroyed.
        SyntaxMemo::UpdateScope batch(&memo);
        memo.clearLines();
        memo.appendLine("x");
        memo.appendLine("y");
    }
    EXPECT_EQ(memo.toPlainText(), "x\ny");

    // A batch that writes nothing leaves the text alone (generation on an empty tree).
    {
        // An empty batch over text that is already set must leave that text as it was.
        SyntaxMemo::UpdateScope batch(&memo);
    }
    EXPECT_EQ(memo.toPlainText(), "x\ny");

    // The caret is moved to the end first, which shows that clearAll puts it back to 0 rather than
    // leaving it past the end.
    memo.moveCursor(QTextCursor::End);
    memo.clearAll();
    EXPECT_TRUE(memo.lines().isEmpty());
    EXPECT_EQ(memo.textCursor().position(), 0);
}

TEST_F(SyntaxMemoTest, LexerSlotReportsChangesOnly)
{
    // Setting the current name "Tessel" and repeating "MPASM" must emit nothing, so exactly one
    // signal arrives, and it carries the new name.
    QSignalSpy spy(&memo, &SyntaxMemo::lexerChanged);
    EXPECT_EQ(memo.lexerName(), "Tessel");
    memo.setLexerByName("Tessel");
    memo.setLexerByName("MPASM");
    memo.setLexerByName("MPASM");
    EXPECT_EQ(memo.lexerName(), "MPASM");
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), "MPASM");
}

TEST_F(SyntaxMemoTest, IndentAndUnindentActOnTheSelectedLines)
{
    memo.setPlainText("one\ntwo\nthree");
    select(1, 5); // from "one" into "two"
    QTest::keyClick(&memo, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(memo.toPlainText(), "  one\n  two\nthree");
    // Shift+Tab arrives as Key_Backtab. The editor must handle it itself rather than pass it on as
    // a focus change.
    QTest::keyClick(&memo, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(memo.toPlainText(), "one\ntwo\nthree");
    EXPECT_TRUE(memo.hasFocus()); // Shift+Tab unindents instead of moving the focus
}

TEST_F(SyntaxMemoTest, CtrlDeleteRemovesTheSelectionOnly)
{
    memo.setPlainText("CONFIG FOSC = XT");
    // Positions 7 to 11 cover "FOSC", so only those four characters go and the spaces on both
    // sides stay.
    select(7, 11);
    QTest::keyClick(&memo, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(memo.toPlainText(), "CONFIG  = XT");
}

TEST_F(SyntaxMemoTest, FindDialogThenSearchAgainWrapsAround)
{
    // "fosc" matches at offset 0 ("FOSC") and at offset 20, since each of the first two lines
    // takes 10 characters with its line feed.
    memo.setPlainText("FOSC = XT\nWDTE = ON\nfosc");
    answerNextDialog<FindDialog>(
        [](FindDialog *d) { d->findChild<QLineEdit *>("SearchText")->setText("fosc"); });
    // Ctrl+F opens FindDialog, the helper types "fosc" and accepts, and the first match is
    // selected by the time the key click returns.
    QTest::keyClick(&memo, Qt::Key_F, Qt::ControlModifier);
    // The offscreen platform does not hand activation back when a dialog closes.
    memo.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&memo));
    memo.setFocus();
    EXPECT_EQ(memo.textCursor().selectionStart(), 0); // case-insensitive by default
    // F3 searches on from the current selection. The second F3 wraps past the end back to offset
    // 0.
    QTest::keyClick(&memo, Qt::Key_F3);
    EXPECT_EQ(memo.textCursor().selectionStart(), 20);
    QTest::keyClick(&memo, Qt::Key_F3);
    EXPECT_EQ(memo.textCursor().selectionStart(), 0);
}

TEST_F(SyntaxMemoTest, FindCurrentWordMovesBetweenWholeWordOccurrences)
{
    // "_CP_ON\n" spans offsets 0 to 6 and "_CP_ONX\n" 7 to 14, so the third line starts at 15.
    // From the caret at 0, Ctrl+Shift+Down skips "_CP_ONX" because it is not the whole word, and
    // Ctrl+Shift+Up goes back to 0.
    memo.setPlainText("_CP_ON\n_CP_ONX\n_CP_ON");
    QTest::keyClick(&memo, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(memo.textCursor().selectedText(), "_CP_ON");
    EXPECT_EQ(memo.textCursor().selectionStart(), 15);
    QTest::keyClick(&memo, Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(memo.textCursor().selectionStart(), 0);
}

TEST_F(SyntaxMemoTest, ReplaceAllIsOneUndoStep)
{
    memo.setPlainText("ON ON\nON");
    SearchRequest r;
    r.text = "ON";
    // Each search must go on after the inserted replacement; otherwise the "ON" inside "ONON"
    // would be found again. Three occurrences give a count of 3.
    r.replacement = "ONON"; // contains the search text: must not loop
    EXPECT_EQ(memo.replaceAll(r), 3);
    EXPECT_EQ(memo.toPlainText(), "ONON ONON\nONON");
    // A single undo restores all three replacements.
    memo.undo();
    EXPECT_EQ(memo.toPlainText(), "ON ON\nON");

    // With the "ON" at 0 to 2 selected, replaceNext replaces it and selects the next match. In
    // "OFF ON" that match starts at 4.
    select(0, 2);
    r.replacement = "OFF";
    EXPECT_TRUE(memo.replaceNext(r));
    EXPECT_EQ(memo.toPlainText(), "OFF ON\nON");
    EXPECT_EQ(memo.textCursor().selectionStart(), 4);
}

TEST_F(SyntaxMemoTest, GoToLineThroughItsDialog)
{
    memo.setPlainText("a\nb\nc\nd");
    // The spin box's maximum equals the line count, 4. Lines count from 1, so choosing 3 lands on
    // block 2.
    answerNextDialog<GoToLineDialog>([](GoToLineDialog *d) {
        auto *line = d->findChild<QSpinBox *>("LineNumber");
        EXPECT_EQ(line->maximum(), 4);
        line->setValue(3);
    });
    QTest::keyClick(&memo, Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(memo.textCursor().blockNumber(), 2);
    EXPECT_FALSE(memo.goToLine(5));
    EXPECT_FALSE(memo.goToLine(0));
}

TEST_F(SyntaxMemoTest, IncrementalSearchFollowsTheTyping)
{
    memo.setPlainText("CONFIG FOSC\nCONFIG WDTE");
    // Ctrl+E opens a search field as a child of the editor and gives it focus.
    QTest::keyClick(&memo, Qt::Key_E, Qt::ControlModifier);
    auto *field = memo.findChild<QLineEdit *>("IncrementalSearchText");
    ASSERT_TRUE(field && field->hasFocus());
    // Each typed character searches again. "WD" first occurs at 19: "CONFIG FOSC\n" takes 12
    // characters and "CONFIG " 7 more.
    QTest::keyClicks(field, "WD");
    EXPECT_EQ(memo.textCursor().selectedText(), "WD");
    EXPECT_EQ(memo.textCursor().selectionStart(), 19);
    // Escape hands focus back to the editor.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(memo.hasFocus());
}

TEST_F(SyntaxMemoTest, CommandsFollowTheEditorState)
{
    // With no selection Copy is off, and FindAgain is off because nothing has been searched yet.
    memo.setPlainText("abc");
    EXPECT_FALSE(memo.action(SyntaxMemo::Copy)->isEnabled());
    EXPECT_FALSE(memo.action(SyntaxMemo::FindAgain)->isEnabled());
    select(0, 1);
    EXPECT_TRUE(memo.action(SyntaxMemo::Copy)->isEnabled());
    EXPECT_TRUE(memo.action(SyntaxMemo::Cut)->isEnabled());
    // Read-only turns off the commands that change text, Cut and Indent, while Copy stays on
    // because a selection exists.
    memo.setReadOnly(true);
    EXPECT_FALSE(memo.action(SyntaxMemo::Cut)->isEnabled());
    EXPECT_FALSE(memo.action(SyntaxMemo::Indent)->isEnabled());
    EXPECT_TRUE(memo.action(SyntaxMemo::Copy)->isEnabled());
}

} // namespace

// QApplication is built first because the fixtures create widgets, and it also removes the Qt
// options it recognises from argc and argv before gtest reads them.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
