// File > Import Configuration driven through the window's menu actions, offscreen.
#include "Unit1.h"
#include "dialogwatcher.h"
#include "elidedlabel.h"
#include "mainwindowfixture.h"
#include "mcucombobox.h"
#include "syntaxmemo.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The catalogue lists two devices, each backed by a fixture tree. SetUp opens the window with no
// device loaded and counts each regeneration the session runs.
class ConfigImportWindowTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        // Catalogue lines end in CRLF.
        data.writeCatalogue("PIC10F200\r\nPIC18F2550\r\n");
        data.addFixtureTree(QStringLiteral("18F2550"),
                            QStringLiteral("../generate/trees/p18f2550"));
        data.addFixtureTree(QStringLiteral("10F200"), QStringLiteral("../generate/trees/p10f200"));
        openWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // The session's generate callback is replaced by one that counts calls and then runs the
        // original. The original is captured by value, so it still runs after the replacement.
        auto inner = form->session().generate;
        form->session().generate = [this, inner] {
            ++generations;
            inner();
        };
    }
    // The device is loaded by typing its name. The assertion checks that it is the only top-level
    // node.
    void load(const QString &name)
    {
        typeDevice(name);
        ASSERT_EQ(form->TreeView1->topLevelItemCount(), 1);
    }

    // Unlike the first-word form in the export tests, this uses the option's full text, e.g.
    // "WDTE=WDT off".
    QStringList chosen() const
    {
        QStringList out;
        form->session().tree().forEach([&](TreeNode *n) {
            if (n->isChosen())
                out.append(n->parent()->text + QLatin1Char('=') + n->text);
            return true;
        });
        return out;
    }

    // Tests set this to zero just before the action whose regenerations they count.
    int generations = 0;
};

// A PIC18 old-style block from the clipboard loads its device in place of the shown one and comes
// out as new-style text; the report lists what was not taken.
TEST_F(ConfigImportWindowTest, ClipboardTextLoadsItsDeviceAndComesOutInTheNewStyle)
{
    load(QStringLiteral("10F200"));
    QGuiApplication::clipboard()->setText(
        QStringLiteral("\tlist p=18f2550\n"
                       "\t__CONFIG _CONFIG1H, _FOSC_HS_1H & _FCMEN_ON_1H\n"
                       "\t__CONFIG _CONFIG2H, _WDT_SOMETIMES_2H\n"));
    DialogWatcher watcher;
    form->ImportClipboard1->trigger();

    EXPECT_EQ(watcher.boxes,
              QStringList{QStringLiteral(
                  "Import Configuration|Took 2 settings for 18F2550.\n\nNot taken:\n"
                  "Line 3: _WDT_SOMETIMES_2H - the device has no symbol \"_WDT_SOMETIMES_2H\"")});
    EXPECT_EQ(form->CPU_ComboBox->currentText(), "18F2550");
    EXPECT_EQ(form->TreeView1->topLevelItem(0)->text(0), "18F2550");
    // Only the taken settings are chosen, in tree order; nothing is kept from 10F200.
    EXPECT_EQ(chosen(), (QStringList{"FOSC=HS", "FCMEN=ON"}));
    EXPECT_TRUE(form->NewStyleRadio->isChecked());
    const QString text = form->SyntaxMemo1->toPlainText();
    EXPECT_TRUE(text.contains(QLatin1String("  CONFIG  FOSC = HS "))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("__CONFIG")));
}

// A file without a device name goes into the loaded device: one regeneration, earlier choices gone.
TEST_F(ConfigImportWindowTest, FileImportIntoTheLoadedDeviceRegeneratesOnce)
{
    load(QStringLiteral("18F2550"));
    // Chooses an option by its position in the tree, so that import can be seen to clear it.
    form->ChooseOption(form->session().tree().first()->child(0)->child(0)->child(1)); // PLLDIV
    ASSERT_EQ(chosen().size(), 1);
    data.writeFile(QStringLiteral("config.bas"),
                   "#CONFIG\r\n  CONFIG WDT = ON, FCMEN = OFF\r\n#ENDCONFIG\r\n");
    // Resets the counter so that only the import's regeneration is counted.
    generations = 0;
    DialogWatcher watcher(data.path() + QStringLiteral("/config.bas"));
    form->ImportConfiguration1->trigger();

    EXPECT_EQ(watcher.boxes, QStringList{"Import Configuration|Took 2 settings for 18F2550."});
    EXPECT_TRUE(watcher.nameFilters.join(' ').contains(
        QLatin1String("*.asm *.inc *.bas *.pbp *.c *.h *.txt")));
    // The earlier choice is gone, and the two settings come out in tree order, FCMEN before WDT.
    EXPECT_EQ(chosen(), (QStringList{"FCMEN=OFF", "WDT=ON"}));
    EXPECT_EQ(generations, 1);
    EXPECT_TRUE(form->SyntaxMemo1->toPlainText().contains(QLatin1String("  CONFIG  WDT = ON ")));
}

