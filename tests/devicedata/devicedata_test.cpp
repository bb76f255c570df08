// The device library built from gputils-style headers: how fields, values, aliases and defaults
// are read, what the written files hold, and what the tool does with headers it cannot use.

#include "configtreefile.h"
#include "deviceheader.h"
#include "devicelibrary.h"
#include "gpasmtable.h"
#include "headerconfig.h"
#include "orvexerror.h"
#include "scrambler.h"
#include "testsupport.h"
#include "textfile.h"
#include "treenode.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Reads a fixture under devicedata/ and decodes it with TextFile::decode, which strips a
// byte-order mark, as the encoding test shows.
QString fixtureText(const QString &name)
{
    return TextFile::decode(TestSupport::readFixture(QStringLiteral("devicedata/") + name));
}

// Builds a device from header text alone, so every default is the erased state; the tool writes
// the same thing when it has no gpasm table.
DeviceConfig fixtureDevice(const QString &name)
{
    return buildDeviceConfig(readDeviceHeader(fixtureText(name)));
}

// Searches every register in order and returns the first setting of that name. The reference
// points into device, so device must outlive it. A missing name throws std::runtime_error, which
// gtest reports as a failed test.
const ConfigSetting &setting(const DeviceConfig &device, const QString &name)
{
    for (const ConfigRegister &r : device.registers) {
        for (const ConfigSetting &s : r.settings) {
            if (s.name == name)
                return s;
        }
    }
    throw std::runtime_error("no setting " + name.toStdString());
}

// "VALUE symbol legacy [default]" per option, so a whole setting compares in one line.
QStringList summary(const ConfigSetting &s)
{
    // The "-" keeps an option without a legacy symbol at three words, e.g. "XT _FOSC_XT -", so a
    // missing alias shows.
    QStringList out;
    for (const ConfigOption &o : s.options)
        out.append(QStringLiteral("%1 %2 %3%4")
                       .arg(o.value, o.symbol, o.legacy.isEmpty() ? QStringLiteral("-") : o.legacy,
                            o.isDefault ? QStringLiteral(" default") : QString()));
    return out;
}

// One string per register, such as "CONFIG1:FOSC,BOREN,IOSCFS", so register order and each
// register's setting order are checked together.
QStringList registerNames(const DeviceConfig &device)
{
    QStringList names;
    for (const ConfigRegister &r : device.registers) {
        QStringList settings;
        for (const ConfigSetting &s : r.settings)
            settings.append(s.name);
        names.append(r.name + QLatin1Char(':') + settings.join(QLatin1Char(',')));
    }
    return names;
}

TEST(DeviceHeaderTest, MidrangeFieldsAliasesAndErasedDefaults)
{
    const DeviceConfig device = fixtureDevice(QStringLiteral("p16f9999.inc"));
    EXPECT_EQ(device.name, QStringLiteral("16F9999"));
    // The second spelling of the oscillator frequency field only adds aliases.
    EXPECT_EQ(registerNames(device), QStringList({QStringLiteral("CONFIG1:FOSC,BOREN,IOSCFS"),
                                                  QStringLiteral("CONFIG2:CP,DEBUG")}));

    // The default is the option with all the field's bits set, wherever it stands.
    EXPECT_EQ(
        summary(setting(device, QStringLiteral("FOSC"))),
        QStringList({QStringLiteral("LP _FOSC_LP _LP_OSC"), QStringLiteral("HS _FOSC_HS _HS_OSC"),
                     QStringLiteral("EXTRC _FOSC_EXTRC _RC_OSC default"),
                     QStringLiteral("XT _FOSC_XT -")}));
    EXPECT_EQ(setting(device, QStringLiteral("FOSC")).mask, 0x3u);
    // The field is named as the group's first symbol names it, even when an older spelling
    // has more aliases.
    EXPECT_EQ(summary(setting(device, QStringLiteral("BOREN"))),
              QStringList({QStringLiteral("OFF _BOREN_OFF _BOD_OFF"),
                           QStringLiteral("ON _BOREN_ON _BOD_ON default")}));
    // The symbols of both spellings land on one option each: the IOSCFS one as symbol, the IOFSCS
    // one as legacy.
    EXPECT_EQ(summary(setting(device, QStringLiteral("IOSCFS"))),
              QStringList({QStringLiteral("4MHZ _IOSCFS_4MHZ _IOFSCS_4MHZ"),
                           QStringLiteral("8MHZ _IOSCFS_8MHZ _IOFSCS_8MHZ default")}));
    EXPECT_EQ(summary(setting(device, QStringLiteral("CP"))),
              QStringList(
                  {QStringLiteral("ON _CP_ON _CP_ALL"), QStringLiteral("OFF _CP_OFF - default")}));
    // Symbols written with 16 bits for a 14-bit word: only the differing bits form the field.
    EXPECT_EQ(setting(device, QStringLiteral("DEBUG")).mask, 0xD000u);
    // Only the last option is checked: even with the wider mask, the erased state is still OFF.
    EXPECT_EQ(summary(setting(device, QStringLiteral("DEBUG"))).last(),
              QStringLiteral("OFF _DEBUG_OFF - default"));
}

