// The main window driven through its real widgets, offscreen, on a small data folder.
#include "About.h"
#include "Unit1.h"
#include "errorspane.h"
#include "mcucombobox.h"
#include "syntaxmemo.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Closes every standard error box that opens while it lives and keeps the texts shown.
class ErrorBoxWatcher {
public:
    // A modal box runs its own event loop, so this 10 ms timer still fires while the box is open,
    // and accept() hands control back to the code that opened it.
    ErrorBoxWatcher()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                // Title and text are kept as "title|text", so one string check covers both.
                texts.append(box->windowTitle() + QLatin1Char('|') + box->text());
                box->accept();
            }
        });
        m_timer.start(10);
    }
    QStringList texts;

private:
    QTimer m_timer;
};

// Builds the window itself, without MainWindowFixture, so each test decides when start-up runs and
// what the data folder holds first.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // PIC99NOFILE is listed but has no tree, while BAD has a tree but no catalogue line;
        // ";separator" is a line of its own.
        data.writeCatalogue("PIC16X84\r\nPIC17C44\r\nPIC12X508\r\n;separator\r\nPIC99NOFILE\r\n");
        data.addFixtureTree(QStringLiteral("16X84"), QStringLiteral("desc_lines"));
        data.addFixtureTree(QStringLiteral("12X508"), QStringLiteral("single_register"));
        data.addFixtureTree(QStringLiteral("BAD"), QStringLiteral("level_error"));
        // Settings of one run must not leak into the next.
        qputenv("XDG_CONFIG_HOME", (data.path() + "/config").toLocal8Bit());
        // The working folder becomes the data folder, and TearDown puts the previous one back.
        previous = QDir::currentPath();
        QDir::setCurrent(data.path());
    }
    void TearDown() override
    {
        // The window is destroyed before the working folder is restored.
        form.reset();
        QDir::setCurrent(previous);
    }

    // Start-up as main() runs it.
    TForm1 &start()
    {
        form = std::make_unique<TForm1>();
        form->FormCreate();
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // The session's generate step is wrapped to count runs; the wrapper is installed after
        // show, so any generation during start-up is not counted.
        auto inner = form->session().generate;
        form->session().generate = [this, inner] {
            ++generations;
            inner();
        };
        return *form;
    }

    void typeMcu(const QString &name)
    {
        QLineEdit *edit = form->CPU_ComboBox->lineEdit();
        form->CPU_ComboBox->setFocus();
        // Ctrl+A selects whatever the box holds, so the typed name replaces it instead of joining
        // it.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, name);
    }

    void load(const QString &name)
    {
        typeMcu(name);
        QTest::keyClick(form->CPU_ComboBox->lineEdit(), Qt::Key_Return);
        // A successful load leaves exactly one top-level item, the device node.
        ASSERT_EQ(form->TreeView1->topLevelItemCount(), 1) << name.toStdString();
    }

    QString text() const { return form->SyntaxMemo1->toPlainText(); }

    // Walks down from the device node by child text. "CONFIG/FOSC" finds CONFIG, then FOSC under
    // it; a missing part leaves current null, the inner loop then stops at once, and nullptr comes
    // back.
    QTreeWidgetItem *item(const QString &path) const
    {
        QTreeWidgetItem *current = form->TreeView1->topLevelItem(0);
        for (const QString &part : path.split(QLatin1Char('/'))) {
            QTreeWidgetItem *next = nullptr;
            for (int i = 0; current && i < current->childCount() && !next; ++i)
                if (current->child(i)->text(0) == part)
                    next = current->child(i);
            current = next;
        }
        return current;
    }

    void press(QTreeWidgetItem *it, Qt::MouseButton button = Qt::LeftButton)
    {
        // The item is scrolled into view first, so its rect centre lies inside the viewport.
        form->TreeView1->scrollToItem(it);
        const QPoint at = form->TreeView1->visualItemRect(it).center();
        QTest::mousePress(form->TreeView1->viewport(), button, {}, at);
        QTest::mouseRelease(form->TreeView1->viewport(), button, {}, at);
        // A synthetic mouse press and release raise no context-menu event, so one is sent to the
        // viewport directly for a right click.
        if (button == Qt::RightButton) {
            QContextMenuEvent menu(QContextMenuEvent::Mouse, at, form->TreeView1->viewport()->mapToGlobal(at));
            QApplication::sendEvent(form->TreeView1->viewport(), &menu);
        }
    }

    // Data folder, working folder to restore, the window, and how many generations ran since
    // start().
    TestSupport::DataDir data;
    QString previous;
    std::unique_ptr<TForm1> form;
    int generations = 0;
};

