/*
 * Tests ConfigSession as the window wires it: configNamesCopied feeds two sorted name lists,
 * generate counts regenerations and applyStyleAvailability records the style radios. Each fixture
 * moves the working directory into a temporary data folder, so load() finds a tree by device name,
 * and restores the old directory on teardown. Tests cover the marks a load sets, exclusive
 * choosing and unselecting, clearing, expanding, refused loads and a level error. The PackFolders
 * subclass adds two pack folders searched after the library, and checks which folder supplies a
 * tree and its words file.
 */
#include "configsession.h"
#include "orvexerror.h"
#include "taglist.h"
#include "testsupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// A session wired as the window wires it, working in a temporary data folder.
class Session : public testing::Test {
protected:
    // Each list starts with content of its own, so the name-list test can show that copied names
    // are added to it, kept sorted, and not put in its place.
    Session()
        : configBits(QStringList{QString()}),
          newConfigBits(QStringList{QStringLiteral("CLKOUTEN"), QStringLiteral("FOSC")})
    {
        previousDir = QDir::currentPath();
        // Must happen before any load, since loads look for trees relative to the working
        // directory.
        QDir::setCurrent(data.path());
        // Into sorted lists, as the MPASM lexer keeps them.
        session.configNamesCopied = [this](const ConfigNameLists &names) {
            for (const QString &name : names.configBits)
                configBits.add(name);
            for (const QString &name : names.newConfigBits)
                newConfigBits.add(name);
        };
        session.generate = [this] { ++generateRuns; };
        session.applyStyleAvailability = [this](const StyleAvailability &s) { styles = s; };
    }
    ~Session() override { QDir::setCurrent(previousDir); }

    // Every fixture is registered as device "X". An ASSERT failure inside this helper returns only
    // from the helper, not from the calling test.
    void load(const QString &fixture)
    {
        data.addFixtureTree(QStringLiteral("X"), fixture);
        ASSERT_TRUE(session.load(QStringLiteral("X")));
    }
    // Returns the first option (a level 3 node) with this text under a setting with this text, or
    // null; returning !found stops the walk at the first hit.
    TreeNode *find(const QString &setting, const QString &option) const
    {
        TreeNode *found = nullptr;
        session.tree().forEach([&](TreeNode *n) {
            if (n->level() == 3 && n->text == option && n->parent()->text == setting)
                found = n;
            return !found;
        });
        return found;
    }

    TestSupport::DataDir data;
    QString previousDir;
    TagList configBits;
    TagList newConfigBits;
    ConfigSession session;
    int generateRuns = 0;
    // All false at the start, so the style test sees only what the session reported through
    // applyStyleAvailability.
    StyleAvailability styles{false, false, false};
};

// Marks are flags: one option can be both chosen and the compiler default, as HS is.
TEST_F(Session, CopyMarksChoicesAndDefaults)
{
    load("multi_selected");
    using M = TreeNode::Mark;
    struct {
        const char *setting, *option;
        TreeNode::Marks marks;
    } expected[] = {
        {"OSC", "HS", M::Chosen | M::CompilerDefault}, // selected and Tessel
        {"OSC", "XT", M::Chosen},
        {"OSC", "RC", M::ChipDefault},       // "true " is not true
        {"BOREN", "On", M::CompilerDefault}, // Tessel beats default
        {"BOREN", "Off", {}},                // "Default" is another key
    };
    for (const auto &e : expected) {
        const TreeNode *n = find(e.setting, e.option);
        ASSERT_TRUE(n) << e.option;
        EXPECT_EQ(n->marks, e.marks) << e.option;
    }
    // A successful load regenerates the output once.
    EXPECT_EQ(generateRuns, 1);
}

TEST_F(Session, CopyFillsTheNameListsOnTopOfTheirStartContent)
{
    load("multi_selected");
    // The copied old-style symbols and new-style setting names are merged into the start content
    // in sorted order, e.g. OSC lands after the start entry FOSC.
    EXPECT_EQ(configBits.words(), QStringList({"", "_BOR_OFF_2L", "_BOR_ON_2L", "_OSC_HS_1H",
                                               "_OSC_RC_1H", "_OSC_XT_1H"}));
    EXPECT_EQ(newConfigBits.words(), QStringList({"BOREN", "CLKOUTEN", "FOSC", "OSC"}));
}