TEST(DeviceHeaderTest, OldHeaderWithoutBlankLinesSplitsFieldsByName)
{
    const DeviceConfig device = fixtureDevice(QStringLiteral("p16c9999.inc"));
    // One register named CONFIG holds all three fields.
    EXPECT_EQ(registerNames(device), QStringList(QStringLiteral("CONFIG:CP,PWRTE,OSC")));
    // Inverted polarity: the erased state of this field is "ON".
    EXPECT_EQ(summary(setting(device, QStringLiteral("PWRTE"))),
              QStringList(
                  {QStringLiteral("ON _PWRTE_ON - default"), QStringLiteral("OFF _PWRTE_OFF -")}));
    // These symbols have no second spelling, so every legacy column is "-".
    EXPECT_EQ(summary(setting(device, QStringLiteral("OSC"))),
              QStringList({QStringLiteral("LP _LP_OSC -"), QStringLiteral("XT _XT_OSC -"),
                           QStringLiteral("RC _RC_OSC - default")}));
}

TEST(DeviceHeaderTest, Pic18SettingsListNamesFieldsAndValues)
{
    const DeviceHeader header = readDeviceHeader(fixtureText(QStringLiteral("p18f9999.inc")));
    // The listed settings are read straight from the header, before any DeviceConfig is built.
    // Each value pairs a value name with a description, which is empty when the list gives none.
    ASSERT_EQ(header.listedSettings.size(), 3);
    EXPECT_EQ(header.listedSettings[1].description,
              QStringLiteral("Brown-out Reset Voltage bits (Vbor = 2.0 V)"));
    EXPECT_EQ(header.listedSettings[1].values[1], std::make_pair(QStringLiteral("1"), QString()));

    const DeviceConfig device = buildDeviceConfig(header);
    // Words named as the header defines them for __CONFIG (_CONFIG1 is the CONFIG1H byte).
    EXPECT_EQ(registerNames(device),
              QStringList({QStringLiteral("CONFIG1:OSC"), QStringLiteral("CONFIG2:BORV"),
                           QStringLiteral("CONFIG6:DEBUG")}));
    const ConfigSetting &osc = setting(device, QStringLiteral("OSC"));
    // The descriptions of OSC and of its options come from the listed settings.
    EXPECT_EQ(osc.description, QStringLiteral("Oscillator Selection bits"));
    // No "_OSC_LP_1H": the list and the section pair up by position; the register's own
    // suffix marks the current symbol.
    EXPECT_EQ(summary(osc), QStringList({QStringLiteral("LP _LP_OSC_1H _LP_OSC"),
                                         QStringLiteral("HS _HS_OSC_1H -"),
                                         QStringLiteral("RC _RC_OSC_1H - default")}));
    EXPECT_EQ(osc.options[0].description, QStringLiteral("LP oscillator"));
    // BORV has no option 2. Option 3, the erased value, is the default, and _BORV_30 is its other
    // spelling.
    EXPECT_EQ(summary(setting(device, QStringLiteral("BORV"))),
              QStringList({QStringLiteral("0 _BORV_0_2L -"), QStringLiteral("1 _BORV_1_2L -"),
                           QStringLiteral("3 _BORV_3_2L _BORV_30 default")}));
    EXPECT_EQ(summary(setting(device, QStringLiteral("DEBUG"))),
              QStringList({QStringLiteral("ON _DEBUG_ON_4L -"),
                           QStringLiteral("OFF _DEBUG_OFF_4L - default")}));
}

