// The main window driven by key and pointer events: choosing in the tree by keyboard and double
// click, the editor's place kept across the regenerations, the whole text of a cut-off node, the
// dragged splitter kept over a restart.
#include "configtreefile.h"
#include "mainwindowfixture.h"
#include "syntaxmemo.h"
#include "treenode.h"

#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QToolTip>
#include <QTreeWidget>
#include <algorithm>
#include <vector>

namespace {

const QString Device = QStringLiteral("18F46K22");

QByteArray libraryFile(const QString &name)
{
    QFile f(QStringLiteral(ORVEX_DATA_DIR "/PIC/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ChoosingTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        for (const QString &ext : {QStringLiteral(".cfgtree"), QStringLiteral(".words")}) {
            const QByteArray bytes = libraryFile(QStringLiteral("PIC") + Device + ext);
            ASSERT_FALSE(bytes.isEmpty()) << "the device library is built";
            data.writeFile(QStringLiteral("PIC/PIC") + Device + ext, bytes);
        }
        data.addFixtureTree(QStringLiteral("10F200"), QStringLiteral("../generate/trees/p10f200"));
        data.writeCatalogue("PIC10F200\r\nPIC18F46K22\r\n");
        openWindow();
        // On an X server without a window manager nobody else gives the window the focus.
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        typeDevice(Device);
        ASSERT_EQ(form->TreeView1->topLevelItemCount(), 1);
        auto inner = form->session().generate;
        form->session().generate = [this, inner] {
            ++generations;
            inner();
        };
    }

    QTreeWidget *tree() const { return form->TreeView1; }
    SyntaxMemo *editor() const { return form->SyntaxMemo1; }

    // The settings in tree order.
    QList<TreeNode *> settings() const
    {
        QList<TreeNode *> out;
        form->session().tree().forEach([&](TreeNode *n) {
            if (n->level() == 2)
                out.append(n);
            return true;
        });
        return out;
    }
    // An option of `setting` with attribute lines that is neither default; choosing it changes
    // the text.
    static TreeNode *otherOption(const TreeNode *setting)
    {
        for (int i = setting->childCount() - 1; i >= 0; --i) {
            TreeNode *o = setting->child(i);
            if (o->hasChildren() && FindAttribute(o, QStringLiteral("default")) != "true" &&
                FindAttribute(o, QStringLiteral("Tessel")) != "true")
                return o;
        }
        return nullptr;
    }

    // A point on the node's row, right of its images: its text starts there. The row may run on
    // past the tree's right edge.
    QPoint onRow(const TreeNode *node) const
    {
        const QRect row = tree()->visualItemRect(form->itemOf(node));
        return {row.left() + tree()->iconSize().width() + 8, row.center().y()};
    }
    // A press and release on the node's row, as the user picks a node.
    void click(const TreeNode *node)
    {
        tree()->scrollToItem(form->itemOf(node));
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, onRow(node));
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(form->windowHandle(), key, modifiers);
    }

    int generations = 0;
};

// Where the user stands in the editor, as the screen shows it.
struct Place {
    int firstLine;
    int caretLine;
    int caretColumn;
    int horizontal;
    bool operator==(const Place &) const = default;
};

void PrintTo(const Place &p, std::ostream *os)
{
    *os << "top " << p.firstLine << ", caret " << p.caretLine << ':' << p.caretColumn
        << ", scrolled " << p.horizontal;
}

Place placeOf(const SyntaxMemo *editor)
{
    const QTextCursor c = editor->textCursor();
    return {editor->cursorForPosition(QPoint(2, 2)).blockNumber(), c.blockNumber(),
            c.positionInBlock(), editor->horizontalScrollBar()->value()};
}