// Both availability checks look only at the first setting, and each load reports the radios'
// state. Note no_style, which has neither style, still reports newChecked true with both radios
// disabled.
TEST_F(Session, StyleAvailabilityFollowsTheFirstSetting)
{
    struct {
        const char *fixture;
        bool oldStyle, newStyle;
        StyleAvailability radios;
    } cases[] = {
        {"desc_lines", true, true, {true, true, true}},
        {"single_register", true, false, {false, true, false}}, // MCLRE's config does not count
        {"no_style", false, false, {false, false, true}},
    };
    for (const auto &c : cases) {
        // The same session is reused for every fixture, so it is cleared before each load.
        session.clear();
        load(c.fixture);
        EXPECT_EQ(OldStyleAvailable(session.tree()), c.oldStyle) << c.fixture;
        EXPECT_EQ(NewStyleAvailable(session.tree()), c.newStyle) << c.fixture;
        EXPECT_EQ(styles.newEnabled, c.radios.newEnabled) << c.fixture;
        EXPECT_EQ(styles.oldEnabled, c.radios.oldEnabled) << c.fixture;
        EXPECT_EQ(styles.newChecked, c.radios.newChecked) << c.fixture;
    }
}

// Choosing an option unchooses its siblings, expands its grandparent, selects it and regenerates;
// choosing a non-option changes none of that but still regenerates.
TEST_F(Session, ChooseOptionIsExclusiveAndAlwaysRegenerates)
{
    load("multi_selected");
    TreeNode *rc = find("OSC", "RC");
    // Collapsed first so the expansion checked below can only come from ChooseOption.
    rc->parent()->parent()->expanded = false;
    // Reset so the count below covers only ChooseOption, not the load.
    generateRuns = 0;
    session.ChooseOption(rc);
    EXPECT_TRUE(rc->isChosen());
    EXPECT_FALSE(find("OSC", "HS")->isChosen());
    EXPECT_FALSE(find("OSC", "XT")->isChosen());
    EXPECT_TRUE(rc->parent()->parent()->expanded);
    EXPECT_EQ(session.selectedNode(), rc);
    EXPECT_EQ(generateRuns, 1);

    TreeNode *setting = rc->parent();
    session.ChooseOption(setting); // not an option: marks stay, output is still rebuilt
    EXPECT_TRUE(rc->isChosen());
    EXPECT_EQ(session.selectedNode(), rc);
    EXPECT_EQ(generateRuns, 2);
}

// unselectSelected changes marks and regenerates only when the selected node is a chosen option.
// RC carries only ChipDefault, so the second call does nothing; XT is chosen.
TEST_F(Session, UnselectActsOnlyOnAChosenSelectedNode)
{
    load("multi_selected");
    generateRuns = 0;
    session.unselectSelected(); // nothing selected
    session.setSelectedNode(find("OSC", "RC"));
    session.unselectSelected(); // not chosen
    EXPECT_EQ(generateRuns, 0);
    session.setSelectedNode(find("OSC", "XT"));
    EXPECT_TRUE(session.popupActionsEnabled());
    session.unselectSelected();
    EXPECT_FALSE(find("OSC", "XT")->isChosen());
    EXPECT_EQ(generateRuns, 1);

    // The popup actions are enabled only for an option node; a setting node or no selection
    // disables them.
    session.setSelectedNode(find("OSC", "XT")->parent());
    EXPECT_FALSE(session.popupActionsEnabled());
    session.setSelectedNode(nullptr);
    EXPECT_FALSE(session.popupActionsEnabled());
}

TEST_F(Session, NewClearsTreeAndSelection)
{
    load("multi_selected");
    session.setSelectedNode(find("OSC", "XT"));
    session.clear();
    EXPECT_TRUE(session.isEmpty());
    EXPECT_EQ(session.selectedNode(), nullptr);
}

TEST_F(Session, ExpandToLevelTwoHidesOptions)
{
    load("desc_lines");
    // Level 2 means roots and level-1 nodes stay expanded and every deeper node, including each
    // setting, is collapsed, so options are hidden.
    session.expandToLevel(2);
    session.tree().forEach([](TreeNode *n) {
        EXPECT_EQ(n->expanded, n->level() < 2) << n->text.toStdString();
        return true;
    });
}

// A name starting with ';', a device with no tree file and an empty tree file each make load
// return false, leave the session empty and regenerate nothing.
TEST_F(Session, NothingLoadsForCommentsMissingOrEmptyFiles)
{
    data.writeTree(QStringLiteral("EMPTY"), QByteArray());
    EXPECT_FALSE(session.load(QStringLiteral(";X")));
    EXPECT_FALSE(session.load(QStringLiteral("NOPE")));
    EXPECT_FALSE(session.load(QStringLiteral("EMPTY")));
    EXPECT_TRUE(session.isEmpty());
    EXPECT_EQ(generateRuns, 0);
}

