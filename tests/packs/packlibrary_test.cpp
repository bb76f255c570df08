// Device packs read from hand-written fixtures shaped like real packs
// (tests/fixtures/packs/installed/<vendor>/<family>/<version>/): what the cached device files hold,
// read back through the program's own readers, which pack version wins, where errors are reported,
// and the cache.

#include "configtreefile.h"
#include "configwords.h"
#include "orvexerror.h"
#include "packindexreader.h"
#include "packlibrary.h"
#include "picconfigreader.h"
#include "testsupport.h"
#include "textfile.h"
#include "treenode.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString Installed = TestSupport::fixturePath(QStringLiteral("packs/installed"));
const QString TestPack = Installed + QStringLiteral("/Acme/PIC16F-Test_DFP/1.10.0");

const PackInfo *findPack(const QList<PackInfo> &packs, const QString &name)
{
    for (const PackInfo &p : packs) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

// The choice of `setting` = `value` in the words, failing the test when there is none.
ConfigChoice choice(const ConfigWords &words, const QString &setting, const QString &value)
{
    const auto c = words.findOption(setting, value);
    EXPECT_TRUE(c.has_value()) << qPrintable(setting) << "=" << qPrintable(value);
    return c.value_or(ConfigChoice{});
}

// "SETTING=VALUE" for each field the word value selects, "SETTING?0xBITS" for the others.
QStringList decoded(const ConfigWords &words, const QString &word, quint32 value)
{
    const int w = words.wordIndex(word);
    QStringList out;
    const DecodedWord d = words.decode(w, value);
    for (const ConfigChoice &c : d.choices)
        out.append(words.words()[w].settings[c.setting].name + QLatin1Char('=') +
                   words.option(c).value);
    for (const UnknownFieldValue &u : d.unknown)
        out.append(u.settingName + QStringLiteral("?0x") + QString::number(u.value, 16));
    return out;
}

// "LEVEL TEXT" per visible tree line below the device, attributes included.
QStringList treeLines(const Tree &tree)
{
    QStringList lines;
    tree.forEach([&](TreeNode *node) {
        lines.append(QString::number(node->level()) + QLatin1Char(' ') + node->text);
        return true;
    });
    return lines;
}

class PackScanTest : public ::testing::Test {
protected:
    QTemporaryDir cache;
    QList<PackInfo> scan(const QStringList &paths, int *progressCalls = nullptr)
    {
        return scanPacks(
            paths,
            [&](int done, int total, const QString &) {
                EXPECT_LE(done, total);
                if (progressCalls)
                    ++*progressCalls;
            },
            cache.path());
    }
};

TEST_F(PackScanTest, NewestVersionWinsAndEveryBadFileIsNamed)
{
    const QList<PackInfo> packs = scan({Installed});
    ASSERT_EQ(packs.size(), 2);

    const PackInfo *test = findPack(packs, QStringLiteral("PIC16F-Test_DFP"));
    ASSERT_TRUE(test);
    // 1.10.0 is newer than 1.9.0 although it sorts before it as text.
    EXPECT_EQ(test->version, QStringLiteral("1.10.0"));
    EXPECT_EQ(test->vendor, QStringLiteral("Acme"));
    EXPECT_EQ(test->path, QFileInfo(TestPack).canonicalFilePath());
    // Two devices; the debug headers (an ac-as-pic entry, a file carrying edc:acname) are none.
    EXPECT_EQ(test->deviceCount, 2);
    EXPECT_EQ(TextFile::readLines(QStringLiteral("PIC\\DEVICES.txt"), test->dataFolder),
              QStringList({QStringLiteral("PIC16F9901"), QStringLiteral(";---- PIC18F"),
                           QStringLiteral("PIC18F9902")}));

    // One message per bad file, naming it with line and column.
    const QString pdsc = test->path + QStringLiteral("/Acme.PIC16F-Test_DFP.pdsc");
    const QString edc = test->path + QStringLiteral("/edc/");
    ASSERT_EQ(test->errors.size(), 3) << qPrintable(test->errors.join(u'\n'));
    EXPECT_TRUE(test->errors[0].startsWith(pdsc + QStringLiteral(":31:")));
    EXPECT_TRUE(test->errors[0].contains(edc + QStringLiteral("PIC16F9903.PIC: cannot open")));
    EXPECT_TRUE(test->errors[1].startsWith(edc + QStringLiteral("PIC16F9904.PIC:23:")));
    EXPECT_TRUE(test->errors[2].startsWith(edc + QStringLiteral("PIC16F9905.PIC:")));
    EXPECT_TRUE(test->errors[2].contains(QStringLiteral("no configuration part")));
    for (const QString &broken : {QStringLiteral("16F9903"), QStringLiteral("16F9904"),
                                  QStringLiteral("16F9905"), QStringLiteral("16F9906")}) {
        EXPECT_FALSE(QFile::exists(test->dataFolder + QStringLiteral("/PIC/PIC") + broken +
                                   QStringLiteral(".cfgtree")));
        EXPECT_FALSE(QFile::exists(test->dataFolder + QStringLiteral("/PIC/PIC") + broken +
                                   QStringLiteral(".words")));
    }

    // An index cut off after its first device: that device still loads.
    const PackInfo *broken = findPack(packs, QStringLiteral("PIC10F-Broken_DFP"));
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->deviceCount, 1);
    ASSERT_EQ(broken->errors.size(), 1);
    EXPECT_TRUE(broken->errors[0].startsWith(broken->path +
                                             QStringLiteral("/Acme.PIC10F-Broken_DFP.pdsc:21:")));
}

