// The main window under a window manager that frames, places and maximises it (on_xvfb.sh
// --openbox), at the scale factor and on the screen the test run chooses: the words line never
// sets the window's size, the first window fits the screen, and a name typed in the MCU box is
// found as users spell it or else reported, the loaded device kept.
#include "Unit1.h"
#include "mainwindowfixture.h"
#include "syntaxmemo.h"
#include "treenode.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// Lets the events run until `done` holds, for at most five seconds.
template <typename Done> bool waitFor(Done done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 5000)
            return false;
        QTest::qWait(20);
    }
    return true;
}

std::string text(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .toStdString();
}

// The options of the tree carrying the chosen mark, as "SETTING=OPTION".
QStringList chosen(const Tree &tree)
{
    QStringList out;
    tree.forEach([&](TreeNode *n) {
        if (n->isChosen())
            out.append(n->parent()->text + QLatin1Char('=') + n->text);
        return true;
    });
    return out;
}

class DesktopTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        data.writeCatalogue("PIC16F877A\r\nPIC18F4550\r\nPIC18F97J94\r\n");
        for (const char *mcu : {"16F877A", "18F4550", "18F97J94"})
            addLibraryDevice(QString::fromLatin1(mcu));
        openWindow();
        // Framed by the window manager, exposed, and through the moves that follow the mapping.
        ASSERT_TRUE(waitFor([this] {
            const QWindow *window = form->windowHandle();
            return window && window->isExposed() && window->frameMargins().top() > 0;
        }));
        settle();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // The window manager answers moves and resizes in its own time.
    static void settle() { QTest::qWait(400); }

    QRect available() const { return form->screen()->availableGeometry(); }
    const QLabel *wordsLine() const
    {
        return form->findChild<QLabel *>(QStringLiteral("WordsLabel"));
    }
    // The whole words line: the label's text, or its tooltip where the text is cut short.
    QString words() const
    {
        const QLabel *line = wordsLine();
        return line->toolTip().isEmpty() ? line->text() : line->toolTip();
    }
    void load(const QString &typed, const QString &device)
    {
        typeDevice(typed);
        settle();
        ASSERT_FALSE(form->session().tree().isEmpty()) << typed.toStdString();
        ASSERT_EQ(form->session().tree().first()->text, device);
    }
    // Chooses the first option of every setting whose name starts with `prefix`.
    void chooseFirstOptions(const QString &prefix)
    {
        QList<TreeNode *> options;
        form->session().tree().forEach([&](TreeNode *n) {
            if (n->level() == 3 && n->parent()->text.startsWith(prefix) &&
                n->parent()->child(0) == n)
                options.append(n);
            return true;
        });
        ASSERT_FALSE(options.isEmpty());
        for (TreeNode *option : options)
            form->ChooseOption(option);
        settle();
    }
};

// The device with the longest words line: the window keeps the width the user gave it, the line
// is cut short with the whole of it in the tooltip, and each value has its word's digits.
TEST_F(DesktopTest, WordsLineKeepsTheWindowWidth)
{
    const int width = form->frameGeometry().width();
    load(QStringLiteral("18F97J94"), QStringLiteral("18F97J94"));
    EXPECT_EQ(form->frameGeometry().width(), width);
    chooseFirstOptions(QStringLiteral("WDT"));
    EXPECT_EQ(form->frameGeometry().width(), width);
    EXPECT_LE(form->minimumSizeHint().width(), width);

    const QLabel *line = wordsLine();
    ASSERT_NE(line, nullptr);
    const QString whole = words();
    ASSERT_GT(whole.split(QStringLiteral("  ")).size(), 10);
    for (const QString &word : whole.split(QStringLiteral("  ")))
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^CONFIG\\w+ 0x[0-9A-F]{2}$")).match(word).hasMatch())
            << word.toStdString();
    EXPECT_TRUE(line->text().endsWith(QChar(0x2026))) << "the line is not cut short";
    EXPECT_TRUE(whole.startsWith(line->text().left(line->text().size() - 1)));

    // Narrower still, as a user drags the frame.
    const int client = form->width();
    form->resize(client - 200, form->height());
    settle();
    EXPECT_EQ(form->width(), client - 200);
    EXPECT_EQ(words().toStdString(), whole.toStdString());
    EXPECT_LT(line->text().size(), whole.size());
}