// With no device loaded, text that names none is refused and the tree stays empty.
TEST_F(ConfigImportWindowTest, TextWithoutADeviceNeedsALoadedOne)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("  CONFIG WDT = ON\n"));
    DialogWatcher watcher;
    form->ImportClipboard1->trigger();
    ASSERT_EQ(watcher.boxes.size(), 1);
    EXPECT_TRUE(watcher.boxes[0].startsWith(QLatin1String("Orvex|The text names no device.")))
        << watcher.boxes[0].toStdString();
    EXPECT_EQ(form->TreeView1->topLevelItemCount(), 0);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// The status line shows each configuration word as the generated text makes it (a setting left
// open takes the compiler's default where it has one), and the register node names its value and
// address.
TEST_F(ConfigImportWindowTest, WordsLineFollowsTheChoices)
{
    // WDTE's mask is 0x4. With it open the word reads 0xFFB, which is 0xFFF with bit 0x4 cleared,
    // as the OFF value 0x0 gives. Choosing ON sets the bit back, giving 0xFFF.
    data.writeFile(QStringLiteral("PIC/PIC10F200.words"), "WORD CONFIG 0xFFF 0x1D 0xFFF\n"
                                                          "SETTING WDTE 0x4\n"
                                                          "OPTION OFF 0x0 _WDTE_OFF _WDT_OFF\n"
                                                          "OPTION ON 0x4 _WDTE_ON _WDT_ON\n");
    load(QStringLiteral("10F200"));
    const auto *words = form->findChild<ElidedLabel *>(QStringLiteral("WordsLabel"));
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words->fullText(), QStringLiteral("CONFIG 0xFFB"));

    QGuiApplication::clipboard()->setText(QStringLiteral("\tCONFIG WDTE = ON\n"));
    DialogWatcher watcher;
    form->ImportClipboard1->trigger();
    EXPECT_EQ(words->fullText(), QStringLiteral("CONFIG 0xFFF"));
    EXPECT_EQ(form->TreeView1->topLevelItem(0)->child(0)->toolTip(0),
              QStringLiteral("0xFFF at 0xFFF"));

    // After New no device is loaded, and the words line is emptied.
    form->New1->trigger();
    EXPECT_TRUE(words->fullText().isEmpty());
}

// A firmware file goes into the loaded device; a damaged one, or one without a device, changes
// nothing.
TEST_F(ConfigImportWindowTest, HexFileIntoTheLoadedDevice)
{
    data.writeFile(QStringLiteral("PIC/PIC10F200.words"), "WORD CONFIG 0xFFF 0x1D 0xFFF\n"
                                                          "SETTING WDTE 0x4\n"
                                                          "OPTION OFF 0x0 _WDTE_OFF\n"
                                                          "OPTION ON 0x4 _WDTE_ON\n");
    // The two files differ only in one data byte (FB against FF) while keeping the same checksum
    // byte, so bad.hex fails its checksum.
    data.writeFile(QStringLiteral("off.hex"), ":021FFE00FB0FD7\n:00000001FF\n");
    data.writeFile(QStringLiteral("bad.hex"), ":021FFE00FF0FD7\n:00000001FF\n");
    {
        // A firmware file names no device, so without a loaded one it is refused and nothing is
        // loaded.
        DialogWatcher watcher(data.path() + QStringLiteral("/off.hex"));
        form->ImportConfiguration1->trigger();
        ASSERT_EQ(watcher.boxes.size(), 1);
        EXPECT_TRUE(watcher.boxes[0].startsWith(QLatin1String("Orvex|The text names no device.")))
            << watcher.boxes[0].toStdString();
        EXPECT_EQ(form->TreeView1->topLevelItemCount(), 0);
    }
    load(QStringLiteral("10F200"));
    {
        DialogWatcher watcher(data.path() + QStringLiteral("/off.hex"));
        form->ImportConfiguration1->trigger();
        EXPECT_EQ(watcher.boxes, QStringList{"Import Configuration|Took 1 setting for 10F200."});
        // The file's word clears bit 0x4, which chooses WDTE's OFF option.
        EXPECT_EQ(chosen(), QStringList{"WDTE=WDT off"});
    }
    {
        // The checksum error is reported, and the earlier choice stays as it was.
        DialogWatcher watcher(data.path() + QStringLiteral("/bad.hex"));
        form->ImportConfiguration1->trigger();
        ASSERT_EQ(watcher.boxes.size(), 1);
        EXPECT_TRUE(watcher.boxes[0].contains(QLatin1String("checksum")))
            << watcher.boxes[0].toStdString();
        EXPECT_EQ(chosen(), QStringList{"WDTE=WDT off"});
    }
}