TEST_F(PackScanTest, WordsOfAMidrangeDevice)
{
    const QList<PackInfo> packs = scan({TestPack});
    ASSERT_EQ(packs.size(), 1);
    const ConfigWords words = ConfigWords::load(QStringLiteral("16F9901"), packs[0].dataFolder);
    ASSERT_EQ(words.words().size(), 2);
    const ConfigWord &config1 = words.words()[0];
    const ConfigWord &config2 = words.words()[1];
    EXPECT_EQ(config1.address, 0x2007u);
    // The adjust point between the words skips 0x2008.
    EXPECT_EQ(config2.address, 0x2009u);
    EXPECT_EQ(config1.mask, 0x21FFu);
    EXPECT_EQ(config1.defaultValue, 0x3FFFu);

    // FOSC's mask 0x13 is scattered and five bits wide; the adjust point of -3 that follows puts
    // WDTE at bit 2 and PWRTE at bit 3, +1 puts MCLRE at bit 5, BOREN takes bits 6-7, hidden
    // VCAPEN bit 8, and +4 puts CP at bit 13.
    QStringList settings;
    for (const ConfigWordSetting &s : config1.settings)
        settings.append(s.name + QStringLiteral(":0x") + QString::number(s.mask, 16));
    EXPECT_EQ(settings, QStringList({QStringLiteral("FOSC:0x13"), QStringLiteral("WDTE:0x4"),
                                     QStringLiteral("PWRTE:0x8"), QStringLiteral("MCLRE:0x20"),
                                     QStringLiteral("BOREN:0xc0"), QStringLiteral("CP:0x2000")}));

    // Choices to words: INTOSCIO writes 1_0x00 into FOSC, DIS writes 00 into BOREN, ON clears CP.
    const QList<quint32> values =
        words.encode({choice(words, QStringLiteral("FOSC"), QStringLiteral("INTOSCIO")),
                      choice(words, QStringLiteral("BOREN"), QStringLiteral("DIS")),
                      choice(words, QStringLiteral("CP"), QStringLiteral("ON")),
                      choice(words, QStringLiteral("LVP"), QStringLiteral("OFF"))});
    EXPECT_EQ(values, QList<quint32>({0x1F3C, 0x1FFF}));

    // Words to choices. BOREN's DIS leaves its low bit open, so 01 is DIS as well as 00.
    EXPECT_EQ(decoded(words, QStringLiteral("CONFIG1"), 0x3F7F),
              QStringList({QStringLiteral("FOSC=EXTRCCLK"), QStringLiteral("WDTE=ON"),
                           QStringLiteral("PWRTE=OFF"), QStringLiteral("MCLRE=ON"),
                           QStringLiteral("BOREN=DIS"), QStringLiteral("CP=OFF")}));
    EXPECT_EQ(decoded(words, QStringLiteral("CONFIG1"), 0x3F3F).at(4), QStringLiteral("BOREN=DIS"));
    // Of the two options named LO the first is kept; the second's value and the hidden MID are
    // values no option has.
    EXPECT_EQ(decoded(words, QStringLiteral("CONFIG2"), 0x3FFE),
              QStringList({QStringLiteral("BORV=HI"), QStringLiteral("LVP=ON")}));
    EXPECT_EQ(decoded(words, QStringLiteral("CONFIG2"), 0x3FFD),
              QStringList({QStringLiteral("LVP=ON"), QStringLiteral("BORV?0x1")}));
    EXPECT_EQ(decoded(words, QStringLiteral("CONFIG2"), 0x3FFC),
              QStringList({QStringLiteral("LVP=ON"), QStringLiteral("BORV?0x0")}));

    // The legacy names are symbols for import; the combination the word must not hold is kept.
    EXPECT_EQ(words.findSymbol(QStringLiteral("_ER_OSC_CLKOUT")),
              choice(words, QStringLiteral("FOSC"), QStringLiteral("EXTRCCLK")));
    ASSERT_EQ(config1.illegal.size(), 1);
    EXPECT_EQ(config1.illegal[0].mask, 0x48u);
    EXPECT_EQ(config1.illegal[0].value, 0x48u);
    EXPECT_EQ(config1.illegal[0].text,
              QStringLiteral("Current settings of PWRT and BOD are in conflict"));
}

