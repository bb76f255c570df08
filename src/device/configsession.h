#pragma once

#include "configwords.h"
#include "styleavailability.h"
#include "treenode.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The configuration names a device copy found, in tree order (repeats included).
struct ConfigNameLists {
    QStringList configBits;    // old-style names: the text after "= " of legacy/__config lines
    QStringList newConfigBits; // new-style setting names: settings with a "config" option
};

// The loaded device: the loader tree, the visible configuration tree with its marks, expansion and
// selected node, and the operations that load, clear and choose. The owner connects the callbacks:
// regeneration, the style choice, and where the configuration names of a copied device go.
class ConfigSession {
public:
    std::function<void()> generate;
    std::function<void(const StyleAvailability &)> applyStyleAvailability;
    std::function<void(const ConfigNameLists &)> configNamesCopied;

    const Tree &loaderTree() const { return m_loader; }
    const Tree &tree() const { return m_tree; }
    Tree &tree() { return m_tree; }
    bool isEmpty() const { return m_tree.isEmpty(); }
    // The loaded device's configuration words; empty when the library has none for it.
    const ConfigWords &words() const { return m_words; }

    TreeNode *selectedNode() const { return m_selected; }
    void setSelectedNode(TreeNode *node) { m_selected = node; }

    // The folder the relative data paths ("PIC\...") are resolved against; empty: the working
    // directory.
    const QString &dataFolder() const { return m_dataFolder; }
    void setDataFolder(const QString &folder) { m_dataFolder = folder; }

    // Folders laid out like the library that hold the installed packs' devices, searched after
    // the library in this order.
    const QStringList &packFolders() const { return m_packFolders; }
    void setPackFolders(const QStringList &folders) { m_packFolders = folders; }
    // The folder whose tree the device is read from: the library's when it has the device (it is
    // the one checked against the assembler), else the first pack folder that has it. Empty
    // names the working directory; nullopt: no folder has the device.
    std::optional<QString> deviceFolder(const QString &mcuName) const;

    static QString treeFilePath(const QString &mcuName);

    // Loads the device named `mcuName` with its words, regenerates and expands down to the
    // options. Returns false when nothing was loaded (a ";" name, a missing or empty file). Throws
    // OrvexError on an open or level error or a malformed words file, with the view untouched.
    bool load(const QString &mcuName);

    // Clears the tree and the selection.
    void clear();

    // Copies the loader subtree with its marks, reports the configuration names it found, then
    // the style availability.
    void CopyConfigTree(TreeNode *destination, const TreeNode *source);

    // Marks an option with attribute lines as the choice of its setting; always regenerates.
    void ChooseOption(TreeNode *node);
    // Gives exactly these options the chosen mark, removing it from every other node, and
    // regenerates once.
    void chooseOnly(const QList<TreeNode *> &options);
    // Removes the chosen mark from the selected node, if it carries one, and regenerates.
    void unselectSelected();
    // Whether "Select" and "Unselect" of the tree's pop-up act on the selected node.
    bool popupActionsEnabled() const;

    // Collapses the tree, then expands every node above `level` (1 = registers ... 4 = attributes).
    void expandToLevel(int level);

private:
    void runGenerate();

    Tree m_loader;
    Tree m_tree;
    TreeNode *m_selected = nullptr;
    QString m_dataFolder;
    QStringList m_packFolders;
    ConfigWords m_words;
};