TEST_F(MainWindowTest, FirstStartShowsDesignDefaultsTheCatalogueAndTheBanner)
{
    TForm1 &w = start();
    EXPECT_EQ(w.windowTitle(), "Orvex");
    // The central widget keeps the design's 1052 by 678 size and the tree pane its 290 width.
    EXPECT_EQ(w.centralWidget()->size(), QSize(1052, 678));
    EXPECT_EQ(w.Panel1->width(), 290);
    for (QCheckBox *box :
         {w.HeaderCheckBox, w.Tessel3_CheckBox, w.Verify_CheckBox, w.CommentsCheckBox})
        EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_EQ(w.CommentColumn->value(), 30);
    EXPECT_TRUE(w.CommentColumn->isEnabled());
    EXPECT_TRUE(w.NewStyleRadio->isChecked());
    EXPECT_TRUE(w.OnePerLineRadio->isChecked());

    // The box shows the first line as read; the list holds the stripped entries.
    EXPECT_EQ(w.CPU_ComboBox->currentText(), "PIC16X84");
    QStringList entries;
    for (int i = 0; i < w.CPU_ComboBox->count(); ++i)
        entries << w.CPU_ComboBox->itemText(i);
    // The entries drop the PIC prefix, and 17C44 is absent from the list.
    EXPECT_EQ(entries, (QStringList{"16X84", "12X508", ";separator", "99NOFILE"}));

    EXPECT_EQ(w.SyntaxMemo1->lines(), TForm1::bannerLines());
    EXPECT_EQ(w.SyntaxMemo1->lexerName(), "Tessel");
    EXPECT_EQ(w.TreeView1->topLevelItemCount(), 0);
    // The hidden errors panel waits until something asks for it.
    EXPECT_EQ(w.Panel5, nullptr);
    EXPECT_EQ(w.ErrorsMemo, nullptr);
    EXPECT_FALSE(w.ADD_Button->isVisible());
    EXPECT_FALSE(w.Multiple_CheckBox->isVisible());

    // The tree pane never gets narrower than 290.
    w.Splitter1->setSizes({100, 900});
    EXPECT_EQ(w.Panel1->width(), 290);
}

// The window asks for installed faces by name (a missing family costs the font database a search
// through every font); what it draws must still be what its design face resolves to.
TEST_F(MainWindowTest, FormFontIsAnInstalledFaceDrawnAsTheDesignFace)
{
    TForm1 &w = start();
    // QFontInfo gives the face really used, so each widget's font must resolve to what Tahoma 8 pt
    // resolves to on this machine.
    QFont design(QStringLiteral("Tahoma"));
    design.setPointSize(8);
    for (QWidget *widget : std::initializer_list<QWidget *>{&w, w.CPU_ComboBox, w.TreeView1, w.HeaderCheckBox}) {
        const QFont font = widget->font();
        // The requested family itself must be installed, not merely fall back to something.
        EXPECT_TRUE(QFontDatabase::families().contains(font.family(), Qt::CaseInsensitive))
            << font.family().toStdString();
        const QFontInfo shown(font), expected(design);
        EXPECT_EQ(shown.family().toStdString(), expected.family().toStdString());
        EXPECT_EQ(shown.styleName().toStdString(), expected.styleName().toStdString());
        EXPECT_EQ(shown.pixelSize(), expected.pixelSize());
    }
}