TEST_F(PackScanTest, TreeOfAMidrangeDevice)
{
    const QList<PackInfo> packs = scan({TestPack});
    ASSERT_EQ(packs.size(), 1);
    Tree tree;
    LoadConfigTreeFile(QStringLiteral("PIC\\PIC16F9901.cfgtree"), tree, packs[0].dataFolder);
    const QStringList lines = treeLines(tree);
    // Settings with their descriptions, options with theirs, the chip-default mark and the
    // assignment; no old-style symbol, so only new-style text is offered.
    const QStringList expectedStart = {
        QStringLiteral("0 16F9901"),
        QStringLiteral("1 CONFIG1"),
        QStringLiteral("2 FOSC"),
        QStringLiteral("3 desc = Oscillator Selection bits"),
        QStringLiteral("3 EXTRCCLK - RC oscillator: CLKOUT on RA6"),
        QStringLiteral("4 desc = RC oscillator: CLKOUT on RA6"),
        QStringLiteral("4 config = FOSC = EXTRCCLK"),
        QStringLiteral("4 default = true"),
        QStringLiteral("3 INTOSCIO - INTOSC oscillator: I/O on RA6 and RA7"),
        QStringLiteral("4 desc = INTOSC oscillator: I/O on RA6 and RA7"),
        QStringLiteral("4 config = FOSC = INTOSCIO"),
    };
    EXPECT_EQ(lines.mid(0, expectedStart.size()), expectedStart);
    for (const QString &line : lines) {
        EXPECT_FALSE(line.contains(QLatin1String("__config")) ||
                     line.contains(QLatin1String("legacy")))
            << qPrintable(line);
        // Hidden fields, hidden options and options without a name are left out.
        EXPECT_NE(line, QStringLiteral("2 VCAPEN"));
        EXPECT_FALSE(line.startsWith(QLatin1String("3 MID")));
        EXPECT_FALSE(line.startsWith(QLatin1String("3 Reserved value")));
    }
    // A field shown by "false" values of the hiding attributes.
    EXPECT_TRUE(lines.contains(QStringLiteral("2 WDTE")));
    EXPECT_TRUE(lines.contains(QStringLiteral("2 LVP")));
    EXPECT_EQ(lines.count(QStringLiteral("3 LO - low trip point")), 1);
    EXPECT_FALSE(lines.contains(QStringLiteral("3 LO - low trip point, second encoding")));
}