TEST(DeviceHeaderTest, ListedSettingsWithoutSymbolsTakeGpasmsWords)
{
    const DeviceHeader header = readDeviceHeader(fixtureText(QStringLiteral("p18f99j99.inc")));
    // This header lists its settings without option symbols, so the header alone cannot build a
    // device.
    EXPECT_THROW(buildDeviceConfig(header), OrvexError);

    // deviceListing cuts one device's section out of the whole gpasm listing. The checks show it
    // starts at that device's Names line and holds no other device.
    const QString listing = GpasmTable::deviceListing(
        fixtureText(QStringLiteral("gpasm-listing.txt")), QStringLiteral("18F99J99"));
    EXPECT_TRUE(listing.startsWith(QStringLiteral("Names          : pic18f99j99,")));
    EXPECT_FALSE(listing.contains(QStringLiteral("16f9999")));
    // Given the device's listing, the same header builds. The empty listing below still throws, so
    // the table is what supplies the missing words.
    const DeviceConfig device = GpasmTable::buildFromTable(header, listing);
    EXPECT_EQ(registerNames(device),
              QStringList({QStringLiteral("CONFIG1L:WDTEN"), QStringLiteral("CONFIG2H:FOSC")}));
    const ConfigSetting &fosc = setting(device, QStringLiteral("FOSC"));
    EXPECT_EQ(fosc.description, QStringLiteral("Oscillator Selection bits"));
    EXPECT_EQ(fosc.mask, 0x03u);
    // 0xFE is field value 2 (binary 10 in mask 0x03) with the byte's six other bits set.
    EXPECT_EQ(fosc.options[1].bits, 0xFEu); // as a symbol would give it: other bits set
    EXPECT_EQ(fosc.options[1].description, QStringLiteral("EC oscillator"));
    EXPECT_TRUE(fosc.options[2].isDefault);
    EXPECT_FALSE(fosc.options[0].isDefault);

    EXPECT_THROW(GpasmTable::buildFromTable(header, QString()), OrvexError);
}

TEST(DeviceHeaderTest, FieldsGpasmDoesNotKnowAreLeftOut)
{
    const QString all = fixtureText(QStringLiteral("gpasm-listing.txt"));
    DeviceConfig device = fixtureDevice(QStringLiteral("p16f9999.inc"));
    // Settings the device's listing does not name are removed, with a note naming each.
    GpasmTable::dropUnknownSettings(device,
                                    GpasmTable::deviceListing(all, QStringLiteral("16F9999")));
    EXPECT_EQ(registerNames(device), QStringList({QStringLiteral("CONFIG1:FOSC,BOREN,IOSCFS"),
                                                  QStringLiteral("CONFIG2:CP")}));
    EXPECT_EQ(device.notes, QStringList(QStringLiteral("gpasm does not know DEBUG; left out")));

    // A device gpasm has no words for keeps what its header says.
    EXPECT_EQ(GpasmTable::deviceListing(all, QStringLiteral("16F999")), QString());
    DeviceConfig unknown = fixtureDevice(QStringLiteral("p16f9999.inc"));
    // An empty listing drops nothing, so DEBUG stays.
    GpasmTable::dropUnknownSettings(unknown, QString());
    EXPECT_EQ(registerNames(unknown).last(), QStringLiteral("CONFIG2:CP,DEBUG"));
}

