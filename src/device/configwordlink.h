#pragma once

#include "configwords.h"

#include <QList>
#include <optional>

class Tree;
class TreeNode;

// Ties the configuration tree's option nodes to the device's words: an option node is the word
// option of the same register and setting whose value its "config" assignment names, or whose
// symbols hold its "__config" or "legacy" symbol.

std::optional<ConfigChoice> wordChoice(const ConfigWords &words, const TreeNode *option);

TreeNode *treeOption(const Tree &tree, const ConfigWords &words, const ConfigChoice &choice);

// What the tree says each field holds: the chosen option, else the compiler default; a setting
// without either keeps the chip default of its word.
QList<ConfigChoice> treeChoices(const ConfigWords &words, const Tree &tree);