TEST_F(PackScanTest, WordsOfAPic18DeviceWithAnOneTimeProgrammableRegion)
{
    const QList<PackInfo> packs = scan({TestPack});
    ASSERT_EQ(packs.size(), 1);
    const ConfigWords words = ConfigWords::load(QStringLiteral("18F9902"), packs[0].dataFolder);
    QStringList summary;
    for (const ConfigWord &w : words.words())
        summary.append(QStringLiteral("%1@%2 %3/%4")
                           .arg(w.name, QString::number(w.address, 16),
                                QString::number(w.defaultValue, 16), QString::number(w.mask, 16)));
    // CONFIG2 follows CONFIG1 without an address of its own and takes its default from
    // factorydefault; the adjust point at 0x300002 skips two addresses; CONFIG9 is the second
    // region's.
    EXPECT_EQ(summary,
              QStringList(
                  {QStringLiteral("CONFIG1@300000 ec/77"), QStringLiteral("CONFIG2@300001 fe/1"),
                   QStringLiteral("CONFIG5@300004 ff/1f"), QStringLiteral("CONFIG9@300010 ff/1")}));
    // The chip defaults that the default byte 0xEC selects.
    EXPECT_EQ(decoded(words, QStringLiteral("CONFIG1"), 0xEC),
              QStringList({QStringLiteral("FEXTOSC=OFF"), QStringLiteral("RSTOSC=HFINTOSC_1MHZ")}));
    Tree tree;
    LoadConfigTreeFile(QStringLiteral("PIC\\PIC18F9902.cfgtree"), tree, packs[0].dataFolder);
    const QStringList lines = treeLines(tree);
    const qsizetype off = lines.indexOf(QStringLiteral("3 OFF - Oscillator not enabled"));
    ASSERT_GE(off, 0);
    EXPECT_EQ(lines.mid(off + 1, 3), QStringList({QStringLiteral("4 desc = Oscillator not enabled"),
                                                  QStringLiteral("4 config = FEXTOSC = OFF"),
                                                  QStringLiteral("4 default = true")}));
    const QList<quint32> values =
        words.encode({choice(words, QStringLiteral("RSTOSC"), QStringLiteral("EXTOSC")),
                      choice(words, QStringLiteral("SAFLOCK"), QStringLiteral("ON"))});
    EXPECT_EQ(values, QList<quint32>({0xFC, 0xFE, 0xFF, 0xFE}));
}

TEST_F(PackScanTest, CacheIsReadOnceAndRenewedWhenThePackChanges)
{
    QTemporaryDir packs;
    const QString copy = packs.path() + QStringLiteral("/Acme/PIC16F-Test_DFP/1.10.0");
    ASSERT_TRUE(QDir().mkpath(copy + QStringLiteral("/edc")));
    for (const QString &file : QDir(TestPack + QStringLiteral("/edc")).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(TestPack + QStringLiteral("/edc/") + file,
                                copy + QStringLiteral("/edc/") + file));
    const QString pdsc = QStringLiteral("/Acme.PIC16F-Test_DFP.pdsc");
    ASSERT_TRUE(QFile::copy(TestPack + pdsc, copy + pdsc));

    int calls = 0;
    const QList<PackInfo> first = scan({packs.path()}, &calls);
    ASSERT_EQ(first.size(), 1);
    EXPECT_GT(calls, 0);

    // A second scan only looks at the cache: a device file removed since is not missed, and the
    // errors of the first read are still reported.
    ASSERT_TRUE(QFile::remove(copy + QStringLiteral("/edc/PIC18F9902.PIC")));
    calls = 0;
    const QList<PackInfo> second = scan({packs.path()}, &calls);
    EXPECT_EQ(calls, 0);
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(second[0].dataFolder, first[0].dataFolder);
    EXPECT_EQ(second[0].deviceCount, 2);
    EXPECT_EQ(second[0].errors, first[0].errors);
    EXPECT_EQ(cachedPacks({packs.path()}, cache.path())[0].dataFolder, first[0].dataFolder);

    // A changed index is a changed pack: read again, into a folder of its own.
    QFile index(copy + pdsc);
    ASSERT_TRUE(index.open(QIODevice::ReadWrite));
    ASSERT_TRUE(index.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                  QFileDevice::FileModificationTime));
    index.close();
    EXPECT_TRUE(cachedPacks({packs.path()}, cache.path())[0].dataFolder.isEmpty());
    const QList<PackInfo> third = scan({packs.path()}, &calls);
    EXPECT_GT(calls, 0);
    ASSERT_EQ(third.size(), 1);
    EXPECT_NE(third[0].dataFolder, first[0].dataFolder);
    EXPECT_EQ(third[0].deviceCount, 1);
    // No temporary folder is left behind.
    EXPECT_EQ(QDir(cache.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden).size(),
              2);
}

