#pragma once

#include "generationcontext.h"

#include <QString>

class TreeNode;

// C for the XC8 compiler: "#pragma config NAME = VALUE" lines built from the options' "config"
// assignments, for the same options as the new style writes. One per line, each word's lines
// under a "// CONFIG1L" line with an optional "// setting (option)" comment; or the word's
// assignments packed into comma-separated lines of at most 80 characters.
class CStyleBlocks {
public:
    explicit CStyleBlocks(const GenerationContext &context) : m_context(context) {}

    void generateOnePerLine();
    void generateLongLines();

private:
    void emitOption(const TreeNode *setting, const TreeNode *option);
    void packOption(const TreeNode *option);
    void flushLine();
    bool assignment(const TreeNode *option, QString &config);
    void openFrame();
    void closeFrame();

    GenerationContext m_context;
    QString m_register;
    bool m_registerOpen = false; // one per line: the register's "// NAME" line is written
    bool m_anyRegister = false;
    QString m_openLine;
    bool m_lineOpen = false;
};
