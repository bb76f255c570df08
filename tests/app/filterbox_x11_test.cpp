// The settings filter box and Copy All driven by real key strokes on a private X server
// (on_xvfb.sh): xdotool types into whatever window has the X input focus, as a keyboard would.
#include "Unit1.h"
#include "mainwindowfixture.h"
#include "syntaxmemo.h"
#include "treenode.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QProcess>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

namespace {

// Keys pressed through the X server: "ctrl+l", "Escape", or `type` with text.
void xdotool(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), args);
    ASSERT_TRUE(process.waitForFinished(10000)) << args.join(' ').toStdString();
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

void key(const QString &keys)
{
    xdotool({QStringLiteral("key"), keys});
}

void type(const QString &text)
{
    xdotool({QStringLiteral("type"), text});
}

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

class FilterBoxX11Test : public MainWindowFixture {
protected:
    void SetUp() override
    {
        data.writeCatalogue("PIC16F877A\r\nPIC18F85J94\r\n");
        addLibraryDevice(QStringLiteral("16F877A"));
        addLibraryDevice(QStringLiteral("18F85J94"));
        openWindow();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    void load(const QString &device)
    {
        typeDevice(device);
        ASSERT_EQ(form->session().tree().first()->text, device);
    }
    void focus(QWidget *widget)
    {
        widget->setFocus();
        ASSERT_TRUE(waitFor([widget] { return widget->hasFocus(); }));
    }
    // Waits until the filter box holds `text`, typed or cleared by real keys.
    void waitForFilter(const QString &text)
    {
        ASSERT_TRUE(waitFor([&] { return form->FilterEdit->text() == text; }))
            << form->FilterEdit->text().toStdString();
    }

    // What the view shows of one tree level: rows neither hidden nor under a closed or hidden
    // parent, in tree order.
    QStringList shown(int level) const
    {
        QStringList texts;
        for (QTreeWidgetItemIterator it(form->TreeView1); *it; ++it) {
            if (form->nodeOf(*it)->level() == level &&
                !form->TreeView1->visualItemRect(*it).isEmpty())
                texts.append((*it)->text(0));
        }
        return texts;
    }
    QList<bool> expansion() const
    {
        QList<bool> open;
        for (QTreeWidgetItemIterator it(form->TreeView1); *it; ++it)
            open.append((*it)->isExpanded());
        return open;
    }
    QTreeWidgetItem *itemNamed(const QString &text) const
    {
        const QList<QTreeWidgetItem *> found =
            form->TreeView1->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
};

// Ctrl+L from the tree, "wdt": only the watchdog settings stay, open to their options, under their
// registers. Esc brings back the whole tree as it was, closed settings and current item included;
// a second Esc returns to the tree.
TEST_F(FilterBoxX11Test, TypedWordsShowOnlyTheirSettingsAndEscRestoresTheTree)
{
    load(QStringLiteral("18F85J94"));
    form->Level2ButtonClick();
    QTreeWidgetItem *fosc = itemNamed(QStringLiteral("FOSC"));
    ASSERT_NE(fosc, nullptr);
    form->TreeView1->setCurrentItem(fosc);
    const QList<bool> before = expansion();
    const QStringList allSettings = shown(2);
    ASSERT_EQ(shown(3), QStringList());
    focus(form->TreeView1);

    key(QStringLiteral("ctrl+l"));
    ASSERT_TRUE(waitFor([this] { return form->FilterEdit->hasFocus(); }));
    type(QStringLiteral("wdt"));
    waitForFilter(QStringLiteral("wdt"));
    EXPECT_EQ(shown(2), (QStringList{"WDTWIN", "WDTCLK", "WDTPS", "WDTEN", "WINDIS", "WPSA",
                                     "DSWDTPS", "DSWDTEN", "DSWDTOSC"}));
    EXPECT_EQ(shown(1), (QStringList{"CONFIG6L", "CONFIG6H", "CONFIG8L", "CONFIG8H"}));
    for (const QString &name : shown(2)) {
        const QTreeWidgetItem *setting = itemNamed(name);
        for (int i = 0; i < setting->childCount(); ++i)
            EXPECT_FALSE(form->TreeView1->visualItemRect(setting->child(i)).isEmpty())
                << name.toStdString() << " / " << setting->child(i)->text(0).toStdString();
    }
    EXPECT_TRUE(
        shown(3).contains(QStringLiteral("OFF - WDT disabled in hardware; SWDTEN bit disabled")));
    EXPECT_EQ(form->TreeView1->currentItem(), fosc);

    key(QStringLiteral("Escape"));
    waitForFilter(QString());
    EXPECT_EQ(shown(2), allSettings);
    EXPECT_EQ(shown(3), QStringList());
    EXPECT_EQ(expansion(), before);
    EXPECT_EQ(form->TreeView1->currentItem(), fosc);
    EXPECT_TRUE(form->FilterEdit->hasFocus());

    key(QStringLiteral("Escape"));
    EXPECT_TRUE(waitFor([this] { return form->TreeView1->hasFocus(); }));
    EXPECT_EQ(form->TreeView1->currentItem(), fosc);
}

// Ctrl+L from the editor selects what the box holds, so typing replaces it; the text stays in the
// box when another device loads and filters its tree; Return goes to a setting the filter shows.
TEST_F(FilterBoxX11Test, CtrlLSelectsTheTextAndTheFilterOutlivesADeviceLoad)
{
    load(QStringLiteral("18F85J94"));
    focus(form->TreeView1);
    key(QStringLiteral("ctrl+l"));
    type(QStringLiteral("Brown OUT"));
    waitForFilter(QStringLiteral("Brown OUT"));
    EXPECT_EQ(shown(2), (QStringList{"BOREN", "BORV"}));

    focus(form->SyntaxMemo1);
    key(QStringLiteral("ctrl+l"));
    ASSERT_TRUE(waitFor([this] {
        return form->FilterEdit->hasFocus() && form->FilterEdit->selectedText() == "Brown OUT";
    }));
    type(QStringLiteral("wdt"));
    waitForFilter(QStringLiteral("wdt"));

    load(QStringLiteral("16F877A"));
    EXPECT_EQ(form->FilterEdit->text(), QStringLiteral("wdt"));
    EXPECT_EQ(shown(1), QStringList{"CONFIG"});
    EXPECT_EQ(shown(2), QStringList{"WDTE"});
    EXPECT_EQ(shown(3), (QStringList{"OFF - WDT disabled", "ON - WDT enabled"}));

    form->TreeView1->setCurrentItem(itemNamed(QStringLiteral("FOSC")));
    focus(form->FilterEdit);
    key(QStringLiteral("Return"));
    ASSERT_TRUE(waitFor([this] { return form->TreeView1->hasFocus(); }));
    EXPECT_EQ(form->TreeView1->currentItem(), itemNamed(QStringLiteral("WDTE")));
}

// Ctrl+Shift+C copies the whole output text wherever the focus is.
TEST_F(FilterBoxX11Test, CopyAllFromAnyFocus)
{
    load(QStringLiteral("16F877A"));
    const QString text = form->SyntaxMemo1->toPlainText();
    ASSERT_TRUE(text.contains(QLatin1String("WDTE")));
    for (QWidget *widget :
         {static_cast<QWidget *>(form->TreeView1), static_cast<QWidget *>(form->FilterEdit),
          static_cast<QWidget *>(form->SyntaxMemo1)}) {
        focus(widget);
        QGuiApplication::clipboard()->setText(QStringLiteral("-"));
        key(QStringLiteral("ctrl+shift+c"));
        EXPECT_TRUE(waitFor([] { return QGuiApplication::clipboard()->text() != "-"; }))
            << widget->objectName().toStdString();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), text) << widget->objectName().toStdString();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
