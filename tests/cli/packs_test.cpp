// orvex-cli with device packs: a small pack written here (tests/fixtures/devicepacks) beside a
// library of two devices, one of which the pack has too.

#include "testsupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using TestSupport::runCli;

namespace {

// One Intel HEX record with its checksum.
QByteArray hexRecord(quint16 address, quint8 type, const QByteArray &data)
{
    // Builds the record bytes as length, address high byte, address low byte, type and data, then
    // appends the checksum that makes all record bytes sum to zero modulo 256. For an end record,
    // hexRecord(0, 1, {}) sums to 1, the checksum is 0xFF, and the text is ":00000001FF" followed
    // by CRLF.
    QByteArray record;
    record.append(char(data.size()));
    record.append(char(address >> 8));
    record.append(char(address & 0xFF));
    record.append(char(type));
    record.append(data);
    quint8 sum = 0;
    for (char byte : record)
        sum += quint8(byte);
    record.append(char(quint8(-sum)));
    return ':' + record.toHex().toUpper() + "\r\n";
}

// SETTING=OPTION as --choose takes it, the option by its tree text ("HS - HS (crystal ...").
QString option(const QString &assignment)
{
    static const QMap<QString, QString> descriptions{
        {"FEXTOSC=HS", "HS (crystal oscillator) above 8 MHz"},
        {"FEXTOSC=XT", "XT (crystal oscillator) above 100 kHz, below 8 MHz"},
        {"RSTOSC=HFINTOSC_64MHZ", "HFINTOSC with HFFRQ = 64 MHz"},
        {"MCLRE=INTMCLR", "MCLR pin is a digital input"},
        {"XINST=ON", "Extended instruction set enabled"},
    };
    // An assignment not in the map gets an empty description, yielding "NAME=VALUE - ".
    return assignment + " - " + descriptions.value(assignment);
}

class CliPacks : public testing::Test {
protected:
    CliPacks()
    {
        // Neither the user's packs nor the user's cache take part.
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toLocal8Bit());
        qunsetenv("ORVEX_PACKS");
        // The ;---- PIC18F separator marks the family place where the pack's 18F99Q99 is expected
        // to appear in the devices list.
        data.writeCatalogue("PIC10F200\r\n;---- PIC18F\r\nPIC18F2550\r\n");
        data.addFixtureTree(QStringLiteral("18F2550"),
                            QStringLiteral("../generate/trees/p18f2550"));
        data.addFixtureTree(QStringLiteral("10F200"), QStringLiteral("../generate/trees/p10f200"));
    }
    // The destructor body runs before the members are destroyed, so the variables are cleared
    // while the temporary home still exists.
    ~CliPacks() override
    {
        qunsetenv("HOME");
        qunsetenv("XDG_CACHE_HOME");
    }
    static QString packs() { return TestSupport::fixturePath(QStringLiteral("devicepacks")); }
    // Every run passes both the data folder and the pack fixture folder; tests that want no packs
    // call runCli themselves.
    TestSupport::CliResult run(const QStringList &args)
    {
        return runCli(QStringList{"--data", data.path(), "--packs", packs()} + args);
    }
    TestSupport::CliResult import(const QByteArray &bytes, const QStringList &args = {})
    {
        data.writeFile(QStringLiteral("in.txt"), bytes);
        return run(QStringList{"import", data.path() + "/in.txt"} + args);
    }
    // "NAME ADDRESS VALUE MASK" lines of `words`, by name: the value's implemented bits.
    static QMap<QString, quint32> implementedWords(const TestSupport::CliResult &r)
    {
        QMap<QString, quint32> words;
        for (const QString &line : r.outLines()) {
            const QStringList f = line.split(QLatin1Char('\t'));
            // Lines without exactly four tab-separated fields are skipped; the key joins name and
            // address, as in CONFIG1@0x300000, and the value is masked so unimplemented bits never
            // affect the comparison.
            if (f.size() == 4)
                words[f[0] + '@' + f[1]] = f[2].toUInt(nullptr, 16) & f[3].toUInt(nullptr, 16);
        }
        return words;
    }

    QTemporaryDir home;
    TestSupport::DataDir data;
};

