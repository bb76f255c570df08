/*
 * Writes new-style CONFIG lines for the options of every level-2 tree node, either one line per
 * option with its description as a comment, or packed into comma-separated lines of at most 80
 * characters. Both paths first open a frame, which refuses when the device has no new-style names.
 * Otherwise the frame writes a Tessel 3 #CONFIG opener or a pic-as or MPASM header and picks the
 * lexer, and on closing it writes #ENDCONFIG for Tessel 3 only. The packing path builds its line
 * in m_openLine and m_lineOpen, which are reset before a run and flushed after it.
 */
#include "newstyleblocks.h"

#include "commentcolumn.h"
#include "configtreefile.h"
#include "effectiveoptions.h"
#include "styleavailability.h"
#include "treenode.h"

namespace {

constexpr int MaxPackedLength = 80;

} // namespace

QString RemoveSpaces(const QString &text)
{
    QString result = text;
    // Packed items are joined with ", ", so spaces inside an item's config text are dropped: "FOSC
    // = HS" becomes "FOSC=HS".
    result.remove(QLatin1Char(' '));
    return result;
}

bool NewStyleBlocks::openFrame()
{
    if (!NewStyleAvailable(m_context.tree))
        return false;
    // With neither Tessel 3 nor headers, nothing is written and the lexer is left as it was.
    if (m_context.options.tessel3) {
        m_context.editor.appendLine(QStringLiteral("#CONFIG"));
        m_context.editor.setLexerByName(QStringLiteral("Tessel"));
    } else if (m_context.options.headers && m_context.options.dialect == AssemblerDialect::PicAs) {
        // A pic-as source names its processor and includes the compiler's header itself.
        m_context.editor.appendLine(QStringLiteral("PROCESSOR ") + m_context.options.mcuName);
        m_context.editor.appendLine(QStringLiteral("#include <xc.inc>"));
        m_context.editor.appendLine(QString());
        m_context.editor.setLexerByName(QStringLiteral("MPASM"));
    } else if (m_context.options.headers) {
        m_context.editor.appendLine(QStringLiteral(";  Note: With Tessel versions prior to 3.0"));
        m_context.editor.appendLine(QStringLiteral(";        These lines must be placed in the ") +
                                    m_context.options.mcuName + QStringLiteral(".inc file"));
        m_context.editor.appendLine(
            QStringLiteral(";        in your Tessel folder, replacing any existing CONFIG lines."));
        m_context.editor.setLexerByName(QStringLiteral("MPASM"));
    }
    return true;
}

void NewStyleBlocks::closeFrame()
{
    if (m_context.options.tessel3) {
        m_context.editor.appendLine(QStringLiteral("#ENDCONFIG"));
        m_context.editor.appendLine(QString());
    }
}

void NewStyleBlocks::GenerateALLButtonClick()
{
    if (!openFrame())
        return;
    m_context.tree.forEach([this](TreeNode *node) {
        if (node->level() == 2) {
            for (const TreeNode *option :
                 effectiveOptions(node, ChipDefaultTier::FirstDefaultWithConfig))
                EmitNewOption(option);
        }
        // Returning true lets the walk go on through every node.
        return true;
    });
    closeFrame();
}

void NewStyleBlocks::EmitNewOption(const TreeNode *option)
{
    const QString text =
        QStringLiteral("  CONFIG  ") + FindAttribute(option, QStringLiteral("config"));
    m_context.editor.appendLine(newStyleLine(text, m_context.commentsOn(),
                                             m_context.options.commentColumn,
                                             FindAttribute(option, QStringLiteral("desc"))));
}

void NewStyleBlocks::GenerateNewLongLines()
{
    if (!openFrame())
        return;
    m_openLine.clear();
    m_lineOpen = false;
    m_context.tree.forEach([this](TreeNode *node) {
        if (node->level() == 2) {
            for (const TreeNode *option :
                 effectiveOptions(node, ChipDefaultTier::FirstDefaultWithConfig))
                PackNewOption(option);
        }
        return true;
    });
    if (m_lineOpen)
        FlushNewLine();
    closeFrame();
}

void NewStyleBlocks::PackNewOption(const TreeNode *option)
{
    const QString item = RemoveSpaces(FindAttribute(option, QStringLiteral("config")));
    // The 2 counts the ", " separator. With an open line "  CONFIG  FOSC=HS" (17) and the item
    // "WDTE=OFF" (8), 17 + 8 + 2 = 27 stays within 80, so the item is appended.
    if (m_lineOpen && m_openLine.size() + item.size() + 2 > MaxPackedLength)
        FlushNewLine(); // a fresh line always takes the item, however long it is
    if (m_lineOpen) {
        m_openLine += QStringLiteral(", ") + item;
    } else {
        m_openLine = QStringLiteral("  CONFIG  ") + item;
        m_lineOpen = true;
    }
}

void NewStyleBlocks::FlushNewLine()
{
    if (m_lineOpen)
        m_context.editor.appendLine(m_openLine);
    m_lineOpen = false;
}