// The error reaches the caller as an exception; the view's tree stays empty while the loader's own
// tree still holds the 4 nodes it read.
TEST_F(Session, LevelErrorLoadsNothingIntoTheView)
{
    data.addFixtureTree(QStringLiteral("BAD"), QStringLiteral("level_error"));
    EXPECT_THROW(session.load(QStringLiteral("BAD")), OrvexError);
    EXPECT_TRUE(session.isEmpty());
    EXPECT_EQ(session.loaderTree().nodeCount(), 4);
}

} // namespace

namespace {

// The library in the working directory and two pack folders after it.
class PackFolders : public Session {
protected:
    // Search order: the working-directory library, then these two folders in the order given.
    PackFolders() { session.setPackFolders({first.path(), second.path()}); }
    QString loadedRoot(const QString &mcu)
    {
        session.clear();
        if (!session.load(mcu))
            return QStringLiteral("(nothing)");
        // The top node's text is the first line of the tree file, which in these tests names the
        // folder the tree came from.
        return session.tree().first()->text;
    }
    // Builds a minimal tab-indented tree: a top line, CONFIG, setting WDTE, option ON and the
    // option's config attribute line.
    static QByteArray tree(const char *top)
    {
        return QByteArray(top) + "\n\tCONFIG\n\t\tWDTE\n\t\t\tON\n\t\t\t\tconfig = WDTE = ON\n";
    }
    TestSupport::DataDir first;
    TestSupport::DataDir second;
};

TEST_F(PackFolders, TheLibraryFirstThenEachPackInOrder)
{
    data.writeTree(QStringLiteral("16F84"), tree("library 16F84"));
    first.writeTree(QStringLiteral("16F84"), tree("first pack 16F84"));
    first.writeTree(QStringLiteral("18F47Q43"), tree("first pack 18F47Q43"));
    second.writeTree(QStringLiteral("18F47Q43"), tree("second pack 18F47Q43"));
    second.writeTree(QStringLiteral("16F18877"), tree("second pack 16F18877"));

    // The library copy wins over the first pack's 16F84; 18F47Q43 comes from the first pack, not
    // the second; 16F18877 exists only in the second.
    EXPECT_EQ(loadedRoot(QStringLiteral("16F84")), QStringLiteral("library 16F84"));
    EXPECT_EQ(loadedRoot(QStringLiteral("18F47Q43")), QStringLiteral("first pack 18F47Q43"));
    EXPECT_EQ(loadedRoot(QStringLiteral("16F18877")), QStringLiteral("second pack 16F18877"));
    EXPECT_EQ(loadedRoot(QStringLiteral("16F99")), QStringLiteral("(nothing)"));
    // A leading ';' makes the name a comment even when a pack holds a tree under the rest of it.
    EXPECT_EQ(loadedRoot(QStringLiteral(";18F47Q43")), QStringLiteral("(nothing)"));
    // deviceFolder reports the folder the tree would be loaded from, here the second pack.
    EXPECT_EQ(session.deviceFolder(QStringLiteral("16F18877")), second.path());
}

// The words file is looked up under PIC/PIC<device>.words in the same folder as the tree. The
// first pack has words for 16F84, but the library's tree is the one loaded, so none are used.
TEST_F(PackFolders, WordsComeFromTheFolderTheTreeCameFrom)
{
    const QByteArray words = "WORD CONFIG 0x2007 0x1 0x1\nSETTING WDTE 0x1\nOPTION ON 0x1 -\n";
    data.writeTree(QStringLiteral("16F84"), tree("library 16F84"));
    first.writeTree(QStringLiteral("16F84"), tree("first pack 16F84"));
    first.writeFile(QStringLiteral("PIC/PIC16F84.words"), words);
    first.writeTree(QStringLiteral("18F47Q43"), tree("first pack 18F47Q43"));
    first.writeFile(QStringLiteral("PIC/PIC18F47Q43.words"), words);

    // A library device without words does not borrow a pack's.
    ASSERT_TRUE(session.load(QStringLiteral("16F84")));
    EXPECT_TRUE(session.words().isEmpty());
    session.clear();
    ASSERT_TRUE(session.load(QStringLiteral("18F47Q43")));
    ASSERT_EQ(session.words().words().size(), 1);
    // The address comes from the WORD line's first number in the words file written above.
    EXPECT_EQ(session.words().words().first().address, 0x2007u);
}

} // namespace