// In faces wider than the design's, every caption of the option panel shows whole, inside its
// parent, and no control covers another.
TEST_F(MainWindowTest, OptionCaptionsShowWholeInWiderFonts)
{
    TForm1 &w = start();
    // Each size is a DejaVu Sans face wider than the design's; the short wait lets the layouts
    // follow the font change.
    for (const int points : {9, 11, 13}) {
        SCOPED_TRACE(points);
        w.setFont(QFont(QStringLiteral("DejaVu Sans"), points));
        QTest::qWait(20);
        // Returns the visible direct children after checking that each lies inside the parent,
        // each button or label is at least as wide as its size hint, and no two overlap.
        const auto check = [](const QWidget *parent) {
            QList<QWidget *> shown;
            for (QWidget *child : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (child->isVisible())
                    shown.append(child);
            }
            for (const QWidget *child : shown) {
                const std::string name = child->objectName().toStdString();
                EXPECT_TRUE(parent->rect().contains(child->geometry())) << name;
                if (qobject_cast<const QAbstractButton *>(child) ||
                    qobject_cast<const QLabel *>(child)) {
                    EXPECT_GE(child->width(), child->sizeHint().width()) << name;
                }
                for (const QWidget *other : shown) {
                    EXPECT_TRUE(other == child || !other->geometry().intersects(child->geometry()))
                        << name << " covers " << other->objectName().toStdString();
                }
            }
            return shown;
        };
        // Group boxes in the option panel are checked one level deeper as well.
        for (QWidget *control : check(w.Panel2)) {
            if (qobject_cast<QGroupBox *>(control))
                check(control);
        }
    }
}

TEST_F(MainWindowTest, MissingCatalogueIsReportedAndStartUpGoesOn)
{
    QFile::remove(data.path() + "/PIC/DEVICES.txt");
    // The watcher exists before start(), so it catches the box raised during FormCreate.
    ErrorBoxWatcher boxes;
    TForm1 &w = start();
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].startsWith("Orvex|Cannot open file \""))
        << boxes.texts[0].toStdString();
    EXPECT_TRUE(boxes.texts[0].contains("DEVICES.txt"));
    EXPECT_TRUE(boxes.texts[0].endsWith('.'));
    // Without a catalogue the box holds only its placeholder text.
    EXPECT_EQ(w.CPU_ComboBox->currentText(), "Select an MCU");
    EXPECT_EQ(w.CPU_ComboBox->count(), 1);
    EXPECT_EQ(w.SyntaxMemo1->lines(), TForm1::bannerLines());
}

TEST_F(MainWindowTest, TypingLoadsOnlyOnEnter)
{
    TForm1 &w = start();
    typeMcu("12X508");
    // Moving the focus away from the box loads nothing; only Return does.
    w.TreeView1->setFocus(); // focus moves away: nothing loads
    QApplication::processEvents();
    EXPECT_EQ(w.TreeView1->topLevelItemCount(), 0);
    EXPECT_EQ(w.SyntaxMemo1->lines(), TForm1::bannerLines());

    typeMcu("16X84");
    EXPECT_EQ(w.TreeView1->topLevelItemCount(), 0);
    QTest::keyClick(w.CPU_ComboBox->lineEdit(), Qt::Key_Return);
    ASSERT_EQ(w.TreeView1->topLevelItemCount(), 1);
    EXPECT_EQ(w.TreeView1->topLevelItem(0)->text(0), "16X84");
    EXPECT_EQ(generations, 1);
    const QStringList lines = w.SyntaxMemo1->lines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines[0].startsWith(";----[16X84 Hardware Configuration]"));
    // The header line is padded to exactly 80 characters.
    EXPECT_EQ(lines[0].size(), 80);
    EXPECT_TRUE(text().contains("FOSC = XT")); // the option the file marks "selected"
    EXPECT_EQ(w.focusWidget(), w.TreeView1);

    // Another device replaces the first one.
    load("12X508");
    EXPECT_EQ(w.TreeView1->topLevelItem(0)->text(0), "12X508");
    EXPECT_FALSE(text().contains("16X84"));
}

// The box has the focus when the window opens, with the shown name selected: a name typed at once
// replaces it, and Enter loads that device.
TEST_F(MainWindowTest, NameTypedRightAfterStartReplacesTheShownOne)
{
    TForm1 &w = start();
    ASSERT_FALSE(w.CPU_ComboBox->currentText().isEmpty());
    // The box already has the focus when the window opens, with its text selected, so plain key
    // clicks replace it.
    ASSERT_EQ(QApplication::focusWidget(), w.CPU_ComboBox);
    QTest::keyClicks(QApplication::focusWidget(), "12X508");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(w.CPU_ComboBox->currentText(), "12X508");
    ASSERT_EQ(w.TreeView1->topLevelItemCount(), 1);
    EXPECT_EQ(w.TreeView1->topLevelItem(0)->text(0), "12X508");
}

