// For every device of the bundled library: the text Orvex writes for a random choice of options,
// read back into a freshly loaded device, gives the same choices and so the same text in both
// styles, old style converted to new included.
#include "configimport.h"
#include "configsession.h"
#include "devicecatalogue.h"
#include "generatetestsupport.h"
#include "styleavailability.h"
#include "treenode.h"

#include <QDir>
#include <gtest/gtest.h>
#include <iostream>
#include <random>

namespace {

// Stable across runs and platforms, unlike qHash, so a failure can be repeated.
quint32 seedFor(const QString &device)
{
    // A 32-bit FNV-1a hash over the name's UTF-16 code units; unsigned multiplication wraps modulo
    // 2^32, so a name always gives the same seed.
    quint32 h = 2166136261u;
    for (QChar c : device)
        h = (h ^ c.unicode()) * 16777619u;
    return h;
}

// "REGISTER/SETTING/OPTION" of every chosen node: options with the same texts are the same choice.
QStringList chosenPaths(const ConfigSession &session)
{
    QStringList out;
    // Each chosen node must sit two levels below its register, since parent()->parent() is read
    // unchecked. Returning true lets forEach visit the whole tree, and the list is in tree order,
    // so comparisons depend on that order.
    session.tree().forEach([&](TreeNode *n) {
        if (n->isChosen())
            out.append(n->parent()->parent()->text + QLatin1Char('/') + n->parent()->text +
                       QLatin1Char('/') + n->text);
        return true;
    });
    return out;
}

void chooseRandomly(ConfigSession &session, std::mt19937 &random)
{
    QList<TreeNode *> choice;
    // At level 2 only children that have children of their own count as options, and a setting
    // with none is skipped; one option per setting is drawn and all are passed to chooseOnly
    // together.
    session.tree().forEach([&](TreeNode *n) {
        if (n->level() == 2) {
            QList<TreeNode *> options;
            for (int i = 0; i < n->childCount(); ++i)
                if (n->child(i)->hasChildren())
                    options.append(n->child(i));
            if (!options.isEmpty())
                choice.append(options[std::uniform_int_distribution<qsizetype>(0, options.size() -
                                                                                      1)(random)]);
        }
        return true;
    });
    session.chooseOnly(choice);
}

OutputOptions outputOptions(const QString &device, bool oldStyle, bool longLines)
{
    OutputOptions o;
    o.mcuName = device;
    o.style = oldStyle ? OutputStyle::Old : OutputStyle::New;
    o.longLines = longLines;
    // Comments are on for one-per-line output and off for long lines, so the two longLines passes
    // cover both shapes.
    o.commentsEnabled = !longLines;
    return o;
}

class LibraryRoundTrip : public testing::Test {
protected:
    LibraryRoundTrip() : previousDir(QDir::currentPath())
    {
        // The test lists the PIC folder relative to the current folder, so the fixture moves into
        // ORVEX_DATA_DIR and the destructor moves back even when the test fails.
        QDir::setCurrent(QStringLiteral(ORVEX_DATA_DIR));
    }
    ~LibraryRoundTrip() override { QDir::setCurrent(previousDir); }
    QString previousDir;
};

TEST_F(LibraryRoundTrip, EveryDeviceGivesBackItsChoicesInBothStyles)
{
    DeviceCatalogue catalogue;
    LoadDeviceCatalogue(catalogue);
    // Every tree file, also those the MCU box does not list.
    QStringList library;
    for (const QString &file :
         QDir(QStringLiteral("PIC"))
             .entryList({QStringLiteral("PIC*.cfgtree")}, QDir::Files, QDir::Name))
        library.append(file.mid(3, file.size() - 3 - 8));
    int devices = 0;
    int bothStyles = 0;
    QStringList failures;
    for (const QString &device : std::as_const(library)) {
        ConfigSession original;
        ASSERT_TRUE(original.load(device)) << device.toStdString();
        // One generator per device, so each device's draw does not depend on the devices before
        // it.
        std::mt19937 random(seedFor(device));
        chooseRandomly(original, random);
        const QStringList expectedChoice = chosenPaths(original);

        // false stands for the new style and true for the old; a device gets only the styles its
        // tree supports.
        QList<bool> styles;
        if (NewStyleAvailable(original.tree()))
            styles.append(false);
        if (OldStyleAvailable(original.tree()))
            styles.append(true);
        ++devices;
        bothStyles += styles.size() == 2;

        for (const bool longLines : {false, true}) {
            QHash<bool, QStringList> expectedText;
            for (const bool oldStyle : styles)
                expectedText[oldStyle] =
                    generate(original, outputOptions(device, oldStyle, longLines)).lines;
            for (const bool from : styles) {
                const QString text = expectedText[from].join(QLatin1Char('\n'));
                const QString where =
                    QStringLiteral("%1 %2 %3")
                        .arg(device, from ? QStringLiteral("old") : QStringLiteral("new"),
                             longLines ? QStringLiteral("long") : QStringLiteral("one"));
                // The device must be recognised from the text alone; otherwise a failure is
                // recorded and this pass goes on to the next style.
                const ConfigTextReading reading = readConfigText(text);
                if (deviceNamedIn(reading, catalogue.entries) != device) {
                    failures.append(where + QStringLiteral(": device not recognised"));
                    continue;
                }
                ConfigSession imported;
                imported.load(device);
                const ConfigTextMatch match = matchConfigText(reading, imported.tree(), device);
                QList<TreeNode *> options;
                for (const MatchedChoice &c : match.choices)
                    options.append(c.option);
                imported.chooseOnly(options);
                // Every item the match could not place is a failure, described by unmatchedLine.
                for (const UnmatchedItem &item : match.unmatched)
                    failures.append(where + QStringLiteral(": ") + unmatchedLine(item));
                if (chosenPaths(imported) != expectedChoice)
                    failures.append(where + QStringLiteral(": other choices"));
                // Text read in one style must regenerate every available style exactly, which
                // covers old style converted to new.
                for (const bool to : styles) {
                    if (generate(imported, outputOptions(device, to, longLines)).lines !=
                        expectedText[to])
                        failures.append(
                            where + QStringLiteral(": other text in the %1 style")
                                        .arg(to ? QStringLiteral("old") : QStringLiteral("new")));
                }
            }
        }
    }
    std::cout << "round trip: " << devices << " devices, " << bothStyles
              << " of them in both styles\n";
    EXPECT_GT(devices, 0) << "no device library in " ORVEX_DATA_DIR;
    // Failures are collected rather than asserted so every device is tried; only the first 20 are
    // printed.
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " failures, the first ones:\n"
                                    << failures.mid(0, 20).join(QLatin1Char('\n')).toStdString();
}

} // namespace