// The client area is compared: a maximised window loses its side borders, and the frame Qt
// reports follows the window manager's change of them in its own time.
TEST_F(DesktopTest, ScaledMaximisedWindowStaysMaximisedWhenADeviceLoads)
{
    form->showMaximized();
    ASSERT_TRUE(waitFor([this] { return form->isMaximized(); }));
    settle();
    const QRect maximised = form->geometry();
    load(QStringLiteral("18F97J94"), QStringLiteral("18F97J94"));
    chooseFirstOptions(QStringLiteral("WDT"));
    EXPECT_TRUE(form->isMaximized());
    EXPECT_EQ(text(form->geometry()), text(maximised));
    EXPECT_TRUE(available().contains(form->geometry()))
        << text(form->geometry()) << " on " << text(available());
}

// A first start on a screen smaller than the design window: the frame lies on the screen, and
// the window keeps the design's width to height, bar a pixel's rounding.
TEST_F(DesktopTest, ScaledFirstWindowFitsTheScreen)
{
    const QRect frame = form->frameGeometry();
    EXPECT_TRUE(available().contains(frame)) << text(frame) << " on " << text(available());
    const QMargins margins = form->windowHandle()->frameMargins();
    const QSize design =
        QSize(1052, 678 + form->menuBar()->height() + form->statusBar()->height()).grownBy(margins);
    EXPECT_NEAR(double(frame.width()) / frame.height(), double(design.width()) / design.height(),
                0.02);
}

// With 16F877A loaded and an option chosen, a name the library lacks changes nothing and says so;
// the names users type for a device load it, however spelled.
TEST_F(DesktopTest, MistypedNameKeepsTheDeviceAndSaysSo)
{
    load(QStringLiteral("16F877A"), QStringLiteral("16F877A"));
    // A program word's value has four digits.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^CONFIG 0x[0-9A-F]{4}$")).match(words()).hasMatch())
        << words().toStdString();
    chooseFirstOptions(QStringLiteral("FOSC"));
    const QStringList choices = chosen(form->session().tree());
    const QString text = form->SyntaxMemo1->toPlainText();
    const QString wordsBefore = words();
    ASSERT_FALSE(choices.isEmpty());

    typeDevice(QStringLiteral("16F9999"));
    settle();
    EXPECT_EQ(form->statusBar()->currentMessage().toStdString(),
              "No device \"16F9999\" in the device library.");
    EXPECT_EQ(form->TreeView1->topLevelItemCount(), 1);
    EXPECT_EQ(chosen(form->session().tree()).join('|').toStdString(),
              choices.join('|').toStdString());
    EXPECT_EQ(form->SyntaxMemo1->toPlainText().toStdString(), text.toStdString());
    EXPECT_EQ(words().toStdString(), wordsBefore.toStdString());
    EXPECT_EQ(form->CPU_ComboBox->currentText().toStdString(), "16F877A");

    // The next choice regenerates: the header still names the loaded device.
    chooseFirstOptions(QStringLiteral("WDT"));
    EXPECT_TRUE(form->statusBar()->currentMessage().isEmpty());
    EXPECT_TRUE(form->SyntaxMemo1->toPlainText().contains(QStringLiteral("16F877A")));
    EXPECT_FALSE(form->SyntaxMemo1->toPlainText().contains(QStringLiteral("16F9999")));

    for (const char *typed : {"18f4550", "PIC18F4550", "pic18f4550", " 18F4550 "}) {
        SCOPED_TRACE(typed);
        load(QString::fromLatin1(typed), QStringLiteral("18F4550"));
        EXPECT_EQ(form->CPU_ComboBox->currentText().toStdString(), "18F4550");
        EXPECT_TRUE(form->statusBar()->currentMessage().isEmpty());
    }
    // A byte-wide word's value has two digits, however small.
    for (const QString &word : words().split(QStringLiteral("  ")))
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^CONFIG\\w+ 0x[0-9A-F]{2}$")).match(word).hasMatch())
            << word.toStdString();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