TEST_F(MainWindowTest, PickFromTheOpenListLoadsOnce)
{
    TForm1 &w = start();
    w.CPU_ComboBox->setFocus();
    w.CPU_ComboBox->showPopup();
    // Opening the list sets SelectingMCU.
    EXPECT_TRUE(w.SelectingMCU);
    QAbstractItemView *view = w.CPU_ComboBox->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }));
    // Row 1 is 12X508 in the list {16X84, 12X508, ;separator, 99NOFILE}.
    const QRect row = view->visualRect(w.CPU_ComboBox->model()->index(1, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.TreeView1->topLevelItemCount() == 1; }));
    QApplication::processEvents();
    EXPECT_EQ(w.TreeView1->topLevelItem(0)->text(0), "12X508");
    EXPECT_EQ(generations, 1);
}

// Keys go where the window system sends them: to the open list while it holds the keyboard.
static void pressKey(QWidget *window, Qt::Key key, char text = 0)
{
    // An open list holds the keyboard, so keys are sent to its window instead of the main
    // window's.
    QWidget *popup = QApplication::activePopupWidget();
    QWindow *target = (popup ? popup : window)->windowHandle();
    if (text)
        QTest::keyClick(target, text);
    else
        QTest::keyClick(target, key);
    QApplication::processEvents();
}

