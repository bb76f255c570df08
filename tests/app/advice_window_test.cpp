// Advice in the window, offscreen: the marks and tooltips of the tree's option nodes and the
// findings beside the words line, following every choice; a pack device's illegal combination as
// an error.
#include "Unit1.h"
#include "advicemarkdelegate.h"
#include "devicepacks.h"
#include "findingssummary.h"
#include "mainwindowfixture.h"
#include "packloader.h"
#include "treenode.h"

#include <QApplication>
#include <QListWidget>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

const QString LvpSentence = QStringLiteral("Low-voltage programming is on");
const QString PackConflict = QStringLiteral("Current settings of PWRT and BOD are in conflict");

class AdviceWindowTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        // Neither the user's packs nor the user's cache take part.
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toLocal8Bit());
        qunsetenv("ORVEX_PACKS");
        ASSERT_NO_FATAL_FAILURE(openWindowOnLibraryDevice(QStringLiteral("16F877A")));
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        qunsetenv("HOME");
        qunsetenv("XDG_CACHE_HOME");
    }

    // The option of `setting` whose text starts with the word `option`.
    TreeNode *option(const QString &setting, const QString &option) const
    {
        TreeNode *found = nullptr;
        form->session().tree().forEach([&](TreeNode *n) {
            if (n->level() == 3 && n->parent()->text == setting &&
                n->text.section(QLatin1Char(' '), 0, 0) == option)
                found = n;
            return !found;
        });
        return found;
    }
    int mark(const TreeNode *node) const
    {
        return form->itemOf(node)->data(0, AdviceMarkDelegate::MarkRole).toInt();
    }
    QString tip(const TreeNode *node) const { return form->itemOf(node)->toolTip(0); }
    QToolButton *findings() const
    {
        return form->statusBar()->findChild<QToolButton *>(QStringLiteral("FindingsButton"));
    }
    // Whether the row of `node` shows `colour` right of its text, where the mark goes.
    bool paintsMark(const TreeNode *node, QRgb colour) const
    {
        QTreeWidget *tree = form->TreeView1;
        const QRect row = tree->visualItemRect(form->itemOf(node));
        const QImage image = tree->viewport()->grab(row).toImage();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                    return true;
            }
        }
        return false;
    }
    void waitForScan()
    {
        QSignalSpy changed(form->PackManager1, &DevicePacks::packsChanged);
        ASSERT_TRUE(changed.wait(20000) || !changed.isEmpty()) << "no scan ended";
        ASSERT_FALSE(form->PackManager1->loader().isScanning());
    }

    QTemporaryDir home;
};

// 16F877A leaves low-voltage programming on: its ON option carries the warning, OFF nothing, and
// the findings beside the words line follow the choice both ways.
TEST_F(AdviceWindowTest, LowVoltageProgrammingMarkedAndListedWhileChosen)
{
    ASSERT_NE(findings(), nullptr);
    EXPECT_FALSE(findings()->isVisible());
    typeDevice(QStringLiteral("16F877A"));
    TreeNode *on = option(QStringLiteral("LVP"), QStringLiteral("ON"));
    TreeNode *off = option(QStringLiteral("LVP"), QStringLiteral("OFF"));
    ASSERT_TRUE(on && off);
    ASSERT_TRUE(on->isChosen() || !off->isChosen());

    const int warning = 1 + static_cast<int>(Severity::Warning);
    const struct {
        TreeNode *choose;
        bool listed;
    } steps[] = {{nullptr, true}, {off, false}, {on, true}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.choose ? step.choose->text.toStdString() : "as loaded");
        if (step.choose)
            form->ChooseOption(step.choose);
        // The marks say what choosing the option brings, whichever is chosen.
        EXPECT_EQ(mark(on), warning);
        EXPECT_TRUE(tip(on).contains(LvpSentence)) << tip(on).toStdString();
        EXPECT_EQ(mark(off), 0);
        EXPECT_TRUE(tip(off).isEmpty());
        EXPECT_EQ(findings()->toolTip().contains(QStringLiteral("LVP = ON: ") + LvpSentence),
                  step.listed)
            << findings()->toolTip().toStdString();
    }
    // The watchdog is on as well; both are warnings.
    EXPECT_TRUE(findings()->isVisible());
    EXPECT_EQ(findings()->text(), QStringLiteral("2 warnings"));

    // The mark is painted, and only where there is one.
    form->TreeView1->scrollToItem(form->itemOf(off));
    const QRgb amber = AdviceMarkDelegate::paintMark(Severity::Warning, 1.0).toImage().pixel(4, 11);
    EXPECT_TRUE(paintsMark(on, amber));
    EXPECT_FALSE(paintsMark(off, amber));

    // Picking a finding in the list goes to its option in the tree.
    auto *summary = form->statusBar()->findChild<FindingsSummary *>();
    ASSERT_NE(summary, nullptr);
    findings()->click();
    ASSERT_NE(summary->list(), nullptr);
    ASSERT_EQ(summary->list()->count(), 2);
    QListWidgetItem *lvp = nullptr;
    for (int i = 0; i < summary->list()->count(); ++i) {
        if (summary->list()->item(i)->text().startsWith(QStringLiteral("LVP = ON")))
            lvp = summary->list()->item(i);
    }
    ASSERT_NE(lvp, nullptr);
    emit summary->list()->itemClicked(lvp);
    EXPECT_EQ(form->nodeOf(form->TreeView1->currentItem()), on);
    EXPECT_FALSE(summary->list()->isVisible());

    form->New1->trigger();
    EXPECT_FALSE(findings()->isVisible());
}

