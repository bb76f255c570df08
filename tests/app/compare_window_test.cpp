// File > Compare With... on a real device, offscreen: a text or firmware file that differs in one
// setting lists exactly that setting, Take makes the window's choice and text follow, and files
// that are the same, for another device or unreadable are told apart.
#include "Unit1.h"
#include "comparecommand.h"
#include "comparisondialog.h"
#include "dialogwatcher.h"
#include "mainwindowfixture.h"
#include "treenode.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

QStringList rows(const QTreeWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells.append(item->text(c));
        out.append(cells.join(QLatin1Char('|')));
    }
    return out;
}

// What the comparison dialog showed, before and after taking its first row.
struct Seen {
    QStringList settings;
    QStringList words;
    QStringList settingsAfterTake;
    QString summaryAfterTake;
    QString unread; // empty while the dialog hides it
};

class CompareWindowTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openWindowOnLibraryDevice(QStringLiteral("16F877A")));
        EXPECT_FALSE(form->CompareWith1->isEnabled());
        typeDevice(QStringLiteral("16F877A"));
        ASSERT_FALSE(form->session().isEmpty());
        ASSERT_TRUE(form->CompareWith1->isEnabled());
        ASSERT_TRUE(text().contains(QStringLiteral("WDTE = ON")));
    }
    QString text() const { return form->document().lines().join(QLatin1Char('\n')); }
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        data.writeFile(name, bytes);
        return data.path() + QLatin1Char('/') + name;
    }
    // Runs File > Compare With... on `file` and takes the first row of the dialog it opens with
    // Take, or with Enter in the list.
    Seen compareThroughMenu(const QString &file, bool byKey)
    {
        Seen seen;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<ComparisonDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            answer.stop();
            seen.settings = rows(dialog->SettingsList);
            seen.words = rows(dialog->WordsList);
            if (dialog->UnreadLabel->isVisibleTo(dialog))
                seen.unread = dialog->UnreadLabel->text();
            dialog->SettingsList->setCurrentItem(dialog->SettingsList->topLevelItem(0));
            if (byKey)
                QTest::keyClick(dialog->SettingsList, Qt::Key_Return);
            else if (dialog->TakeButton->isEnabled())
                dialog->TakeButton->click();
            seen.settingsAfterTake = rows(dialog->SettingsList);
            seen.summaryAfterTake = dialog->SummaryLabel->text();
            dialog->reject();
        });
        answer.start(10);
        DialogWatcher watcher(file);
        form->CompareWith1->trigger();
        EXPECT_TRUE(watcher.boxes.isEmpty()) << watcher.boxes.join('\n').toStdString();
        EXPECT_TRUE(watcher.nameFilters.value(0).contains(QStringLiteral("*.hex")) &&
                    watcher.nameFilters.value(0).contains(QStringLiteral("*.asm")));
        return seen;
    }
};

// The chip's word as the firmware file holds it, with the watchdog bit (bit 2 of the 16F877A's
// configuration word) cleared; and the window's own text with the watchdog turned off, once with a
// line the device has no setting for, which the dialog names as not compared.
TEST_F(CompareWindowTest, OneSettingChangedIsListedAndTaken)
{
    const QByteArray watchdogOff =
        text().replace(QStringLiteral("WDTE = ON"), QStringLiteral("WDTE = OFF")).toUtf8();
    const struct {
        const char *name;
        QByteArray bytes;
        bool byKey;
        const char *unread;
    } files[] = {
        {"release.hex", ":02400E00FB3F76\n:00000001FF\n", false, nullptr},
        {"release.bas", watchdogOff, true, nullptr},
        {"partial.bas", watchdogOff + "\n  CONFIG NOSUCH = ON\n", false, "NOSUCH"},
    };
    for (const auto &file : files) {
        SCOPED_TRACE(file.name);
        TreeNode *wdtOn = nullptr;
        form->session().tree().forEach([&](TreeNode *n) {
            if (n->level() == 3 && n->parent()->text == QStringLiteral("WDTE") &&
                n->text.startsWith(QStringLiteral("ON ")))
                wdtOn = n;
            return !wdtOn;
        });
        ASSERT_NE(wdtOn, nullptr);
        form->ChooseOption(wdtOn);
        ASSERT_TRUE(text().contains(QStringLiteral("WDTE = ON")));

        const Seen seen =
            compareThroughMenu(writeFile(QLatin1String(file.name), file.bytes), file.byKey);
        EXPECT_EQ(seen.settings, QStringList{QStringLiteral("WDTE|ON|OFF")});
        // The whole word, as the words line shows it and as the firmware file holds it.
        EXPECT_EQ(seen.words.size(), 1);
        EXPECT_TRUE(seen.words.value(0).startsWith(QStringLiteral("CONFIG|0x2007|0x3FFF|")))
            << seen.words.value(0).toStdString();
        if (file.unread)
            EXPECT_TRUE(seen.unread.contains(QLatin1String(file.unread)))
                << seen.unread.toStdString();
        else
            EXPECT_TRUE(seen.unread.isEmpty()) << seen.unread.toStdString();
        EXPECT_TRUE(seen.settingsAfterTake.isEmpty());
        EXPECT_TRUE(seen.summaryAfterTake.contains(QStringLiteral("same configuration")))
            << seen.summaryAfterTake.toStdString();
        // Unread lines may hold a difference; the summary does not claim more than was read.
        EXPECT_EQ(seen.summaryAfterTake.endsWith(QStringLiteral("in what could be read.")),
                  file.unread != nullptr);
        // Taken as a choice in the tree is: the option is chosen and the text follows.
        EXPECT_TRUE(text().contains(QStringLiteral("WDTE = OFF")));
        EXPECT_FALSE(wdtOn->isChosen());
        EXPECT_EQ(form->nodeOf(form->TreeView1->currentItem())->parent()->text,
                  QStringLiteral("WDTE"));
    }
}

// Nothing to list, or nothing that can be compared: said in a box, the window's choices untouched.
TEST_F(CompareWindowTest, SameOtherDeviceAndUnreadableFilesAreSaid)
{
    const QString before = text();
    const struct {
        const char *name;
        QByteArray bytes;
        const char *box;
    } cases[] = {
        {"same.bas", before.toUtf8(),
         "Compare With|same.bas holds the same configuration as the current choices."},
        {"other.asm", "  LIST P=18F4550\n  CONFIG WDT = OFF\n",
         "Orvex|other.asm is a configuration of 18F4550, not of 16F877A."},
        {"damaged.hex", ":02400E00FB3F00\n:00000001FF\n", "Orvex|"},
        {"notes.txt", "nothing configured here\n", "Orvex|"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DialogWatcher watcher;
        form->runReportingErrors(
            [&] { CompareCommand(*form).compare(QLatin1String(c.name), c.bytes); });
        ASSERT_EQ(watcher.boxes.size(), 1);
        EXPECT_TRUE(watcher.boxes[0].startsWith(QLatin1String(c.box)))
            << watcher.boxes[0].toStdString();
        EXPECT_EQ(text(), before);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
