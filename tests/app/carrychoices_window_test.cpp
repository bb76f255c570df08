// File > Carry Choices to Device in the window, offscreen, on two devices of the bundled library.
#include "Unit1.h"
#include "carrychoicescommand.h"
#include "choicecarrier.h"
#include "mainwindowfixture.h"
#include "mcucombobox.h"
#include "orvexerror.h"
#include "syntaxmemo.h"
#include "treenode.h"

#include <QApplication>
#include <QFile>
#include <QInputDialog>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QByteArray libraryFile(const QString &name)
{
    QFile file(QStringLiteral(ORVEX_DATA_DIR "/PIC/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Finds SETTING=OPTION (the option's text before " - ") in `tree`.
TreeNode *optionNode(const Tree &tree, const QString &assignment)
{
    const QString setting = assignment.section(QLatin1Char('='), 0, 0);
    const QString option = assignment.section(QLatin1Char('='), 1);
    TreeNode *found = nullptr;
    tree.forEach([&](TreeNode *n) {
        if (n->level() == 3 && n->parent()->text == setting &&
            n->text.section(QStringLiteral(" - "), 0, 0) == option)
            found = n;
        return found == nullptr;
    });
    return found;
}

QStringList chosen(const Tree &tree)
{
    QStringList out;
    for (const NamedChoice &c : chosenOptions(tree))
        out.append(c.setting + QLatin1Char('=') + c.option);
    return out;
}

const QStringList Choices = {QStringLiteral("FOSC=HS"), QStringLiteral("WDTE=OFF"),
                             QStringLiteral("LVP=OFF"), QStringLiteral("CP=ON")};

class CarryChoicesWindowTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        // The library lacks the last one's files.
        data.writeCatalogue("PIC16F877A\r\nPIC16F887\r\nPIC12F675\r\nPIC16F99\r\n");
        for (const char *device : {"16F877A", "16F887", "12F675"}) {
            for (const char *ext : {".cfgtree", ".words"}) {
                const QString name =
                    QStringLiteral("PIC") + QLatin1String(device) + QLatin1String(ext);
                data.writeFile(QStringLiteral("PIC/") + name, libraryFile(name));
            }
        }
        openWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    void loadWithChoices()
    {
        typeDevice(QStringLiteral("16F877A"));
        ASSERT_EQ(form->TreeView1->topLevelItemCount(), 1);
        for (const QString &a : Choices) {
            TreeNode *option = optionNode(form->session().tree(), a);
            ASSERT_NE(option, nullptr) << a.toStdString();
            form->ChooseOption(option);
        }
        ASSERT_EQ(chosen(form->session().tree()), Choices);
    }
};

// The window ends as a plain document carrying the same choices does, and shows it: the MCU box
// names the new device, the tree is the new device's with the carried marks, the editor holds
// the new device's text.
TEST_F(CarryChoicesWindowTest, LoadsTheOtherDeviceWithTheChoicesAndShowsIt)
{
    loadWithChoices();
    const CarryReport report = CarryChoicesCommand(*form).carryTo(QStringLiteral("pic16f887"));

    ConfigDocument source(QStringLiteral(ORVEX_DATA_DIR));
    ConfigDocument expected(QStringLiteral(ORVEX_DATA_DIR));
    source.openDevice(QStringLiteral("16F877A"));
    for (const QString &a : Choices)
        source.chooseOption(optionNode(source.session().tree(), a));
    const CarryReport plain =
        carryChoices(source.session().tree(), expected, QStringLiteral("16F887"));

    EXPECT_EQ(report.device, QStringLiteral("16F887"));
    EXPECT_EQ(report.carried.size(), Choices.size());
    EXPECT_TRUE(report.lost.isEmpty());
    EXPECT_EQ(report.unset, plain.unset);
    EXPECT_EQ(form->CPU_ComboBox->currentText(), QStringLiteral("16F887"));
    EXPECT_EQ(chosen(form->session().tree()), chosen(expected.session().tree()));
    EXPECT_EQ(form->SyntaxMemo1->lines(), expected.lines());
    EXPECT_TRUE(form->SyntaxMemo1->lines()
                    .join(QLatin1Char('\n'))
                    .contains(QStringLiteral("CONFIG  CP = ON")));
    // The tree view shows the new device, with a mark on each carried option.
    ASSERT_EQ(form->TreeView1->topLevelItemCount(), 1);
    int marked = 0;
    form->session().tree().forEach([&](TreeNode *n) {
        if (n->level() == 3 && n->isChosen()) {
            ++marked;
            EXPECT_NE(form->itemOf(n), nullptr);
        }
        return true;
    });
    EXPECT_EQ(marked, Choices.size());
}

// A refusal changes nothing: the loaded device, its choices and its text stay.
TEST_F(CarryChoicesWindowTest, RefusalsLeaveTheWindowAsItWas)
{
    EXPECT_THROW(CarryChoicesCommand(*form).carryTo(QStringLiteral("16F887")), OrvexError);

    loadWithChoices();
    const QStringList text = form->SyntaxMemo1->lines();
    for (const char *name : {"16F84", "", "PIC"}) {
        EXPECT_THROW(CarryChoicesCommand(*form).carryTo(QLatin1String(name)), OrvexError) << name;
        EXPECT_EQ(form->CPU_ComboBox->currentText(), QStringLiteral("16F877A"));
        EXPECT_EQ(chosen(form->session().tree()), Choices);
        EXPECT_EQ(form->SyntaxMemo1->lines(), text);
    }
    // A listed device without its files: the load says so where the user looks.
    EXPECT_TRUE(CarryChoicesCommand(*form).carryTo(QStringLiteral("16F99")).device.isEmpty());
    EXPECT_EQ(form->statusBar()->currentMessage().toStdString(),
              "No device \"16F99\" in the device library.");
    EXPECT_EQ(form->CPU_ComboBox->currentText(), QStringLiteral("16F877A"));
    EXPECT_EQ(chosen(form->session().tree()), Choices);
    EXPECT_EQ(form->SyntaxMemo1->lines(), text);
}

// The menu item asks for the device and shows the report, lost choices named.
TEST_F(CarryChoicesWindowTest, MenuItemAsksForTheDeviceAndReports)
{
    loadWithChoices();
    QStringList offered;
    QString reported;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *ask = qobject_cast<QInputDialog *>(modal)) {
            offered = ask->comboBoxItems();
            ask->setTextValue(QStringLiteral("12F675"));
            ask->accept();
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            reported = box->text();
            box->accept();
        }
    });
    answer.start(10);
    form->CarryChoices1->trigger();

    EXPECT_EQ(offered, (QStringList{QStringLiteral("16F877A"), QStringLiteral("16F887"),
                                    QStringLiteral("12F675"), QStringLiteral("16F99")}));
    EXPECT_TRUE(
        reported.startsWith(QStringLiteral("Carried 3 of 4 choices from 16F877A to 12F675.")))
        << reported.toStdString();
    EXPECT_TRUE(reported.contains(QStringLiteral("Not carried (12F675 lacks them):\nLVP = OFF - ")))
        << reported.toStdString();
    EXPECT_EQ(form->CPU_ComboBox->currentText(), QStringLiteral("12F675"));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