// Picks one setting after another near the end of the text, each by a click on an option and
// Return, while the editor stands near its end, scrolled sideways.
TEST_F(ChoosingTest, PicksNearTheEndKeepTheEditorsPlace)
{
    // A narrow editor: the comments of the lines run past its right edge.
    form->Splitter1->setSizes({700, 350});
    QTest::mouseClick(editor()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    key(Qt::Key_End, Qt::ControlModifier);
    const QList<TreeNode *> all = settings();
    const QList<TreeNode *> lastFive = all.mid(all.size() - 5);
    // The caret goes up to the line of the setting before those five, then to its end.
    const QString caretSetting = QStringLiteral("  CONFIG  ") + all[all.size() - 6]->text + " =";
    for (int i = 0; i < 30 && !editor()->textCursor().block().text().startsWith(caretSetting); ++i)
        key(Qt::Key_Up);
    ASSERT_TRUE(editor()->textCursor().block().text().startsWith(caretSetting));
    key(Qt::Key_End);
    const Place before = placeOf(editor());
    ASSERT_GT(before.firstLine, 0) << "the text is longer than the editor";
    ASSERT_GT(before.horizontal, 0);

    for (TreeNode *setting : lastFive) {
        TreeNode *option = otherOption(setting);
        ASSERT_NE(option, nullptr) << setting->text.toStdString();
        const QString text = editor()->toPlainText();
        click(option);
        key(Qt::Key_Return);
        EXPECT_TRUE(option->isChosen()) << option->text.toStdString();
        EXPECT_NE(editor()->toPlainText(), text) << "the pick regenerated the text";
        EXPECT_EQ(placeOf(editor()), before) << "after choosing " << setting->text.toStdString();
    }
    // An output option control regenerates the same device's text as well.
    const QString text = editor()->toPlainText();
    form->CommentColumn->setFocus();
    key(Qt::Key_Up);
    ASSERT_NE(editor()->toPlainText(), text);
    EXPECT_EQ(placeOf(editor()), before) << "after moving the comment column";
}

enum class NewText { AnotherDevice, SameDeviceAgain, AfterFileNew };

class NewTextTest : public ChoosingTest, public testing::WithParamInterface<NewText> {};

// A device loaded in place of the shown one starts its text at the top.
TEST_P(NewTextTest, StartsAtTheTop)
{
    QTest::mouseClick(editor()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    key(Qt::Key_End, Qt::ControlModifier);
    ASSERT_GT(placeOf(editor()).firstLine, 0);
    switch (GetParam()) {
    case NewText::AnotherDevice:
        typeDevice(QStringLiteral("10F200"));
        break;
    case NewText::SameDeviceAgain:
        typeDevice(Device);
        break;
    case NewText::AfterFileNew:
        key(Qt::Key_N, Qt::ControlModifier);
        ASSERT_TRUE(form->session().isEmpty());
        typeDevice(Device);
        break;
    }
    ASSERT_FALSE(form->session().isEmpty());
    EXPECT_EQ(placeOf(editor()), (Place{0, 0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Loads, NewTextTest,
                         testing::Values(NewText::AnotherDevice, NewText::SameDeviceAgain,
                                         NewText::AfterFileNew));

enum class Gesture { Return, KeypadEnter, Space, Delete, DoubleClick };
enum class Target { Option, ChosenOption, Setting };
enum class Effect { Chooses, Unselects, Nothing };

struct GestureCase {
    const char *name;
    Gesture gesture;
    Target target;
    Effect effect;
    bool togglesExpansion;
};

void PrintTo(const GestureCase &c, std::ostream *os)
{
    *os << c.name;
}

class GestureTest : public ChoosingTest, public testing::WithParamInterface<GestureCase> {
protected:
    // A vector: comparing two empty QLists of pointers hands memcmp null pointers, which the
    // undefined-behaviour sanitizer reports.
    std::vector<const TreeNode *> chosen() const
    {
        std::vector<const TreeNode *> out;
        form->session().tree().forEach([&](TreeNode *n) {
            if (n->isChosen())
                out.push_back(n);
            return true;
        });
        return out;
    }
};

// A node low in the tree, so that the tree is scrolled; focus, current node and scroll stay.
TEST_P(GestureTest, ActsAsThePopUpMenuAndKeepsTheTreeAsItWas)
{
    const GestureCase &c = GetParam();
    const QList<TreeNode *> all = settings();
    TreeNode *setting = all[all.size() - 8];
    TreeNode *option = otherOption(setting);
    ASSERT_NE(option, nullptr);
    if (c.target == Target::ChosenOption)
        form->ChooseOption(option);
    const TreeNode *target = c.target == Target::Setting ? setting : option;
    QTreeWidgetItem *item = form->itemOf(target);
    tree()->scrollToItem(item, QAbstractItemView::PositionAtCenter);
    click(target);
    ASSERT_GT(tree()->verticalScrollBar()->value(), 0);
    ASSERT_EQ(QApplication::focusWidget(), tree());
    ASSERT_EQ(tree()->currentItem(), item);
    const int scroll = tree()->verticalScrollBar()->value();
    const int across = tree()->horizontalScrollBar()->value();
    const bool expanded = item->isExpanded();
    const QString text = editor()->toPlainText();
    std::vector<const TreeNode *> marks = chosen();
    generations = 0;

    switch (c.gesture) {
    case Gesture::Return:
        key(Qt::Key_Return);
        break;
    case Gesture::KeypadEnter:
        key(Qt::Key_Enter, Qt::KeypadModifier);
        break;
    case Gesture::Space:
        key(Qt::Key_Space);
        break;
    case Gesture::Delete:
        key(Qt::Key_Delete);
        break;
    case Gesture::DoubleClick:
        QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, {}, onRow(target));
        break;
    }

    if (c.effect == Effect::Chooses && std::find(marks.begin(), marks.end(), option) == marks.end())
        marks.push_back(option);
    if (c.effect == Effect::Unselects)
        std::erase(marks, option);
    EXPECT_EQ(chosen(), marks);
    EXPECT_EQ(generations, c.effect == Effect::Nothing ? 0 : 1);
    const bool changesText = c.effect == Effect::Unselects ||
                             (c.effect == Effect::Chooses && c.target == Target::Option);
    EXPECT_EQ(editor()->toPlainText() != text, changesText) << "the text shows the change";
    EXPECT_EQ(item->isExpanded(), expanded != c.togglesExpansion);
    EXPECT_EQ(QApplication::focusWidget(), tree());
    EXPECT_EQ(tree()->currentItem(), item);
    EXPECT_EQ(tree()->verticalScrollBar()->value(), scroll);
    EXPECT_EQ(tree()->horizontalScrollBar()->value(), across);
}

INSTANTIATE_TEST_SUITE_P(
    Gestures, GestureTest,
    testing::Values(
        GestureCase{"ReturnChooses", Gesture::Return, Target::Option, Effect::Chooses, false},
        GestureCase{"KeypadEnterChooses", Gesture::KeypadEnter, Target::Option, Effect::Chooses,
                    false},
        GestureCase{"SpaceChooses", Gesture::Space, Target::Option, Effect::Chooses, false},
        GestureCase{"DoubleClickChoosesAndKeepsTheLinesShown", Gesture::DoubleClick, Target::Option,
                    Effect::Chooses, false},
        GestureCase{"ReturnOnTheChosenRegenerates", Gesture::Return, Target::ChosenOption,
                    Effect::Chooses, false},
        GestureCase{"DeleteUnselects", Gesture::Delete, Target::ChosenOption, Effect::Unselects,
                    false},
        GestureCase{"DeleteOnAnUnchosenDoesNothing", Gesture::Delete, Target::Option,
                    Effect::Nothing, false},
        GestureCase{"ReturnOnASettingDoesNothing", Gesture::Return, Target::Setting,
                    Effect::Nothing, false},
        GestureCase{"SpaceOnASettingDoesNothing", Gesture::Space, Target::Setting, Effect::Nothing,
                    false},
        GestureCase{"DoubleClickOnASettingFolds", Gesture::DoubleClick, Target::Setting,
                    Effect::Nothing, true}),
    [](const testing::TestParamInfo<GestureCase> &info) { return std::string(info.param.name); });

enum class Node { LongOption, ShortSetting, Register };

struct TipCase {
    const char *name;
    Node node;
    bool scrolledRight; // the tree scrolled as far right as it goes
    bool tipShown;      // else none appears
};

void PrintTo(const TipCase &c, std::ostream *os)
{
    *os << c.name;
}

class TipTest : public ChoosingTest, public testing::WithParamInterface<TipCase> {
protected:
    const TreeNode *node(Node which) const
    {
        const QList<TreeNode *> all = settings();
        switch (which) {
        case Node::LongOption: {
            const TreeNode *longest = nullptr;
            for (const TreeNode *s : all)
                for (int i = 0; i < s->childCount(); ++i)
                    if (!longest || s->child(i)->text.size() > longest->text.size())
                        longest = s->child(i);
            return longest;
        }
        case Node::ShortSetting:
            return *std::min_element(all.cbegin(), all.cend(), [](auto *a, auto *b) {
                return a->text.size() < b->text.size();
            });
        case Node::Register:
            return all.front()->parent();
        }
        return nullptr;
    }
};

// The pointer rests on a node; the tooltip that appears, if any, is read back.
TEST_P(TipTest, ShowsTheWholeTextOfACutOffNodeOnly)
{
    const TipCase &c = GetParam();
    const TreeNode *n = node(c.node);
    QTreeWidgetItem *item = form->itemOf(n);
    // In the middle, clear of the edges and the horizontal scroll bar.
    tree()->scrollToItem(item, QAbstractItemView::PositionAtCenter);
    QScrollBar *across = tree()->horizontalScrollBar();
    ASSERT_GT(across->maximum(), 0) << "some text runs past the tree's right edge";
    across->setValue(c.scrolledRight ? across->maximum() : 0);
    // The register's own tooltip, the value of its configuration word, stays.
    const QString expected = c.node == Node::Register ? item->toolTip(0) : n->text;
    ASSERT_FALSE(expected.isEmpty());

    // The pointer comes from the editor; a move that goes nowhere is no move.
    QTest::mouseMove(editor()->viewport());
    QTest::mouseMove(tree()->viewport(), QPoint(20, tree()->visualItemRect(item).center().y()));
    const bool shown = QTest::qWaitFor([] { return QToolTip::isVisible(); }, 2000);
    EXPECT_EQ(shown, c.tipShown);
    if (shown) {
        EXPECT_EQ(QToolTip::text(), expected);
    }
    QToolTip::hideText();
}

INSTANTIATE_TEST_SUITE_P(
    Tips, TipTest,
    testing::Values(TipCase{"LongOptionRunsPastTheEdge", Node::LongOption, false, true},
                    TipCase{"ShortSettingInView", Node::ShortSetting, false, false},
                    TipCase{"ShortSettingScrolledOutOnTheLeft", Node::ShortSetting, true, true},
                    TipCase{"RegisterKeepsItsWordTip", Node::Register, true, true}),
    [](const testing::TestParamInfo<TipCase> &info) { return std::string(info.param.name); });

// The splitter dragged by the pointer; the tree pane has the same width after a restart.
TEST_F(ChoosingTest, DraggedSplitterComesBackAfterARestart)
{
    // Positions in the splitter, which stays where it is while its handle moves.
    QSplitter *splitter = form->Splitter1;
    const QSplitterHandle *handle = splitter->handle(1);
    const int before = form->Panel1->width();
    const QPoint grip = handle->geometry().center();
    QTest::mousePress(splitter, Qt::LeftButton, {}, grip);
    QTest::mouseMove(splitter, grip + QPoint(150, 0));
    QTest::mouseRelease(splitter, Qt::LeftButton, {}, grip + QPoint(150, 0));
    const int dragged = form->Panel1->width();
    // Within the pixel of the handle that the pointer holds.
    EXPECT_NEAR(dragged, before + 150, 1);

    form->close();
    form = std::make_unique<TForm1>();
    form->FormCreate();
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_EQ(form->Panel1->width(), dragged);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
