/*
 * Holds the loaded device and the edits made to it. load finds the tree file in the data folder or
 * the first pack folder that has it, reads it into the loader tree with the device's words, and
 * copies the first top-level node into the visible tree. It then regenerates and expands down to
 * the options. Choosing and unchoosing change the chosen marks and call the generate callback; the
 * other two callbacks run at the end of every copy. The selected node points into the visible
 * tree, so clear resets it before clearing that tree.
 */
#include "configsession.h"

#include "configtreefile.h"
#include "filesystempath.h"

#include <QFileInfo>
#include <vector>

namespace {

// The text from two characters after the first "=" (the whole text after the first character
// when there is no "="), as the name lists take it from an attribute line.
QString afterEquals(const QString &text)
{
    return text.mid(text.indexOf(QLatin1Char('=')) + 2);
}

} // namespace

QString ConfigSession::treeFilePath(const QString &mcuName)
{
    // Relative to a data or pack folder: "16F628A" gives "PIC\PIC16F628A.cfgtree".
    return QStringLiteral("PIC\\PIC") + mcuName + QStringLiteral(".cfgtree");
}

std::optional<QString> ConfigSession::deviceFolder(const QString &mcuName) const
{
    if (mcuName.isEmpty() || mcuName.startsWith(QLatin1Char(';')))
        return std::nullopt;
    const QString path = treeFilePath(mcuName);
    if (QFileInfo::exists(toFileSystemPath(path, m_dataFolder)))
        return m_dataFolder;
    // Empty pack entries are skipped, since an empty folder resolves against the working
    // directory.
    for (const QString &folder : m_packFolders) {
        if (!folder.isEmpty() && QFileInfo::exists(toFileSystemPath(path, folder)))
            return folder;
    }
    return std::nullopt;
}

bool ConfigSession::load(const QString &mcuName)
{
    m_loader.clear();
    ConfigWords words;
    if (const std::optional<QString> folder = deviceFolder(mcuName)) {
        LoadConfigTreeFile(treeFilePath(mcuName), m_loader, *folder);
        words = ConfigWords::load(mcuName, *folder);
    }
    // The words are stored only when a tree was loaded, so a load that finds nothing keeps the
    // previous words.
    if (m_loader.isEmpty())
        return false;
    m_words = std::move(words);

    const TreeNode *source = m_loader.first();
    TreeNode *device = m_tree.appendTopLevel(source->text);
    CopyConfigTree(device, source);
    runGenerate();
    expandToLevel(3);
    return true;
}

void ConfigSession::clear()
{
    m_selected = nullptr;
    m_tree.clear();
    m_words = {};
}

void ConfigSession::CopyConfigTree(TreeNode *destination, const TreeNode *source)
{
    ConfigNameLists names;
    if (source->hasChildren()) {
        // Pre-order copy with an explicit stack: device files may nest deeper than the call stack.
        struct Frame {
            TreeNode *destination;
            const TreeNode *source;
            int next;
        };
        // Each frame holds the index of the next source child to copy and is popped once all its
        // children are copied. `frame` refers into the vector, and push_back may reallocate, so it
        // is fetched again on every pass and never used after the push.
        std::vector<Frame> stack{{destination, source, 0}};
        while (!stack.empty()) {
            Frame &frame = stack.back();
            if (frame.next >= frame.source->childCount()) {
                stack.pop_back();
                continue;
            }
            const TreeNode *c = frame.source->child(frame.next++);
            TreeNode *d = frame.destination->appendChild(c->text);
            const QString trueText = QStringLiteral("true");
            if (FindAttribute(c, QStringLiteral("selected")) == trueText)
                d->setChosen(true);
            // "Tessel" wins over "default", so a node gets at most one of the two default marks
            // here.
            if (FindAttribute(c, QStringLiteral("Tessel")) == trueText)
                d->marks |= TreeNode::Mark::CompilerDefault;
            else if (FindAttribute(c, QStringLiteral("default")) == trueText)
                d->marks |= TreeNode::Mark::ChipDefault;

            if (c->text.contains(QLatin1String("legacy")) ||
                c->text.contains(QLatin1String("__config")))
                names.configBits.append(afterEquals(c->text));
            // The setting's text (the source parent) is added once for each of its options with a
            // config attribute, so settings repeat.
            if (!FindAttribute(c, QStringLiteral("config")).isEmpty())
                names.newConfigBits.append(frame.source->text);

            if (c->hasChildren())
                stack.push_back({d, c, 0});
        }
    }
    // Both callbacks run even when the source has no children; the name lists are then empty.
    if (configNamesCopied)
        configNamesCopied(names);
    if (applyStyleAvailability)
        applyStyleAvailability(styleAvailability(m_tree));
}

void ConfigSession::ChooseOption(TreeNode *node)
{
    // Only a level-3 node with children, an option with attribute lines, is chosen. Its siblings
    // lose the mark first so the setting keeps one choice, and its ancestors are expanded so it
    // shows.
    if (node && node->level() == 3 && node->hasChildren()) {
        TreeNode *setting = node->parent();
        for (int i = 0; i < setting->childCount(); ++i) {
            if (setting->child(i)->isChosen())
                setting->child(i)->setChosen(false);
        }
        node->setChosen(true);
        for (TreeNode *a = node->parent(); a; a = a->parent())
            a->expanded = true;
        m_selected = node;
    }
    runGenerate();
}

void ConfigSession::chooseOnly(const QList<TreeNode *> &options)
{
    // Every node is cleared, settings and attribute lines included, before the given options are
    // marked.
    m_tree.forEach([](TreeNode *node) {
        node->setChosen(false);
        return true;
    });
    for (TreeNode *option : options)
        option->setChosen(true);
    runGenerate();
}

void ConfigSession::unselectSelected()
{
    if (m_selected && m_selected->isChosen()) {
        m_selected->setChosen(false);
        runGenerate();
    }
}

bool ConfigSession::popupActionsEnabled() const
{
    return m_selected && m_selected->level() == 3 && m_selected->hasChildren();
}

void ConfigSession::expandToLevel(int level)
{
    if (m_tree.isEmpty())
        return;
    m_tree.forEach([level](TreeNode *n) {
        // With level 3, only levels 1 and 2 are expanded: options are visible, their attribute
        // lines are not.
        n->expanded = n->level() < level;
        return true;
    });
}

void ConfigSession::runGenerate()
{
    if (generate)
        generate();
}