// The words of every single choice against tests/packs/pack_words.py, a reader of the device
// files written apart from the program's.
TEST_F(PackScanTest, WordsAgreeWithAnIndependentReader)
{
    const QList<PackInfo> packs = scan({TestPack});
    ASSERT_EQ(packs.size(), 1);
    for (const QString &mcu : {QStringLiteral("16F9901"), QStringLiteral("18F9902")}) {
        QProcess python;
        python.start(QStringLiteral(ORVEX_PYTHON),
                     {QStringLiteral(ORVEX_PACK_WORDS),
                      TestPack + QStringLiteral("/edc/PIC") + mcu + QStringLiteral(".PIC")});
        ASSERT_TRUE(python.waitForFinished(30000));
        ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        const ConfigWords words = ConfigWords::load(mcu, packs[0].dataFolder);
        const QList<quint32> defaults = words.encode({});
        int checked = 0;
        for (const QString &line : QString::fromUtf8(python.readAllStandardOutput()).split(u'\n')) {
            const QStringList f = line.split(u' ');
            const auto at = [&](const QString &hex) {
                for (int w = 0; w < words.words().size(); ++w) {
                    if (words.words()[w].address == hex.toUInt(nullptr, 16))
                        return w;
                }
                return -1;
            };
            if (f[0] == QLatin1String("WORD")) {
                const int w = at(f[1]);
                ASSERT_GE(w, 0) << qPrintable(line);
                EXPECT_EQ(defaults[w], f[2].toUInt(nullptr, 16)) << qPrintable(line);
                ++checked;
            } else if (f[0] == QLatin1String("OPTION")) {
                const int w = at(f[3]);
                ASSERT_GE(w, 0) << qPrintable(line);
                EXPECT_EQ(words.encode({choice(words, f[1], f[2])})[w], f[4].toUInt(nullptr, 16))
                    << qPrintable(line);
                ++checked;
            }
        }
        EXPECT_GT(checked, 10) << qPrintable(mcu);
    }
}

// A .atpack is the pack's folder as a zip archive.
class PackArchiveTest : public PackScanTest {
protected:
    QTemporaryDir downloads;

    QString zipFolder(const QString &folder, const QString &archiveName)
    {
        const QString archive = downloads.path() + QLatin1Char('/') + archiveName;
        QProcess python;
        python.start(QStringLiteral(ORVEX_PYTHON),
                     {QStringLiteral("-c"),
                      QStringLiteral("import os, sys, zipfile\n"
                                     "root, out = sys.argv[1], sys.argv[2]\n"
                                     "with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                     "    for d, _, files in os.walk(root):\n"
                                     "        for f in sorted(files):\n"
                                     "            p = os.path.join(d, f)\n"
                                     "            z.write(p, os.path.relpath(p, root))\n"),
                      folder, archive});
        EXPECT_TRUE(python.waitForFinished(30000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        return archive;
    }

    static QByteArray fileBytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
};

TEST_F(PackArchiveTest, AnArchiveGivesTheSameDevicesAsTheFolder)
{
    const QString archive =
        zipFolder(TestPack, QStringLiteral("Acme.PIC16F-Test_DFP.1.10.0.atpack"));
    QTemporaryDir folderCache;
    const QList<PackInfo> fromFolder = scanPacks({TestPack}, {}, folderCache.path());
    const QList<PackInfo> fromArchive = scan({archive});
    ASSERT_EQ(fromArchive.size(), 1);
    ASSERT_EQ(fromFolder.size(), 1);
    EXPECT_EQ(fromArchive[0].path, QFileInfo(archive).canonicalFilePath());
    EXPECT_EQ(fromArchive[0].version, QStringLiteral("1.10.0"));
    EXPECT_EQ(fromArchive[0].deviceCount, 2);
    for (const QString &file :
         {QStringLiteral("DEVICES.txt"), QStringLiteral("PIC16F9901.cfgtree"),
          QStringLiteral("PIC16F9901.words"), QStringLiteral("PIC18F9902.words")})
        EXPECT_EQ(fileBytes(fromArchive[0].dataFolder + QStringLiteral("/PIC/") + file),
                  fileBytes(fromFolder[0].dataFolder + QStringLiteral("/PIC/") + file))
            << qPrintable(file);
    // The bad files are named inside the archive.
    ASSERT_EQ(fromArchive[0].errors.size(), 3);
    EXPECT_TRUE(fromArchive[0].errors[1].startsWith(fromArchive[0].path +
                                                    QStringLiteral("/edc/PIC16F9904.PIC:23:")));
}

TEST_F(PackArchiveTest, ADamagedArchiveIsNamedAndTheOtherPacksStillLoad)
{
    // A truncated archive: its central directory is gone.
    const QString good = zipFolder(TestPack, QStringLiteral("Acme.PIC16F-Test_DFP.1.10.0.atpack"));
    const QByteArray bytes = fileBytes(good);
    const QString damaged =
        downloads.path() + QStringLiteral("/Acme.PIC18F-Damaged_DFP.2.0.0.atpack");
    QFile out(damaged);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes.left(bytes.size() / 2));
    out.close();

    const QList<PackInfo> packs = scan({downloads.path()});
    ASSERT_EQ(packs.size(), 2);
    const PackInfo *broken = findPack(packs, QStringLiteral("PIC18F-Damaged_DFP"));
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->vendor, QStringLiteral("Acme"));
    EXPECT_EQ(broken->version, QStringLiteral("2.0.0"));
    EXPECT_EQ(broken->deviceCount, 0);
    EXPECT_TRUE(broken->dataFolder.isEmpty());
    ASSERT_EQ(broken->errors.size(), 1);
    EXPECT_TRUE(broken->errors[0].startsWith(QFileInfo(damaged).canonicalFilePath() +
                                             QStringLiteral(": not a readable .atpack")));
    const PackInfo *test = findPack(packs, QStringLiteral("PIC16F-Test_DFP"));
    ASSERT_TRUE(test);
    EXPECT_EQ(test->deviceCount, 2);

