#include "cstyleblocks.h"

#include "commentcolumn.h"
#include "configtreefile.h"
#include "effectiveoptions.h"
#include "styleavailability.h"
#include "treenode.h"

namespace {

constexpr int MaxPackedLength = 80;
const QString Pragma = QStringLiteral("#pragma config ");

} // namespace

void CStyleBlocks::openFrame()
{
    // The pane switches to the C lexer whether or not headers are on.
    m_context.editor.setLexerByName(QStringLiteral("C"));
    if (m_context.options.headers) {
        m_context.editor.appendLine(QStringLiteral("// PIC") + m_context.options.mcuName +
                                    QStringLiteral(" Configuration Bit Settings"));
        m_context.editor.appendLine(QString());
    }
}

void CStyleBlocks::closeFrame()
{
    if (m_context.options.headers) {
        m_context.editor.appendLine(QString());
        // The compiler takes the configuration only before the first include that needs it.
        m_context.editor.appendLine(
            QStringLiteral("// #pragma config lines go before the project's own #include lines;"));
        m_context.editor.appendLine(QStringLiteral("// #include <xc.h> follows them."));
    }
}

// An option written by the first tiers may lack an assignment; C has no empty #pragma config, so
// it is listed in the error pane as the old style lists options without a name.
bool CStyleBlocks::assignment(const TreeNode *option, QString &config)
{
    config = FindAttribute(option, QStringLiteral("config")).trimmed();
    if (!config.isEmpty())
        return true;
    m_context.errorLines.append(option->text + QStringLiteral(" Not Found"));
    return false;
}

void CStyleBlocks::generateOnePerLine()
{
    if (!NewStyleAvailable(m_context.tree))
        return;
    openFrame();
    m_context.tree.forEach([this](TreeNode *node) {
        if (node->level() == 1) {
            // The word's comment line waits for its first written option, so a word whose options
            // are all skipped gets none.
            m_register = node->text;
            m_registerOpen = false;
        } else if (node->level() == 2) {
            for (const TreeNode *option :
                 effectiveOptions(node, ChipDefaultTier::FirstDefaultWithConfig))
                emitOption(node, option);
        }
        return true;
    });
    closeFrame();
}

void CStyleBlocks::emitOption(const TreeNode *setting, const TreeNode *option)
{
    QString config;
    if (!assignment(option, config))
        return;
    if (!m_registerOpen) {
        // A blank line separates groups, but never comes before the first.
        if (m_anyRegister)
            m_context.editor.appendLine(QString());
        m_context.editor.appendLine(QStringLiteral("// ") + m_register);
        m_registerOpen = true;
        m_anyRegister = true;
    }
    const QString text = Pragma + config;
    if (!m_context.commentsOn()) {
        m_context.editor.appendLine(text);
        return;
    }
    QString about = FindAttribute(setting, QStringLiteral("desc"));
    // The setting's text stands in when it has no "desc".
    if (about.isEmpty())
        about = setting->text;
    const QString desc = FindAttribute(option, QStringLiteral("desc"));
    if (!desc.isEmpty())
        about += QStringLiteral(" (") + desc + QLatin1Char(')');
    // For the setting "Oscillator" with option desc "HS", the comment is "// Oscillator (HS)"
    // placed at the comment column.
    m_context.editor.appendLine(
        commentAtColumn(text, m_context.options.commentColumn, QStringLiteral("// ") + about));
}

void CStyleBlocks::generateLongLines()
{
    if (!NewStyleAvailable(m_context.tree))
        return;
    openFrame();
    m_context.tree.forEach([this](TreeNode *node) {
        if (node->level() == 1) {
            // Each word starts its own lines, as the one-per-line groups do.
            flushLine();
        } else if (node->level() == 2) {
            for (const TreeNode *option :
                 effectiveOptions(node, ChipDefaultTier::FirstDefaultWithConfig))
                packOption(option);
        }
        return true;
    });
    flushLine();
    closeFrame();
}

void CStyleBlocks::packOption(const TreeNode *option)
{
    QString item;
    if (!assignment(option, item))
        return;
    if (m_lineOpen && m_openLine.size() + item.size() + 2 > MaxPackedLength)
        flushLine(); // a fresh line always takes the item, however long it is
    if (m_lineOpen) {
        m_openLine += QStringLiteral(", ") + item;
    } else {
        m_openLine = Pragma + item;
        m_lineOpen = true;
    }
}

void CStyleBlocks::flushLine()
{
    if (m_lineOpen)
        m_context.editor.appendLine(m_openLine);
    // The flag is reset even when no line was open, so calling this twice writes nothing more.
    m_lineOpen = false;
}