TEST(DeviceHeaderTest, ChipDefaultsAreTheValuesGpasmMarks)
{
    const QString listing = GpasmTable::deviceListing(
        fixtureText(QStringLiteral("gpasm-listing.txt")), QStringLiteral("16F9999"));
    DeviceConfig device = fixtureDevice(QStringLiteral("p16f9999.inc"));
    GpasmTable::dropUnknownSettings(device, listing);
    // The note from dropping DEBUG is cleared, so only applyDefaults' notes are compared below.
    device.notes.clear();
    // Moves each default to the option whose bits hold the listing's default value for that field.
    GpasmTable::applyDefaults(device, listing);
    // Not the erased state (EXTRC, 8MHZ): the options whose bits hold the table's default.
    EXPECT_EQ(summary(setting(device, QStringLiteral("FOSC"))),
              QStringList({QStringLiteral("LP _FOSC_LP _LP_OSC"),
                           QStringLiteral("HS _FOSC_HS _HS_OSC default"),
                           QStringLiteral("EXTRC _FOSC_EXTRC _RC_OSC"),
                           QStringLiteral("XT _FOSC_XT -")}));
    EXPECT_EQ(summary(setting(device, QStringLiteral("IOSCFS"))),
              QStringList({QStringLiteral("4MHZ _IOSCFS_4MHZ _IOFSCS_4MHZ default"),
                           QStringLiteral("8MHZ _IOSCFS_8MHZ _IOFSCS_8MHZ")}));
    EXPECT_EQ(summary(setting(device, QStringLiteral("CP"))).last(),
              QStringLiteral("OFF _CP_OFF - default"));
    // A field whose default value is none of its options has no default, not the erased one.
    EXPECT_EQ(summary(setting(device, QStringLiteral("BOREN"))),
              QStringList({QStringLiteral("OFF _BOREN_OFF _BOD_OFF"),
                           QStringLiteral("ON _BOREN_ON _BOD_ON")}));
    // BOREN loses its erased default and gains a note instead.
    EXPECT_EQ(device.notes,
              QStringList(QStringLiteral("BOREN: the default value is none of the options")));

    // A device gpasm has no words for keeps the erased state.
    DeviceConfig unknown = fixtureDevice(QStringLiteral("p16f9999.inc"));
    // With an empty listing, the defaults stay as the header gave them: EXTRC and ON.
    GpasmTable::applyDefaults(unknown, QString());
    EXPECT_TRUE(setting(unknown, QStringLiteral("FOSC")).options[2].isDefault);
    EXPECT_TRUE(setting(unknown, QStringLiteral("BOREN")).options[1].isDefault);
}

TEST(DeviceHeaderTest, HeadersThatCannotBeUnderstoodAreRefused)
{
    // Each case must throw OrvexError: no processor, no configuration section, a symbol value "ZZ"
    // that is not hex, empty text, and control bytes.
    const QString cases[] = {
        fixtureText(QStringLiteral("p16cxx.inc")),    // no processor named
        QStringLiteral("  IFNDEF __16F1\n  ENDIF\n"), // no configuration at all
        QStringLiteral("  IFNDEF __16F1\n;----- CONFIG Options ---\n_X EQU H'ZZ'\n"),
        QString(),
        QStringLiteral("\x01\x02 IFNDEF\n;-----\n"),
    };
    for (const QString &text : cases)
        EXPECT_THROW(buildDeviceConfig(readDeviceHeader(text)), OrvexError) << text.toStdString();
}

TEST(DeviceLibraryTest, TreeTextLoadsWithTheAttributesGenerationReads)
{
    const DeviceConfig device = fixtureDevice(QStringLiteral("p16f9999.inc"));
    // The tree text is tab-indented: device, register, setting, then one "VALUE - description"
    // line per option, with its attributes one level deeper.
    const QString text = DeviceLibrary::configTreeText(device);
    EXPECT_TRUE(text.startsWith(QStringLiteral("16F9999\n\tCONFIG1\n\t\tFOSC\n"
                                               "\t\t\tLP - LP oscillator\n"
                                               "\t\t\t\tdesc = LP oscillator\n"
                                               "\t\t\t\t__config = _FOSC_LP\n"
                                               "\t\t\t\tlegacy = _LP_OSC\n"
                                               "\t\t\t\tconfig = FOSC = LP\n")));

    Tree tree;
    // Passing through encode and decode checks that the written bytes load back into a tree.
    parseConfigTreeText(TextFile::decode(DeviceLibrary::encode(text)), tree);
    ASSERT_EQ(tree.topLevelCount(), 1);
    // The top level is the device, then CONFIG1, then FOSC; child 2 is EXTRC in option order.
    const TreeNode *fosc = tree.topLevel(0)->child(0)->child(0);
    const TreeNode *extrc = fosc->child(2);
    EXPECT_EQ(extrc->text, QStringLiteral("EXTRC - RC oscillator"));
    // Only the default option carries "default = true". XT, which has no legacy symbol, gives an
    // empty legacy value.
    EXPECT_EQ(FindAttribute(extrc, QStringLiteral("default")), QStringLiteral("true"));
    EXPECT_EQ(FindAttribute(extrc, QStringLiteral("config")), QStringLiteral("FOSC = EXTRC"));
    EXPECT_EQ(FindAttribute(fosc->child(3), QStringLiteral("legacy")), QString());

    // PIC18: the field's description is the setting's first line, an option without a
    // description is labelled by its value alone.
    const QString pic18 =
        DeviceLibrary::configTreeText(fixtureDevice(QStringLiteral("p18f9999.inc")));
    EXPECT_TRUE(pic18.contains(QStringLiteral("\t\tBORV\n\t\t\tdesc = Brown-out Reset Voltage bits "
                                              "(Vbor = 2.0 V)\n\t\t\t0 - Maximum setting\n")));
    // Option 1 has no description in the list, so its line is the bare value and no desc attribute
    // comes before __config.
    EXPECT_TRUE(pic18.contains(QStringLiteral("\n\t\t\t1\n\t\t\t\t__config = _BORV_1_2L\n")));
}