// The findings are reached from the keyboard alone: the button closes the window's focus chain, so
// Shift+Tab from the device box comes to it (Tab stays in the editor, which takes it as text),
// Space opens the list, and Return on a finding selects its option.
TEST_F(AdviceWindowTest, FindingsReachedByKeyboard)
{
    typeDevice(QStringLiteral("16F877A"));
    TreeNode *on = option(QStringLiteral("LVP"), QStringLiteral("ON"));
    ASSERT_NE(on, nullptr);
    ASSERT_TRUE(findings()->isVisible());
    form->activateWindow();
    form->TreeView1->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 100 && !findings()->hasFocus(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(findings()->hasFocus()) << "Shift+Tab never reaches the findings";

    QTest::keyClick(findings(), Qt::Key_Space);
    auto *summary = form->statusBar()->findChild<FindingsSummary *>();
    ASSERT_TRUE(summary && summary->list() && summary->list()->isVisible());
    QListWidget *list = summary->list();
    ASSERT_TRUE(list->hasFocus());
    while (list->currentItem() && !list->currentItem()->text().startsWith(QStringLiteral("LVP")) &&
           list->currentRow() + 1 < list->count())
        QTest::keyClick(list, Qt::Key_Down);
    ASSERT_TRUE(list->currentItem() &&
                list->currentItem()->text().startsWith(QStringLiteral("LVP")));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(form->nodeOf(form->TreeView1->currentItem()), on);
}

// A pack device's illegal combination: the chip's defaults hold it, so it is an error from the
// start, named with both settings; either option that completes it is marked as one.
TEST_F(AdviceWindowTest, IllegalCombinationOfAPackIsAnError)
{
    waitForScan();
    form->PackManager1->addUserPath(TestSupport::fixturePath(QStringLiteral("packs/installed")));
    waitForScan();
    typeDevice(QStringLiteral("16F9901"));
    ASSERT_FALSE(form->session().isEmpty());

    const int error = 1 + static_cast<int>(Severity::Error);
    TreeNode *pwrtOff = option(QStringLiteral("PWRTE"), QStringLiteral("OFF"));
    TreeNode *pwrtOn = option(QStringLiteral("PWRTE"), QStringLiteral("ON"));
    ASSERT_TRUE(pwrtOff && pwrtOn);
    EXPECT_EQ(mark(pwrtOff), error);
    EXPECT_TRUE(tip(pwrtOff).contains(PackConflict));
    EXPECT_EQ(mark(pwrtOn), 0);
    EXPECT_TRUE(findings()->text().startsWith(QStringLiteral("1 error")))
        << findings()->text().toStdString();
    // It stands out from the status bar, and stops doing so once the combination is gone.
    const auto ink = [](const QWidget *w) { return w->palette().color(QPalette::ButtonText); };
    EXPECT_TRUE(findings()->font().bold());
    EXPECT_NE(ink(findings()), ink(form->statusBar()));
    EXPECT_TRUE(
        findings()->toolTip().contains(QStringLiteral("PWRTE = OFF, BOREN = EN: ") + PackConflict))
        << findings()->toolTip().toStdString();

    form->ChooseOption(pwrtOn);
    EXPECT_FALSE(findings()->text().contains(QStringLiteral("error")));
    EXPECT_FALSE(findings()->font().bold());
    EXPECT_EQ(ink(findings()), ink(form->statusBar()));
    EXPECT_FALSE(findings()->toolTip().contains(PackConflict));
    // Going back would complete the combination again.
    EXPECT_EQ(mark(pwrtOff), error);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
