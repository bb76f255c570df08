#pragma once

#include <QString>

class Tree;
class TreeNode;

// An option found by the names people type: the setting as the tree names it, the option by its
// whole text in the tree ("HS - HS oscillator") or by the value its CONFIG assignment names
// ("HS" of "FOSC = HS"), ignoring case.
struct OptionByName {
    TreeNode *option = nullptr;
    QString error; // why nothing was found, naming the setting's valid names
};

// The first setting of that name in pre-order; its option of that text, else of that value name.
OptionByName findOptionByName(const Tree &tree, const QString &setting, const QString &option);
