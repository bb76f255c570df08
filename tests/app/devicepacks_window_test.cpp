// Help > Device Packs in the window, offscreen: the packs read after the first paint, a pack path
// added and removed in the dialog, the MCU box following each change and the settings keeping it.
#include "Unit1.h"
#include "devicepacks.h"
#include "devicepacksdialog.h"
#include "devicepacksettings.h"
#include "mainwindowfixture.h"
#include "mcucombobox.h"
#include "treenode.h"

#include <QApplication>
#include <QListWidget>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

QStringList boxEntries(const QComboBox *box)
{
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries.append(box->itemText(i));
    return entries;
}

class DevicePacksWindowTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        // The pack fixture lives outside the user's places; neither the user's packs nor the
        // user's cache take part.
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toLocal8Bit());
        qunsetenv("ORVEX_PACKS");
        data.writeCatalogue("PIC10F200\r\n;---- PIC18F\r\nPIC18F2550\r\n");
        data.addFixtureTree(QStringLiteral("18F2550"),
                            QStringLiteral("../generate/trees/p18f2550"));
        data.addFixtureTree(QStringLiteral("10F200"), QStringLiteral("../generate/trees/p10f200"));
        openWindow();
        // The scan the first paint starts.
        waitForScan();
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        qunsetenv("HOME");
        qunsetenv("XDG_CACHE_HOME");
    }
    void waitForScan()
    {
        DevicePacks *packs = form->PackManager1;
        QSignalSpy changed(packs, &DevicePacks::packsChanged);
        ASSERT_TRUE(changed.wait(20000) || !changed.isEmpty()) << "no scan ended";
        ASSERT_FALSE(packs->loader().isScanning());
    }

    QTemporaryDir home;
};

TEST_F(DevicePacksWindowTest, AddedPackDevicesJoinTheMcuBoxAndLeaveWithTheirPath)
{
    const QStringList library{"10F200", ";---- PIC18F", "18F2550"};
    EXPECT_EQ(boxEntries(form->CPU_ComboBox), library);
    // Nothing was read, so nothing was said.
    EXPECT_TRUE(form->statusBar()->currentMessage().isEmpty());

    const QString packs = TestSupport::fixturePath(QStringLiteral("devicepacks"));
    DevicePacksDialog dialog(*form->PackManager1, form.get());
    dialog.addPath(packs);
    waitForScan();
    EXPECT_EQ(boxEntries(form->CPU_ComboBox),
              QStringList({"10F200", ";---- PIC18F", "18F99Q99", "18F2550"}));
    EXPECT_EQ(DevicePackSettings::userPaths(), QStringList{QDir::cleanPath(packs)});

    // The dialog lists the pack with its version and devices, and the path as the user's.
    ASSERT_EQ(dialog.PacksTree->topLevelItemCount(), 1);
    const QTreeWidgetItem *pack = dialog.PacksTree->topLevelItem(0);
    EXPECT_EQ(pack->text(1), QStringLiteral("1.2.0"));
    EXPECT_EQ(pack->text(2), QStringLiteral("2"));
    const QList<QListWidgetItem *> rows =
        dialog.PathsList->findItems(QDir::cleanPath(packs), Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1);

    // A pack device loads like any other; the library keeps its own.
    typeDevice(QStringLiteral("18F99Q99"));
    ASSERT_FALSE(form->session().isEmpty());
    bool packSetting = false;
    form->session().tree().forEach([&](TreeNode *n) {
        packSetting = n->level() == 2 && n->text == QStringLiteral("FEXTOSC");
        return !packSetting;
    });
    EXPECT_TRUE(packSetting);
    EXPECT_FALSE(form->session().words().isEmpty());

    dialog.PathsList->setCurrentItem(rows.first());
    ASSERT_TRUE(dialog.RemoveButton->isEnabled());
    dialog.RemoveButton->click();
    waitForScan();
    EXPECT_EQ(boxEntries(form->CPU_ComboBox), library);
    EXPECT_TRUE(DevicePackSettings::userPaths().isEmpty());
    EXPECT_EQ(dialog.PacksTree->topLevelItemCount(), 0);
}

// The packs may arrive while the user types: the typed text, its completion and the open list
// stay as they are.
TEST_F(DevicePacksWindowTest, DevicesArrivingWhileTheUserTypesLeaveTheTypingAlone)
{
    QLineEdit *edit = form->CPU_ComboBox->lineEdit();
    form->CPU_ComboBox->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    for (const char c : QByteArray("18F2")) {
        QWidget *popup = QApplication::activePopupWidget();
        QTest::keyClick((popup ? popup : form.get())->windowHandle(), c);
        QApplication::processEvents();
    }
    ASSERT_EQ(edit->text(), QStringLiteral("18F2550"));
    ASSERT_EQ(edit->selectedText(), QStringLiteral("550"));
    ASSERT_TRUE(form->CPU_ComboBox->view()->isVisible());

    form->PackManager1->addUserPath(TestSupport::fixturePath(QStringLiteral("devicepacks")));
    waitForScan();
    EXPECT_EQ(form->CPU_ComboBox->count(), 4);
    EXPECT_EQ(edit->text(), QStringLiteral("18F2550"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("550"));
    EXPECT_TRUE(form->CPU_ComboBox->view()->isVisible());
    EXPECT_TRUE(form->session().isEmpty());
}

TEST_F(DevicePacksWindowTest, PathsTheUserAddedAreSearchedAgainAtTheNextStart)
{
    const QString packs = TestSupport::fixturePath(QStringLiteral("devicepacks"));
    ASSERT_TRUE(DevicePackSettings::setUserPaths({packs}));
    form.reset();
    QDir::setCurrent(previous);
    openWindow();
    waitForScan();
    EXPECT_EQ(form->PackManager1->userPaths(), QStringList{packs});
    EXPECT_EQ(boxEntries(form->CPU_ComboBox),
              QStringList({"10F200", ";---- PIC18F", "18F99Q99", "18F2550"}));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
