// The editor's indent keys pressed on a real keyboard of a private X server (on_xvfb.sh): X11 sends
// Shift+Tab as Backtab with Shift held, which QTest's synthetic events never do.
#include "editortestsupport.h"
#include "syntaxmemo.h"

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QStringList g_messages;

void keepMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages << message;
}

void key(const char *keys)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(keys)});
    ASSERT_TRUE(xdotool.waitForFinished(10000)) << keys;
    ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
}

TEST(EditorKeysX11, ShiftTabUnindentsTheSelectedLinesWithoutAmbiguity)
{
    SyntaxMemo memo;
    memo.resize(600, 300);
    memo.show();
    memo.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&memo));
    memo.setFocus();
    memo.setPlainText(QStringLiteral("one\ntwo\nthree"));
    QTextCursor c = memo.textCursor();
    c.setPosition(1);
    c.setPosition(5, QTextCursor::KeepAnchor); // from "one" into "two"
    memo.setTextCursor(c);

    g_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    const QString indented = QStringLiteral("  one\n  two\nthree");
    ASSERT_NO_FATAL_FAILURE(key("ctrl+Tab"));
    const bool wasIndented = EditorTest::waitFor([&] { return memo.toPlainText() == indented; });
    ASSERT_NO_FATAL_FAILURE(key("shift+Tab"));
    const bool wasUnindented =
        EditorTest::waitFor([&] { return memo.toPlainText() == "one\ntwo\nthree"; });
    QTest::qWait(100); // a warning about the key comes after the press has been handled
    qInstallMessageHandler(previous);

    EXPECT_TRUE(wasIndented) << memo.toPlainText().toStdString();
    EXPECT_TRUE(wasUnindented) << memo.toPlainText().toStdString();
    EXPECT_TRUE(memo.hasFocus()); // Shift+Tab did not move the focus either
    EXPECT_TRUE(g_messages.filter(QStringLiteral("Ambiguous shortcut")).isEmpty())
        << g_messages.join('\n').toStdString();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