    // A member whose compressed data is damaged is reported by its name; the rest loads.
    QByteArray corrupt = bytes;
    const qsizetype member = corrupt.indexOf("edc/PIC18F9902.PIC");
    ASSERT_GT(member, 0);
    // The local header's name is followed by the deflated data: spoil a stretch of it.
    for (qsizetype i = member + 200; i < member + 260; ++i)
        corrupt[i] = char(corrupt[i] ^ 0x5A);
    QTemporaryDir other;
    const QString corrupted = other.path() + QStringLiteral("/Acme.PIC16F-Test_DFP.1.10.0.atpack");
    QFile c(corrupted);
    ASSERT_TRUE(c.open(QIODevice::WriteOnly));
    c.write(corrupt);
    c.close();
    QTemporaryDir otherCache;
    const QList<PackInfo> spoiled = scanPacks({corrupted}, {}, otherCache.path());
    ASSERT_EQ(spoiled.size(), 1);
    EXPECT_EQ(spoiled[0].deviceCount, 1);
    ASSERT_EQ(spoiled[0].errors.size(), 4) << qPrintable(spoiled[0].errors.join(u'\n'));
    EXPECT_TRUE(spoiled[0].errors.join(u'\n').contains(QFileInfo(corrupted).canonicalFilePath() +
                                                       QStringLiteral("/edc/PIC18F9902.PIC:")));
}

TEST(PackSearchPathsTest, HomeFoldersThenTheEnvironmentsPathsThatExist)
{
    QTemporaryDir home;
    QTemporaryDir extra;
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral(".mchp_packs")));
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldPacks = qgetenv("ORVEX_PACKS");
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("ORVEX_PACKS", (QStringLiteral("/no/such/folder::") + extra.path()).toLocal8Bit());
    const QStringList paths = defaultPackSearchPaths();
    qputenv("HOME", oldHome);
    qputenv("ORVEX_PACKS", oldPacks);
    QStringList expected{home.path() + QStringLiteral("/.mchp_packs"), extra.path()};
    // The IDE's folders come between, on a machine that has them.
    for (const QString &path : paths) {
        if (path.startsWith(QLatin1String("/opt/microchip/")))
            expected.insert(expected.size() - 1, path);
    }
    EXPECT_EQ(paths, expected);
}

// The newest copy of a pack is picked with this order, so it has to be one: numbers by value, a
// missing part as 0, and parts that are no number above every number.
TEST(PackVersionOrderTest, NumbersByValueAndTextAboveNumbers)
{
    const struct {
        const char *older;
        const char *newer;
    } cases[] = {
        {"1.9.3", "1.10.0"}, {"1.2", "1.2.1"},     {"1.9", "1.10"},
        {"1.10", "1.1a"},    {"1.1a", "1.9a"},     {"1.9", "1.1a"},
    };
    for (const auto &c : cases) {
        const QString older = QString::fromLatin1(c.older);
        const QString newer = QString::fromLatin1(c.newer);
        EXPECT_EQ(compareVersions(older, newer), -1) << c.older << " < " << c.newer;
        EXPECT_EQ(compareVersions(newer, older), 1) << c.newer << " > " << c.older;
    }
    EXPECT_EQ(compareVersions(QStringLiteral("1.2.0"), QStringLiteral("1.2")), 0);
    EXPECT_EQ(compareVersions(QStringLiteral("01.2"), QStringLiteral("1.2")), 0);
}