TEST_F(CliPacks, DevicesListsAPackDeviceOnceInItsFamilysPlace)
{
    // The pack device appears after the separator and before 18F2550, and 18F2550 appears only
    // once even though the pack also holds it.
    const QStringList expected{"10F200", ";---- PIC18F", "18F99Q99", "18F2550"};
    const auto r = run({"devices"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.outLines(), expected);

    // Named twice, or found through ORVEX_PACKS: still once.
    const auto twice = run({"--packs", packs(), "devices"});
    EXPECT_EQ(twice.outLines(), expected) << twice.err.toStdString();
    // The list starts with a folder that does not exist, which must not stop the pack folder after
    // the colon from being read; the variable is unset straight after so later runs do not see it.
    qputenv("ORVEX_PACKS", ("/no/such/folder:" + packs()).toLocal8Bit());
    const auto fromEnvironment = runCli({"--data", data.path(), "devices"});
    qunsetenv("ORVEX_PACKS");
    EXPECT_EQ(fromEnvironment.outLines(), expected) << fromEnvironment.err.toStdString();
}

TEST_F(CliPacks, ALibraryDeviceThePackAlsoHasStaysTheLibrarys)
{
    const auto withPacks = run({"tree", "18F2550"});
    const auto without = runCli({"--data", data.path(), "tree", "18F2550"});
    ASSERT_EQ(withPacks.exitCode, 0) << withPacks.err.toStdString();
    // Output with packs must equal output without them, so the pack's own version of 18F2550 is
    // not used.
    EXPECT_EQ(withPacks.out, without.out);
    EXPECT_FALSE(withPacks.out.contains("PACKFIELD"));
}

TEST_F(CliPacks, APackDeviceGeneratesNewStyleTextAndItsWords)
{
    const auto tree = run({"tree", "18F99Q99"});
    ASSERT_EQ(tree.exitCode, 0) << tree.err.toStdString();
    // The tree reports old-style 0 and new-style 1; generate is then checked for new-style CONFIG
    // lines.
    EXPECT_TRUE(tree.outLines().contains("old-style\t0"));
    EXPECT_TRUE(tree.outLines().contains("new-style\t1"));
    EXPECT_TRUE(tree.out.contains("External Oscillator Selection")) << tree.out.toStdString();

    const auto text = run(
        {"generate", "18F99Q99", "--choose", option("FEXTOSC=HS"), "--choose", option("XINST=ON")});
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    // \b keeps HS and ON from matching the start of a longer option name, and \s allows any
    // spacing the generator uses.
    static const QRegularExpression fextosc(QStringLiteral("CONFIG\\s+FEXTOSC\\s*=\\s*HS\\b"));
    static const QRegularExpression xinst(QStringLiteral("CONFIG\\s+XINST\\s*=\\s*ON\\b"));
    EXPECT_TRUE(fextosc.match(text.out).hasMatch()) << text.out.toStdString();
    EXPECT_TRUE(xinst.match(text.out).hasMatch()) << text.out.toStdString();

    // By hand from the fixture: FEXTOSC bits 0-2, RSTOSC bits 4-6, MCLRE bit 0, XINST bit 7;
    // every field not chosen keeps its default (all ones).
    struct Case {
        QStringList choices;
        quint32 config1, config2;
    } cases[] = {
        {{}, 0x77, 0x81},
        {{"FEXTOSC=HS", "RSTOSC=HFINTOSC_64MHZ"}, 0x02, 0x81},
        {{"FEXTOSC=XT", "MCLRE=INTMCLR", "XINST=ON"}, 0x71, 0x00},
    };
    for (const Case &c : cases) {
        QStringList args{"words", "18F99Q99"};
        for (const QString &choice : c.choices)
            args << "--choose" << option(choice);
        const auto r = run(args);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QMap<QString, quint32> words = implementedWords(r);
        // 0xDEAD is returned for a word missing from the output, so its absence fails the
        // comparison instead of passing as zero.
        EXPECT_EQ(words.value("CONFIG1@0x300000", 0xDEAD), c.config1)
            << c.choices.join(' ').toStdString();
        EXPECT_EQ(words.value("CONFIG2@0x300001", 0xDEAD), c.config2)
            << c.choices.join(' ').toStdString();
    }
}

TEST_F(CliPacks, APackDeviceImportsTextAndHexAndTakesCarriedChoices)
{
    // In Intel HEX the type 4 record sets the upper 16 address bits to 0x0030, so the data record
    // at offset 0 lands at 0x300000, the CONFIG1 address seen in words; type 1 ends the file.
    const QByteArray hex = hexRecord(0, 4, QByteArray::fromHex("0030")) +
                           hexRecord(0, 0, QByteArray::fromHex("7200")) + hexRecord(0, 1, {});
    struct Case {
        const char *what;
        QByteArray input;
        QStringList args;
        QStringList named; // NAME = VALUE pairs the generated text must hold
    } cases[] = {
        {"text into the device given",
         "CONFIG FEXTOSC = XT\nCONFIG XINST = ON\n",
         {"--device", "18F99Q99"},
         {"FEXTOSC = XT", "XINST = ON"}},
        {"text naming the device",
         "\t#include <p18F99Q99.inc>\n\tCONFIG MCLRE = INTMCLR\n",
         {},
         {"MCLRE = INTMCLR"}},
        {"a HEX file",
         hex,
         {"--device", "18F99Q99"},
         {"FEXTOSC = HS", "RSTOSC = EXTOSC", "MCLRE = INTMCLR", "XINST = ON"}},
    };
    for (const Case &c : cases) {
        const auto r = import(c.input, c.args);
        EXPECT_EQ(r.exitCode, 0) << c.what << ": " << r.err.toStdString();
        for (const QString &pair : c.named)
            EXPECT_TRUE(r.out.contains(pair)) << c.what << ": " << pair.toStdString() << " in\n"
                                              << r.out.toStdString();
    }

    // From a library device to the pack device.
    data.writeFile(QStringLiteral("from.asm"), "\tLIST p=18F2550\n\tCONFIG XINST = ON\n");
    // Migrating from the library's 18F2550 to the pack device carries XINST, so a pack device also
    // works as a migrate target.
    const auto carried = run({"migrate", "--to", "18F99Q99", data.path() + "/from.asm"});
    EXPECT_EQ(carried.exitCode, 0) << carried.err.toStdString();
    EXPECT_TRUE(carried.out.contains("XINST = ON")) << carried.out.toStdString();
}

TEST_F(CliPacks, PackPathErrors)
{
    // A --packs path that does not exist fails with 1, while --packs with nothing after it is a
    // usage error (2); neither run gives --data.
    const auto missing = runCli({"--packs", home.path() + "/none", "devices"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains("No folder or pack file")) << missing.err.toStdString();
    const auto noPath = runCli({"--packs"});
    EXPECT_EQ(noPath.exitCode, 2);
    EXPECT_TRUE(noPath.err.startsWith("orvex-cli: --packs needs")) << noPath.err.toStdString();
}

} // namespace