TEST_F(MainWindowTest, TypingDropsTheListDownAndLoadsOnlyOnEnterOrAPick)
{
    // 16F18346 has a tree but no catalogue line, so loading it proves the typed text is loaded
    // even when it is not listed.
    data.writeCatalogue("PIC16X84\r\nPIC16F1827\r\nPIC16F18345\r\nPIC12X508\r\n");
    data.addFixtureTree(QStringLiteral("16F18346"), QStringLiteral("desc_lines"));
    TForm1 &w = start();
    QAbstractItemView *list = w.CPU_ComboBox->view();
    QLineEdit *edit = w.CPU_ComboBox->lineEdit();
    const auto type = [&](const char *keys) {
        for (const char *c = keys; *c; ++c)
            pressKey(&w, Qt::Key_unknown, *c);
    };
    const auto highlighted = [&] { return list->currentIndex().data().toString(); };
    // Reads the loaded device from the header, e.g. ";----[16F18346 Hardware Configuration]" gives
    // "16F18346".
    const auto loaded = [&] {
        return text().section(QLatin1Char('['), 1).section(QLatin1Char(' '), 0, 0);
    };
    w.CPU_ComboBox->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);

    // Every key reaches the text and its completion, the list follows; nothing loads.
    const struct {
        // "typed" is the text before the selected completion tail: after "16F18" the box shows
        // 16F1827 with "27" selected, and the part before the selection is "16F18".
        const char *keys, *typed, *completed, *highlighted;
    } steps[] = {{"16F18", "16F18", "16F1827", "16F1827"},
                 {"34", "16F1834", "16F18345", "16F18345"},
                 {"6", "16F18346", "16F18346", ""}}; // not listed: no completion, no highlight
    for (const auto &step : steps) {
        type(step.keys);
        ASSERT_TRUE(list->isVisible()) << step.keys;
        EXPECT_EQ(edit->text(), step.completed);
        EXPECT_EQ(edit->hasSelectedText() ? edit->text().left(edit->selectionStart())
                                          : edit->text(),
                  step.typed);
        EXPECT_EQ(highlighted(), step.highlighted);
        EXPECT_TRUE(w.SelectingMCU);
        EXPECT_EQ(w.TreeView1->topLevelItemCount(), 0);
    }
    // Enter loads the device the text names, once; the list closes and the tree takes the focus.
    pressKey(&w, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    ASSERT_EQ(w.TreeView1->topLevelItemCount(), 1);
    EXPECT_EQ(loaded(), "16F18346");
    EXPECT_EQ(generations, 1);
    EXPECT_FALSE(w.SelectingMCU);
    EXPECT_EQ(QApplication::focusWidget(), w.TreeView1);

    // Escape closes the list on the typed text; leaving the box then loads nothing.
    w.CPU_ComboBox->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    type("12");
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(highlighted(), "12X508");
    // The list order is 16X84, 16F1827, 16F18345, 12X508, so Up from 12X508 lands on 16F18345.
    pressKey(&w, Qt::Key_Up); // the text follows the highlight
    EXPECT_EQ(highlighted(), "16F18345");
    EXPECT_EQ(edit->text(), "16F18345");
    pressKey(&w, Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(w.SelectingMCU);
    EXPECT_EQ(edit->text(), "16F18345");
    w.TreeView1->setFocus();
    QApplication::processEvents();
    // Still the earlier device and still one generation: neither Escape nor leaving the box loaded
    // 16F18345.
    EXPECT_EQ(loaded(), "16F18346");
    EXPECT_EQ(generations, 1);

    // A pick from the list that typing opened loads that entry once.
    w.CPU_ComboBox->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    type("1");
    ASSERT_TRUE(list->isVisible());
    // Every entry starts with "1", so all four stay listed and row 3 is 12X508.
    const QRect row = list->visualRect(w.CPU_ComboBox->model()->index(3, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    // The pick may load after the click returns, so the test waits for the second generation.
    ASSERT_TRUE(QTest::qWaitFor([&] { return generations == 2; }));
    QApplication::processEvents();
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(loaded(), "12X508");
    EXPECT_EQ(generations, 2);
}

TEST_F(MainWindowTest, NamesThatLoadNothingLeaveTheBannerAndFileErrorsAreReported)
{
    TForm1 &w = start();
    for (const char *name : {";separator", "99NOFILE"}) {
        typeMcu(name);
        QTest::keyClick(w.CPU_ComboBox->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(w.TreeView1->topLevelItemCount(), 0) << name;
        EXPECT_EQ(w.SyntaxMemo1->lines(), TForm1::bannerLines()) << name;
        // ";separator" and "99NOFILE" both get this status message, and the banner stays.
        const QString message = QStringLiteral("No device \"%1\" in the device library.");
        EXPECT_EQ(w.statusBar()->currentMessage().toStdString(), message.arg(name).toStdString());
    }

    // BAD is not in the catalogue, but its tree exists, so Return still reads it and its level
    // error raises a box.
    ErrorBoxWatcher boxes;
    typeMcu("BAD");
    QTest::keyClick(w.CPU_ComboBox->lineEdit(), Qt::Key_Return);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].startsWith("Orvex|Invalid level (5) for item \"desc = too deep\""))
        << boxes.texts[0].toStdString();
    EXPECT_EQ(w.TreeView1->topLevelItemCount(), 0);
}

// Each row changes one option control through the widget and expects a different text.
TEST_F(MainWindowTest, EveryOptionControlRegenerates)
{
    struct Row {
        const char *control;
        std::function<void(TForm1 &)> change;
    };
    // Builds a row action that clicks the member widget at a fixed point near its top-left corner.
    const auto click = [](auto member) {
        return
            [member](TForm1 &w) { QTest::mouseClick(w.*member, Qt::LeftButton, {}, QPoint(6, 8)); };
    };
    const std::vector<Row> rows = {
        {"Headers", click(&TForm1::HeaderCheckBox)},
        {"Tessel3", click(&TForm1::Tessel3_CheckBox)},
        {"Verify MCU", click(&TForm1::Verify_CheckBox)},
        {"Comments", click(&TForm1::CommentsCheckBox)},
        {"OLD", click(&TForm1::OldStyleRadio)},
        {"Long Lines", click(&TForm1::LongLinesRadio)},
        {"comment column",
         [](TForm1 &w) {
             w.CommentColumn->setFocus();
             QTest::keyClick(w.CommentColumn, Qt::Key_Up);
         }},
    };
    // Every row gets a fresh window and a fresh load, so each change starts from the design
    // defaults.
    for (const Row &row : rows) {
        start();
        load("16X84");
        const QString before = text();
        row.change(*form);
        EXPECT_NE(text(), before) << row.control;
        form.reset();
    }
}

// The errors panel holds the run's " Not Found" lines whether it is made before they arrive or
// after, stays hidden, is made once, and leaves the output editor where it was.
TEST_F(MainWindowTest, ErrorsPanelHoldsEveryNotFoundLineWheneverItIsMade)
{
    // The WDTE option has a config line but no __config line; the old-style click and the header
    // toggle each regenerate in old style, and each run adds one "Watchdog off Not Found" line.
    data.writeTree(QStringLiteral("NAMELESS"), "16X84\n"
                                               "\tCONFIG\n"
                                               "\t\tCP\n"
                                               "\t\t\tOff\n"
                                               "\t\t\t\t__config = _CP_OFF\n"
                                               "\t\t\t\tconfig = CP = OFF\n"
                                               "\t\t\t\tselected = true\n"
                                               "\t\tWDTE\n"
                                               "\t\t\tWatchdog off\n"
                                               "\t\t\t\tconfig = WDTE = OFF\n"
                                               "\t\t\t\tselected = true\n");
    const QStringList expected{"ErrorsMemo", "Watchdog off Not Found", "Watchdog off Not Found"};
    for (const bool madeFirst : {true, false}) {
        SCOPED_TRACE(madeFirst ? "made before the lines" : "made after the lines");
        TForm1 &w = start();
        const QRect editor = w.SyntaxMemo1->geometry();
        if (madeFirst) {
            // A panel made before any run holds only its name line.
            ASSERT_EQ(w.errorsMemo()->lines(), QStringList{"ErrorsMemo"});
        }
        load("NAMELESS");
        QTest::mouseClick(w.OldStyleRadio, Qt::LeftButton, {}, QPoint(6, 8));
        QTest::mouseClick(w.HeaderCheckBox, Qt::LeftButton, {}, QPoint(6, 8));
        ASSERT_TRUE(text().contains("_CP_OFF"));

        SyntaxMemo *errors = w.errorsMemo();
        EXPECT_EQ(errors->lines(), expected);
        EXPECT_EQ(errors->lexerName(), "Tessel");
        // A second call returns the same memo, and only one memo of that name exists in the
        // window.
        EXPECT_EQ(w.errorsMemo(), errors);
        EXPECT_EQ(w.findChildren<SyntaxMemo *>(QStringLiteral("ErrorsMemo")).size(), 1);
        // The panel sits second in Splitter2, hidden, and the output editor keeps its place.
        EXPECT_EQ(w.Splitter2->indexOf(w.Panel5), 1);
        EXPECT_FALSE(w.Panel5->isVisible());
        EXPECT_EQ(w.SyntaxMemo1->geometry(), editor);
        form.reset();
    }
}

TEST_F(MainWindowTest, LineTypeEnablesCommentsAndColumn)
{
    TForm1 &w = start();
    // Long lines force Comments on and lock it, and the output options report comments as not
    // enabled.
    QTest::mouseClick(w.LongLinesRadio, Qt::LeftButton, {}, QPoint(6, 8));
    EXPECT_TRUE(w.CommentsCheckBox->isChecked());
    EXPECT_FALSE(w.CommentsCheckBox->isEnabled());
    EXPECT_FALSE(w.CommentColumn->isEnabled());
    EXPECT_FALSE(w.outputOptions().commentsEnabled);

    QTest::mouseClick(w.OnePerLineRadio, Qt::LeftButton, {}, QPoint(6, 8));
    QTest::mouseClick(w.CommentsCheckBox, Qt::LeftButton, {}, QPoint(6, 8));
    EXPECT_FALSE(w.CommentColumn->isEnabled());
    QTest::mouseClick(w.LongLinesRadio, Qt::LeftButton, {}, QPoint(6, 8));
    QTest::mouseClick(w.OnePerLineRadio, Qt::LeftButton, {}, QPoint(6, 8));
    // Back in one-per-line mode, the Comments box shows the unchecked state the user gave it, not
    // the forced one.
    EXPECT_FALSE(w.CommentsCheckBox->isChecked());
    EXPECT_TRUE(w.CommentsCheckBox->isEnabled());
    EXPECT_TRUE(w.CommentColumn->isEnabled());
}

TEST_F(MainWindowTest, StyleRadiosFollowEachLoadedDevice)
{
    TForm1 &w = start();
    load("12X508"); // legacy names only, and its first setting has no "config"
    EXPECT_TRUE(w.OldStyleRadio->isChecked());
    EXPECT_TRUE(w.OldStyleRadio->isEnabled());
    EXPECT_FALSE(w.NewStyleRadio->isEnabled());
    EXPECT_TRUE(text().contains("_CP_OFF"));

    load("16X84");
    EXPECT_TRUE(w.NewStyleRadio->isChecked());
    EXPECT_TRUE(w.NewStyleRadio->isEnabled());
    EXPECT_TRUE(w.OldStyleRadio->isEnabled());
}

TEST_F(MainWindowTest, PopupActsOnOptionsOnly)
{
    TForm1 &w = start();
    load("16X84");
    // A setting row enables neither Select nor Unselect.
    press(item("CONFIG/FOSC"), Qt::RightButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.PopupMenu1->isVisible(); }));
    EXPECT_FALSE(w.Select1->isEnabled());
    EXPECT_FALSE(w.Unselect1->isEnabled());
    w.PopupMenu1->close();

    // The setting's "desc" line has no attribute lines: not an option either.
    press(item("CONFIG/FOSC/desc = Oscillator selection"), Qt::RightButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.PopupMenu1->isVisible(); }));
    EXPECT_FALSE(w.Select1->isEnabled());
    w.PopupMenu1->close();

    QTreeWidgetItem *lp = item("CONFIG/FOSC/LP oscillator");
    press(lp, Qt::RightButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.PopupMenu1->isVisible(); }));
    EXPECT_TRUE(w.Select1->isEnabled());
    EXPECT_TRUE(w.Unselect1->isEnabled());
    w.PopupMenu1->close();

    const QString xt = text();
    // Select marks LP as chosen, drops XT from the output and keeps LP as the current item.
    w.Select1->trigger();
    EXPECT_TRUE(text().contains("FOSC = LP"));
    EXPECT_FALSE(text().contains("FOSC = XT"));
    EXPECT_TRUE(w.nodeOf(lp)->isChosen());
    EXPECT_FALSE(w.nodeOf(item("CONFIG/FOSC/XT oscillator"))->isChosen());
    EXPECT_EQ(w.TreeView1->currentItem(), lp);

    // Without any chosen option the setting falls back to its chip default.
    w.Unselect1->trigger();
    EXPECT_TRUE(text().contains("FOSC = RC"));
    EXPECT_NE(text(), xt);
}

