/*
 * Rebuilds the editor's text in one pass. C style hands the whole job to CStyleBlocks and returns.
 * The assembler styles put old- or new-style blocks between an optional header line and an
 * optional processor check. The check is an #IF on the processor name before the blocks and, after
 * them, an #IFNDEF that raises an error when no block defined MCU_FOUND.
 */
#include "generator.h"

#include "cstyleblocks.h"
#include "newstyleblocks.h"
#include "oldstyleblocks.h"
#include "styleavailability.h"
#include "treenode.h"

namespace {

constexpr int HeaderLength = 80;

} // namespace

void generateText(const Tree &tree, const OutputOptions &options, OutputSink &editor,
                  QStringList &errorLines)
{
    // An empty tree returns before the pane is cleared, so the previous text stays.
    if (tree.isEmpty())
        return;
    editor.clearLines();

    const GenerationContext context{tree, options, editor, errorLines};
    if (options.style == OutputStyle::C) {
        // C text is for the compiler alone: no BASIC block, no processor guard, its own header.
        CStyleBlocks blocks(context);
        if (options.longLines)
            blocks.generateLongLines();
        else
            blocks.generateOnePerLine();
        return;
    }

    if (options.headers) {
        // Exactly 80 characters for any name; a very long name cuts into the words.
        const QString header = QStringLiteral(";----[") + options.mcuName +
                               QStringLiteral(" Hardware Configuration]") +
                               QString(53, QLatin1Char('-'));
        // The fixed parts take 6 + 24 characters and 53 dashes are always added, so the text is at
        // least 83 long and the cut to 80 always applies. For "PIC16F84A" (9 characters), 39
        // characters come before the dashes and 41 dashes remain.
        editor.appendLine(header.left(HeaderLength));
    }
    // The processor check is written only for Tessel 3 output.
    const bool guard = options.verifyMcu && options.tessel3;
    if (guard) {
        editor.appendLine(QStringLiteral("#IF __PROCESSOR__ = \"") + options.mcuName +
                          QLatin1Char('"'));
        editor.appendLine(QStringLiteral("  #DEFINE MCU_FOUND 1"));
    }

    if (options.style == OutputStyle::Old) {
        if (OldStyleAvailable(tree)) {
            OldStyleBlocks blocks(context);
            if (options.longLines)
                blocks.GenerateOldALLButtonClick();
            else
                blocks.GenerateOldOnePerLine();
        } else {
            editor.appendLine(QStringLiteral("Old Style __config not available for this MCU"));
        }
    } else if (NewStyleAvailable(tree)) {
        NewStyleBlocks blocks(context);
        if (options.longLines)
            blocks.GenerateNewLongLines();
        else
            blocks.GenerateALLButtonClick();
    }

    if (guard) {
        editor.appendLine(QStringLiteral("#ENDIF"));
        editor.appendLine(QString());
        if (options.headers) {
            editor.appendLine(QStringLiteral(";----[Verify Configs have been specified for "
                                             "Selected Processor]----------------"));
            editor.appendLine(QStringLiteral(
                ";       Note: Only include this routine once, after all #CONFIG blocks"));
        }
        editor.appendLine(QStringLiteral("#IFNDEF MCU_FOUND"));
        editor.appendLine(
            QStringLiteral("  #ERROR \"No CONFIGs found for [\" + __PROCESSOR__ +\"]\""));
        editor.appendLine(QStringLiteral("#ENDIF"));
        editor.appendLine(QString());
    }
}