TEST(DeviceLibraryTest, EncodingMarksOnlyNonAsciiText)
{
    // Pure ASCII is written as is. Any other character makes the whole text UTF-8 with a
    // byte-order mark, which decode strips again.
    EXPECT_EQ(DeviceLibrary::encode(QStringLiteral("16F84A\n")), QByteArray("16F84A\n"));
    const QByteArray marked = DeviceLibrary::encode(QStringLiteral("t\u00b5s\n"));
    EXPECT_EQ(marked, QByteArray("\xEF\xBB\xBFt\xC2\xB5s\n"));
    EXPECT_EQ(TextFile::decode(marked), QStringLiteral("t\u00b5s\n"));
}

TEST(DeviceLibraryTest, CatalogueGroupsFamiliesInNaturalOrder)
{
    // Families and the numbers within them sort by value (16F84 before 16F628), and the duplicate
    // 16F84 is written once. Only the first family has no heading line.
    const QString text = DeviceLibrary::catalogueText(
        {QStringLiteral("18F4550"), QStringLiteral("16F628"), QStringLiteral("16F84"),
         QStringLiteral("10F200"), QStringLiteral("16LF1827"), QStringLiteral("14000"),
         QStringLiteral("16F84")});
    EXPECT_EQ(text, QStringLiteral("PIC10F200\n"
                                   ";---- PIC14\nPIC14000\n"
                                   ";---- PIC16F\nPIC16F84\nPIC16F628\n"
                                   ";---- PIC16LF\nPIC16LF1827\n"
                                   ";---- PIC18F\nPIC18F4550\n"));
}

// Runs the tool on the fixture headers with PATH as given; returns its error output.
QString runTool(const QString &headers, const QString &out, const QString &path, int &exitCode)
{
    // PATH is replaced, not extended, so the caller decides whether the tool can find gpasm.
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), path);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(ORVEX_DEVICEDATA_PATH),
               {QStringLiteral("--headers"), headers, QStringLiteral("--out"), out});
    // On timeout, exitCode keeps the caller's value (-1 in the tests), so the exit check fails
    // too.
    if (!tool.waitForFinished(30000))
        return QStringLiteral("timed out");
    exitCode = tool.exitCode();
    return QString::fromUtf8(tool.readAllStandardError());
}

QString treeText(const QString &out, const QString &device)
{
    // The tool writes each device as PIC/PIC<device>.cfgtree, and Scrambler::transform turns its
    // bytes back into tree text, as the comparison in the next test checks. A missing file gives
    // an empty string.
    QFile tree(out + QStringLiteral("/PIC/PIC") + device + QStringLiteral(".cfgtree"));
    return tree.open(QIODevice::ReadOnly)
               ? QString::fromLatin1(Scrambler::transform(tree.readAll()))
               : QString();
}

