#pragma once

#include <QString>
#include <vector>

class Tree;
class TreeNode;

// One entry of the config-name pop-up: an option of the setting a configuration name in the
// generated text belongs to.
struct ConfigNameMenuEntry {
    // What the entry's icon shows: the option's mark, or the value the tagged name stands for.
    enum Icon { NoIcon, Chosen, CompilerDefault, ChipDefault, CurrentValue };

    QString caption;
    Icon icon = NoIcon;
    TreeNode *option = nullptr;
};

// The caption of one entry: the value, then "; " and the description. Descriptions of values under
// 20 characters start in column 21 and those of values of 20 to 29 characters in column 31, so the
// pop-up's fixed-pitch captions line up; a longer value is followed by one blank. Leading and
// trailing blanks are removed.
QString configNameCaption(const QString &value, const QString &description);

// The entries for a pressed smart tag. `clickedName` is the tagged token's text, `ruleName` the
// display name of its rule ("Config Bits" shows the old-style symbols, "NewStyle Config Bits" the
// CONFIG values). The setting is the one of the first node in pre-order that matches the name: an
// old-style name (leading "_") by substring in any node's text, any name by equal text. No match,
// or a match without the options where they should be, gives no entries.
std::vector<ConfigNameMenuEntry> BuildConfigNameMenu(const Tree &tree, const QString &clickedName,
                                                     const QString &ruleName);