TEST_F(MainWindowTest, ExpandLevelShowsTheTreeDownToThatLevel)
{
    TForm1 &w = start();
    load("16X84");
    EXPECT_TRUE(item("CONFIG/FOSC")->isExpanded()); // a load shows the options

    // Each level button expands the nodes above that level and collapses the rest.
    QTest::mouseClick(w.Level2Button, Qt::LeftButton);
    EXPECT_TRUE(w.TreeView1->topLevelItem(0)->isExpanded());
    EXPECT_TRUE(item("CONFIG")->isExpanded());
    EXPECT_FALSE(item("CONFIG/FOSC")->isExpanded());
    EXPECT_FALSE(item("CONFIG/WDTE")->isExpanded());

    QTest::mouseClick(w.Level4Button, Qt::LeftButton);
    EXPECT_TRUE(item("CONFIG/FOSC/LP oscillator")->isExpanded());

    QTest::mouseClick(w.Level1Button, Qt::LeftButton);
    EXPECT_TRUE(w.TreeView1->topLevelItem(0)->isExpanded());
    EXPECT_FALSE(item("CONFIG")->isExpanded());
    // Collapsing also clears the model node's expanded flag, not only the view's.
    EXPECT_FALSE(w.session().tree().first()->child(0)->expanded);
}