// Device files that cannot be placed in words: one message naming file, line and column.
TEST(PicConfigReaderTest, MalformedConfigurationParts)
{
    const QString head =
        QStringLiteral("<edc:PIC xmlns:edc=\"http://crownking/edc\"><edc:ProgramSpace>\n"
                       "<edc:ConfigFuseSector edc:beginaddr=\"0x2007\" edc:regionid=\"config\">\n"
                       "<edc:DCRDef edc:cname=\"CONFIG\" edc:nzwidth=\"8\" edc:default=\"0xFF\">"
                       "<edc:DCRModeList><edc:DCRMode edc:id=\"DS.0\">\n");
    const QString tail = QStringLiteral(
        "</edc:DCRMode></edc:DCRModeList></edc:DCRDef></edc:ConfigFuseSector></edc:ProgramSpace>"
        "</edc:PIC>");
    const QString field = QStringLiteral(
        "<edc:DCRFieldDef edc:cname=\"%1\" edc:mask=\"%2\" edc:nzwidth=\"%3\">"
        "<edc:DCRFieldSemantic edc:cname=\"ON\" edc:when=\"%4\"/></edc:DCRFieldDef>\n");
    const QString on = QStringLiteral("(field &amp; 0x1) == 0x1");
    const struct {
        QString body;
        QString message;
    } cases[] = {
        {field.arg(QStringLiteral("A"), QStringLiteral("0x1"), QStringLiteral("1"), on) +
             QStringLiteral("<edc:AdjustPoint edc:offset=\"-2\"/>") +
             field.arg(QStringLiteral("B"), QStringLiteral("0x1"), QStringLiteral("1"), on),
         QStringLiteral("field B lies outside its 8-bit word (bit -1, width 1)")},
        {field.arg(QStringLiteral("A"), QStringLiteral("0x3"), QStringLiteral("2"), on) +
             QStringLiteral("<edc:AdjustPoint edc:offset=\"-1\"/>") +
             field.arg(QStringLiteral("B"), QStringLiteral("0x1"), QStringLiteral("1"), on),
         QStringLiteral("field B overlaps field A")},
        {field.arg(QStringLiteral("A"), QStringLiteral("0x4"), QStringLiteral("2"), on),
         QStringLiteral("field A: mask 0x4 does not fit its width 2")},
        {field.arg(QStringLiteral("A"), QStringLiteral("0x1"), QStringLiteral("1"),
                   QStringLiteral("field == 1")),
         QStringLiteral("condition \"field == 1\" is not of the form (field & MASK) == VALUE")},
        {field.arg(QStringLiteral("A"), QStringLiteral("0x1"), QStringLiteral("1"),
                   QStringLiteral("(field &amp; 0x1) == 0x2")),
         QStringLiteral("option ON of A: condition mask 0x1 and value 0x2 do not fit the "
                        "field's mask 0x1")},
        {field.arg(QStringLiteral("A"), QStringLiteral("zero"), QStringLiteral("1"), on),
         QStringLiteral("mask \"zero\" is not a number")},
        {field.arg(QStringLiteral("A B"), QStringLiteral("0x1"), QStringLiteral("1"), on),
         QStringLiteral("field without a usable name (cname \"A B\")")},
        {field.arg(QStringLiteral("A"), QStringLiteral("0x1"), QStringLiteral("1"), on) +
             field.arg(QStringLiteral("A"), QStringLiteral("0x1"), QStringLiteral("1"), on),
         QStringLiteral("a second field named A")},
    };
    for (const auto &c : cases) {
        QByteArray bytes = (head + c.body + tail).toUtf8();
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        try {
            PicConfigReader(buffer, QStringLiteral("edc/X.PIC")).read(QStringLiteral("X"));
            ADD_FAILURE() << "accepted: " << qPrintable(c.body);
        } catch (const OrvexError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("edc/X.PIC:")))
                << qPrintable(e.message());
            EXPECT_TRUE(e.message().contains(c.message)) << qPrintable(e.message());
        }
    }
}

} // namespace