TEST(DeviceDataToolTest, WritesTheLibraryAndCountsSkippedHeaders)
{
    QTemporaryDir headers;
    QTemporaryDir out;
    // An empty folder as the whole PATH keeps any installed gpasm out of reach.
    QTemporaryDir emptyPath;
    for (const QString &name : {QStringLiteral("p16f9999.inc"), QStringLiteral("p16cxx.inc"),
                                QStringLiteral("p18f99j99.inc")})
        QFile::copy(TestSupport::fixturePath(QStringLiteral("devicedata/") + name),
                    headers.filePath(name));
    // No gpasm anywhere: one warning, and the header without option symbols cannot be placed.
    int exitCode = -1;
    const QString err = runTool(headers.path(), out.path(), emptyPath.path(), exitCode);
    EXPECT_EQ(exitCode, 0) << err.toStdString();
    // The missing-table warning is printed once for the run, not once per header.
    EXPECT_EQ(err.count(QStringLiteral("processor table")), 1) << err.toStdString();
    EXPECT_TRUE(err.startsWith(QStringLiteral(
        "orvex-devicedata: no gpasm on the PATH (give --gpasm PATH); without its processor table "
        "every chip default is the erased state")))
        << err.toStdString();
    EXPECT_TRUE(
        err.contains(QStringLiteral("skipped p16cxx.inc: no processor check names the device")));
    // p18f99j99.inc needs gpasm's words, so without them it is skipped; the reason after the colon
    // is not pinned down.
    EXPECT_TRUE(err.contains(QStringLiteral("skipped p18f99j99.inc: ")));
    EXPECT_TRUE(err.endsWith(QStringLiteral("orvex-devicedata: 1 devices written, 2 skipped\n")))
        << err.toStdString();

    QFile catalogue(out.filePath(QStringLiteral("PIC/DEVICES.txt")));
    ASSERT_TRUE(catalogue.open(QIODevice::ReadOnly));
    // Only the written device is listed, with its PIC prefix and no heading, since it is the first
    // family.
    EXPECT_EQ(catalogue.readAll(), QByteArray("PIC16F9999\n"));
    // Without a table, the written tree is exactly what configTreeText gives for the header alone,
    // erased defaults included.
    EXPECT_EQ(treeText(out.path(), QStringLiteral("16F9999")),
              DeviceLibrary::configTreeText(fixtureDevice(QStringLiteral("p16f9999.inc"))));
}

TEST(DeviceDataToolTest, FindsGpasmOnThePathForDefaultsAndWords)
{
    QTemporaryDir headers;
    QTemporaryDir out;
    QTemporaryDir bin;
    for (const QString &name : {QStringLiteral("p16f9999.inc"), QStringLiteral("p18f99j99.inc")})
        QFile::copy(TestSupport::fixturePath(QStringLiteral("devicedata/") + name),
                    headers.filePath(name));
    // A gpasm whose processor table is the fixture listing.
    QFile gpasm(bin.filePath(QStringLiteral("gpasm")));
    ASSERT_TRUE(gpasm.open(QIODevice::WriteOnly));
    // The script ignores its arguments and prints the fixture listing, so every processor-table
    // query gets that text.
    gpasm.write("#!/bin/sh\nexec cat '" +
                TestSupport::fixturePath(QStringLiteral("devicedata/gpasm-listing.txt")).toUtf8() +
                "'\n");
    gpasm.close();
    // Without the owner execute bit, the tool could not run the script.
    gpasm.setPermissions(gpasm.permissions() | QFileDevice::ExeOwner);

    int exitCode = -1;
    const QString err =
        runTool(headers.path(), out.path(),
                bin.path() + QLatin1Char(':') + qEnvironmentVariable("PATH"), exitCode);
    EXPECT_EQ(exitCode, 0) << err.toStdString();
    // With a table there is no warning: the summary line is the whole error output.
    EXPECT_EQ(err, QStringLiteral("orvex-devicedata: 2 devices written, 0 skipped\n"));
    const QString midrange = treeText(out.path(), QStringLiteral("16F9999"));
    EXPECT_TRUE(midrange.contains(QStringLiteral("config = FOSC = HS\n\t\t\t\tdefault = true\n")))
        << midrange.toStdString();
    // Three defaults, not four: BOREN has none once the table's value matches no option, and DEBUG
    // is dropped altogether.
    EXPECT_EQ(midrange.count(QStringLiteral("default = true")), 3); // FOSC, IOSCFS, CP
    EXPECT_FALSE(midrange.contains(QStringLiteral("DEBUG")));
    // 18F99J99 is written now too, built from the table, with the default the table marks.
    EXPECT_TRUE(treeText(out.path(), QStringLiteral("18F99J99"))
                    .contains(QStringLiteral("config = FOSC = ECPLL\n\t\t\t\tdefault = true\n")));
}

TEST(DeviceDataToolTest, RefusesBadArguments)
{
    // No arguments, a headers folder that does not exist, and an unknown option must each end with
    // a non-zero exit code.
    const QStringList cases[] = {
        {},
        {QStringLiteral("--headers"), QStringLiteral("/nonexistent-folder"),
         QStringLiteral("--out"), QDir::tempPath()},
        {QStringLiteral("--bogus")},
    };
    for (const QStringList &args : cases) {
        QProcess tool;
        tool.start(QStringLiteral(ORVEX_DEVICEDATA_PATH), args);
        ASSERT_TRUE(tool.waitForFinished(30000));
        EXPECT_NE(tool.exitCode(), 0) << args.join(QLatin1Char(' ')).toStdString();
    }
}

} // namespace