TEST_F(MainWindowTest, NewClearsTreeEditorAndNameLists)
{
    TForm1 &w = start();
    load("16X84");
    ASSERT_TRUE(w.ConfigBits && w.NewConfigBits);
    EXPECT_GT(w.NewConfigBits->size(), 2);
    // Ctrl+N empties the tree and editor and leaves each name list holding one empty word.
    QTest::keyClick(&w, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(w.TreeView1->topLevelItemCount(), 0);
    EXPECT_TRUE(w.SyntaxMemo1->toPlainText().isEmpty());
    EXPECT_EQ(w.SyntaxMemo1->textCursor().position(), 0);
    EXPECT_EQ(w.ConfigBits->words(), QStringList{QString()});
    EXPECT_EQ(w.NewConfigBits->words(), QStringList{QString()});

    // With the tree empty the option controls leave the editor alone.
    QTest::mouseClick(w.HeaderCheckBox, Qt::LeftButton, {}, QPoint(6, 8));
    EXPECT_TRUE(w.SyntaxMemo1->toPlainText().isEmpty());
}

TEST_F(MainWindowTest, EditMenuFollowsTheFocusedEditor)
{
    TForm1 &w = start();
    load("16X84");
    w.TreeView1->setFocus();
    QApplication::processEvents();
    // With the tree focused, the edit actions have no editor to act on.
    EXPECT_FALSE(w.Copy1->isEnabled());
    EXPECT_FALSE(w.Paste1->isEnabled());

    w.SyntaxMemo1->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(w.Copy1->isEnabled()); // nothing selected yet
    EXPECT_FALSE(w.Undo1->isEnabled());
    // Shift+Right selects the first character, the leading ';', which Cut then removes and Undo
    // restores.
    QTest::keyClick(w.SyntaxMemo1, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_TRUE(w.Copy1->isEnabled());
    EXPECT_TRUE(w.Cut1->isEnabled());
    w.Cut1->trigger();
    EXPECT_TRUE(w.Undo1->isEnabled());
    EXPECT_TRUE(w.Paste1->isEnabled());
    EXPECT_FALSE(text().startsWith(';'));
    w.Undo1->trigger();
    EXPECT_TRUE(text().startsWith(';'));
}

// Alt+E moves the focus to the menu bar; the menu still acts on the editor the user was in.
TEST_F(MainWindowTest, EditMenuOpenedByKeyboardFollowsTheEditor)
{
    TForm1 &w = start();
    load("16X84");
    w.SyntaxMemo1->setFocus();
    QTest::keyClick(w.SyntaxMemo1, Qt::Key_Right, Qt::ShiftModifier);
    QMenu *edit = w.Edit1;
    ASSERT_NE(edit, nullptr);

    // Alt+E opens the Edit menu while the editor keeps its selection.
    QTest::keyClick(&w, Qt::Key_E, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->isVisible(); }));
    EXPECT_TRUE(w.Cut1->isEnabled());
    EXPECT_TRUE(w.Copy1->isEnabled());
    QTest::keyClick(edit, Qt::Key_T); // Cu&t
    ASSERT_TRUE(QTest::qWaitFor([&] { return !edit->isVisible(); }));
    EXPECT_FALSE(text().startsWith(';'));

    QTest::keyClick(&w, Qt::Key_E, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->isVisible(); }));
    EXPECT_TRUE(w.Undo1->isEnabled());
    EXPECT_TRUE(w.Paste1->isEnabled());
    QTest::keyClick(edit, Qt::Key_U); // &Undo
    ASSERT_TRUE(QTest::qWaitFor([&] { return !edit->isVisible(); }));
    EXPECT_TRUE(text().startsWith(';'));

    // Away from the editors the menu offers nothing.
    w.TreeView1->setFocus();
    QTest::keyClick(&w, Qt::Key_E, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->isVisible(); }));
    EXPECT_FALSE(w.Undo1->isEnabled());
    EXPECT_FALSE(w.Copy1->isEnabled());
    QTest::keyClick(edit, Qt::Key_Escape);
}

