/*
 * Implements the device commands. devices prints the catalogue's entries merged with those of the
 * packs. tree loads one MCU through CliDevice and prints the visible part of its configuration
 * tree, then whether each output style is available and the lexer's configuration-name words.
 * scramble and unscramble pass one file's bytes through Scrambler::transform into another file.
 * Each command prints its own error and returns ExitOk or ExitFailure. A wrong number of arguments
 * throws UsageError for main to report with the usage text.
 */
#include "clicommands.h"
#include "clidevice.h"
#include "clipacks.h"
#include "devicecatalogue.h"
#include "orvexerror.h"
#include "scrambler.h"
#include "taglist.h"
#include "treenode.h"

#include <QFile>
#include <vector>

namespace {

// The listing's mark columns: the window's state image and image numbers, which scripts compare.
int stateColumn(const TreeNode &node)
{
    return node.isChosen() ? 4 : -1;
}

int imageColumn(const TreeNode &node)
{
    // CompilerDefault is tested first, so a node carrying both marks reports 2, never 6.
    if (node.marks.testFlag(TreeNode::Mark::CompilerDefault))
        return 2;
    return node.marks.testFlag(TreeNode::Mark::ChipDefault) ? 6 : 0;
}

} // namespace

int runDevices(const QStringList &args)
{
    if (!args.isEmpty())
        throw UsageError{QStringLiteral("devices takes no arguments")};
    DeviceCatalogue catalogue;
    try {
        // A catalogue that cannot be loaded ends the command before any pack is scanned, so
        // nothing reaches stdout.
        LoadDeviceCatalogue(catalogue, DeviceCataloguePath, cliDataFolder());
    } catch (const OrvexError &e) {
        printErr(e.message());
        return ExitFailure;
    }
    // Pack errors are reported but do not fail the command; the pack folders are still merged into
    // the listing.
    for (const PackInfo &pack : cliPacks()) {
        for (const QString &error : pack.errors)
            printErr(error);
    }
    const QStringList entries =
        mergeCatalogueEntries(catalogue.entries, packCatalogueEntries(cliPackFolders()));
    for (const QString &entry : entries)
        printOut(entry);
    return ExitOk;
}

int runTree(const QStringList &args)
{
    if (args.size() != 1)
        throw UsageError{QStringLiteral("tree needs exactly one MCU name")};
    CliDevice device;
    if (!device.load(args.first()))
        return ExitFailure;

    const ConfigSession &session = device.document.session();
    // The nodes the window shows after the load: those whose ancestors are all expanded.
    std::vector<const TreeNode *> stack{session.tree().first()};
    while (!stack.empty()) {
        const TreeNode *node = stack.back();
        stack.pop_back();
        printOut(QStringLiteral("%1\t%2\t%3\t%4")
                     .arg(node->level())
                     .arg(stateColumn(*node))
                     .arg(imageColumn(*node))
                     .arg(node->text));
        if (node->expanded) {
            for (int i = node->childCount() - 1; i >= 0; --i)
                stack.push_back(node->child(i));
        }
    }
    printOut(QStringLiteral("old-style\t%1").arg(OldStyleAvailable(session.tree()) ? 1 : 0));
    printOut(QStringLiteral("new-style\t%1").arg(NewStyleAvailable(session.tree()) ? 1 : 0));
    // Each line is a label followed by the words, tab-separated; with no words it is the label and
    // one tab.
    printOut(QStringLiteral("ConfigBits\t") +
             device.document.oldStyleNames()->words().join(QLatin1Char('\t')));
    printOut(QStringLiteral("NewConfigBits\t") +
             device.document.newStyleNames()->words().join(QLatin1Char('\t')));
    return ExitOk;
}

static int transformFile(const QStringList &args, const char *name)
{
    if (args.size() != 2)
        throw UsageError{QStringLiteral("%1 needs IN and OUT").arg(QLatin1String(name))};
    QFile in(args[0]);
    if (!in.open(QIODevice::ReadOnly)) {
        printErr(QStringLiteral("Cannot read \"%1\": %2").arg(args[0], in.errorString()));
        return ExitFailure;
    }
    const QByteArray out = Scrambler::transform(in.readAll());
    QFile file(args[1]);
    // Truncate keeps an older, longer OUT from leaving a tail. A short write fails the command
    // just as a failed open does.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(out) != out.size()) {
        printErr(QStringLiteral("Cannot write \"%1\": %2").arg(args[1], file.errorString()));
        return ExitFailure;
    }
    return ExitOk;
}

int runScramble(const QStringList &args)
{
    return transformFile(args, "scramble");
}

int runUnscramble(const QStringList &args)
{
    return transformFile(args, "unscramble");
}