// The box is made when Help > About is first chosen; choosing it again shows that same box.
TEST_F(MainWindowTest, HelpAboutShowsOneAboutBox)
{
    TForm1 &w = start();
    QAction *about = w.findChild<QAction *>(QStringLiteral("About1"));
    ASSERT_NE(about, nullptr);
    QList<QWidget *> shown;
    for (int i = 0; i < 2; ++i) {
        // The zero-delay timer fires inside the modal loop that trigger() starts: it records the
        // modal widget and clicks OK so trigger() returns.
        QTimer::singleShot(0, &w, [&shown] {
            QWidget *modal = QApplication::activeModalWidget();
            shown << modal;
            if (auto *box = qobject_cast<TAboutBox *>(modal))
                box->OKButton->click();
        });
        about->trigger();
    }
    ASSERT_EQ(shown.size(), 2);
    EXPECT_NE(qobject_cast<TAboutBox *>(shown[0]), nullptr);
    EXPECT_EQ(shown[1], shown[0]);
    // The window keeps the box it made the first time and shows that same box again.
    EXPECT_EQ(w.AboutBox, shown[0]);
    EXPECT_EQ(w.findChildren<TAboutBox *>().size(), 1);
}

TEST_F(MainWindowTest, ExitClosesTheWindow)
{
    TForm1 &w = start();
    // Exit hides the window.
    w.Exit1->trigger();
    EXPECT_FALSE(w.isVisible());
}

} // namespace

int main(int argc, char **argv)
{
    // The application object must exist before any test creates a widget.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
