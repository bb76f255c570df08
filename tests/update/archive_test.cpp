/*
 * Tests unpacking of cabinet and SZDD archives built by the external tools gcab and mscompress
 * inside a temporary work folder. Some archives are byte-patched to carry names those tools will
 * not write, and all are unpacked into a separate temporary target folder. The checks cover
 * written paths, contents and stored dates, and the replacement of an existing file. They also
 * cover refusal of a whole cabinet over one escaping name, refusal to pass through a link out of
 * the target, failure with a reason on damaged or foreign input, and how SZDD names are derived.
 * After each unpack, allFiles lists the target to show nothing else was written.
 */
#include "archive.h"
#include "cabinet.h"
#include "szdd.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as the marker text, so comparisons against expected
    // contents fail visibly instead of matching empty content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Parent folders are created first, so nested member paths such as SUB/DEEP/a.txt can be
    // written directly.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

bool run(const QString &program, const QStringList &args, const QString &folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, args);
    // True only if the program finished within 30 seconds, exited normally and returned zero; a
    // program that cannot be started never finishes, so this returns false.
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Rewrites the first occurrence of a stored name inside an archive (same length), to make the
// hostile names no archiver writes.
void patchName(const QString &archive, const QByteArray &from, const QByteArray &to)
{
    // Equal lengths keep every later byte of the archive at its offset, so the patched archive
    // still parses.
    ASSERT_EQ(from.size(), to.size());
    QByteArray bytes = readAll(archive);
    const qsizetype at = bytes.indexOf(from);
    ASSERT_GE(at, 0);
    bytes.replace(at, from.size(), to);
    writeFile(archive, bytes);
}

QStringList allFiles(const QString &folder)
{
    QStringList found;
    QDir base(folder);
    const auto list =
        base.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &info : list) {
        // Linked folders are listed by name and not entered, so a link out of the target is not
        // followed by the listing itself.
        if (info.isDir() && !info.isSymLink()) {
            const QStringList inner = allFiles(info.filePath());
            // An empty folder is listed with a trailing slash, for example "in/", so an untouched
            // unpack folder still shows up.
            if (inner.isEmpty())
                found << info.fileName() + "/";
            for (const QString &name : inner)
                found << info.fileName() + "/" + name;
        } else {
            found << info.fileName();
        }
    }
    // Sorting makes the listing independent of directory order.
    found.sort();
    return found;
}

// Both temporary folders are deleted when each test ends.
class ArchiveTest : public ::testing::Test {
protected:
    QTemporaryDir work;   // where archives are made
    QTemporaryDir target; // where they are unpacked
    QString w(const QString &name) const { return work.filePath(name); }

    // A cabinet of the given files (relative names inside work/, which keep their folders).
    QString makeCabinet(const QString &name, const QStringList &members)
    {
        // Members are given relative to work, which is the working directory, so gcab stores their
        // folder paths as well.
        EXPECT_TRUE(run("gcab", QStringList{"-c", name} + members, work.path()));
        return w(name);
    }
};

TEST_F(ArchiveTest, CabinetCreatesSubFoldersAndAppliesStoredDates)
{
    writeFile(w("SUB/DEEP/a.txt"), "alpha");
    writeFile(w("b.txt"), "beta");
    // An even second is used because cabinet entries keep times in the two-second steps of MS-DOS
    // time.
    const QDateTime stored(QDate(2019, 3, 4), QTime(5, 6, 8));
    QFile a(w("SUB/DEEP/a.txt"));
    ASSERT_TRUE(a.open(QIODevice::ReadWrite));
    // The time is set before the cabinet is made so that gcab records it for the member.
    ASSERT_TRUE(a.setFileTime(stored, QFileDevice::FileModificationTime));
    a.close();
    const QString cab = makeCabinet("update.cab", {"SUB/DEEP/a.txt", "b.txt"});
    ASSERT_EQ(detectArchiveFormat(cab), ArchiveFormat::Cabinet);

    const ArchiveResult result = unpackArchive(cab, target.filePath("out"));
    ASSERT_TRUE(result.ok) << qPrintable(result.error);
    EXPECT_EQ(result.written,
              (QStringList{target.filePath("out/SUB/DEEP/a.txt"), target.filePath("out/b.txt")}));
    EXPECT_EQ(readAll(target.filePath("out/SUB/DEEP/a.txt")), "alpha");
    EXPECT_EQ(readAll(target.filePath("out/b.txt")), "beta");
    EXPECT_EQ(QFileInfo(target.filePath("out/SUB/DEEP/a.txt")).lastModified(), stored);
    // Nothing other than the two members appears under the target.
    EXPECT_EQ(allFiles(target.path()), (QStringList{"out/SUB/DEEP/a.txt", "out/b.txt"}));
}

TEST_F(ArchiveTest, CabinetReplacesExistingFileInPlace)
{
    writeFile(w("prog"), "new");
    const QString cab = makeCabinet("p.cab", {"prog"});
    writeFile(target.filePath("prog"), "old");
    // The old file is made executable; the check below that it still is afterward shows the new
    // content went into the existing file and did not replace it with a new one.
    QFile::setPermissions(target.filePath("prog"),
                          QFile::permissions(target.filePath("prog")) | QFile::ExeOwner);
    const ArchiveResult result = extractCabinet(cab, target.path());
    ASSERT_TRUE(result.ok) << qPrintable(result.error);
    EXPECT_EQ(readAll(target.filePath("prog")), "new");
    EXPECT_TRUE(QFileInfo(target.filePath("prog")).isExecutable());
    EXPECT_EQ(allFiles(target.path()), QStringList{"prog"});
}

struct HostileName {
    const char *label;
    QByteArray madeAs;   // the member as the cabinet is made
    QByteArray storedAs; // the name patched in, same length
};

class CabinetHostileNameTest : public ArchiveTest,
                               public ::testing::WithParamInterface<HostileName> {};

// One hostile member refuses the whole cabinet: the harmless member is not written either.
TEST_P(CabinetHostileNameTest, RefusedWholeAndNothingWritten)
{
    const HostileName &c = GetParam();
    writeFile(w("ok.txt"), "fine");
    // madeAs has the same length as storedAs, for example "xx/evil.txt" and "..\evil.txt" both
    // have 11 characters, so the patch below fits.
    writeFile(w(QString::fromLatin1(c.madeAs)), "evil");
    const QString cab = makeCabinet("h.cab", {"ok.txt", QString::fromLatin1(c.madeAs)});
    // The stored name has backslashes for separators, so the made name is searched for with its
    // slashes turned into backslashes.
    patchName(cab, QByteArray(c.madeAs).replace('/', '\\'), c.storedAs);

    // Unpacking one level down means a name that climbs one level would land directly in the
    // target, where allFiles would see it.
    const QString inner = target.filePath("in");
    QDir().mkpath(inner);
    const ArchiveResult result = extractCabinet(cab, inner);
    EXPECT_FALSE(result.ok);
    // Only the patched name is refused; the harmless member is neither refused nor written.
    EXPECT_EQ(result.refused, QStringList{QString::fromLatin1(c.storedAs)});
    EXPECT_TRUE(result.written.isEmpty());
    EXPECT_EQ(allFiles(target.path()), QStringList{"in/"});
}

INSTANTIATE_TEST_SUITE_P(Names, CabinetHostileNameTest,
                         ::testing::Values(HostileName{"parent", "xx/evil.txt", "..\\evil.txt"},
                                           HostileName{"deep_parent", "a/xx/xx/e", "a\\..\\..\\e"},
                                           HostileName{"absolute", "xevil.txt", "\\evil.txt"},
                                           HostileName{"absolute_slash", "xevil.txt", "/evil.txt"},
                                           HostileName{"drive", "xxevil.txt", "C:evil.txt"}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(ArchiveTest, CabinetDoesNotFollowALinkOutOfTheTargetFolder)
{
    QTemporaryDir outside;
    writeFile(w("sub/deeper/f.txt"), "through the link");
    const QString cab = makeCabinet("l.cab", {"sub/deeper/f.txt"});
    // target/sub is a link to a folder outside, so the member sub/deeper/f.txt would go through
    // it.
    ASSERT_TRUE(QFile::link(outside.path(), target.filePath("sub")));
    const ArchiveResult result = extractCabinet(cab, target.path());
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(QDir(outside.path()).isEmpty());
}

TEST_F(ArchiveTest, DamagedOrForeignFilesFailWithAReason)
{
    writeFile(w("plain.txt"), "just text");
    // This file begins like a cabinet but is followed only by filler bytes.
    writeFile(w("fake.cab"), QByteArray("MSCF\0\0\0\0", 8) + QByteArray(40, '\x7f'));
    for (const QString &name : {QString("plain.txt"), QString("fake.cab"), QString("absent.cab")}) {
        const ArchiveResult result = unpackArchive(w(name), target.path());
        EXPECT_FALSE(result.ok) << qPrintable(name);
        EXPECT_FALSE(result.error.isEmpty()) << qPrintable(name);
    }
    // None of the three inputs leaves anything in the target.
    EXPECT_TRUE(QDir(target.path()).isEmpty());
}

TEST_F(ArchiveTest, SzddExpandsUnderItsDerivedNameBesideOrIntoAFolder)
{
    QByteArray text;
    // Two thousand short lines that repeat every 17 values give the compressor repeats to encode.
    for (int i = 0; i < 2000; ++i)
        text += "line " + QByteArray::number(i % 17) + "\n";
    writeFile(w("readme.txt"), text);
    // mscompress writes the packed copy next to the input, with an underscore appended to the
    // name.
    ASSERT_TRUE(run("mscompress", {"readme.txt"}, work.path()));
    const QString packed = w("readme.txt_");
    ASSERT_EQ(detectArchiveFormat(packed), ArchiveFormat::Szdd);
    // The original is removed so the check that follows shows expansion recreating it.
    QFile::remove(w("readme.txt"));

    ArchiveResult beside = expandSzdd(packed);
    ASSERT_TRUE(beside.ok) << qPrintable(beside.error);
    EXPECT_EQ(beside.written, QStringList{w("readme.txt")});
    EXPECT_EQ(readAll(w("readme.txt")), text);
    // Expanding leaves the packed file where it was.
    EXPECT_TRUE(QFile::exists(packed));

    ArchiveResult named = expandSzdd(packed, target.path(), "README.NEW");
    ASSERT_TRUE(named.ok) << qPrintable(named.error);
    EXPECT_EQ(readAll(target.filePath("README.NEW")), text);
}

struct NameCase {
    const char *compressed;
    // The stored character replaces a trailing underscore; 0 means the underscore is simply
    // dropped, and a name without a trailing underscore is kept unchanged.
    char stored;
    const char *expanded; // nullptr: refused
};

class SzddNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(SzddNameTest, DerivedName)
{
    const NameCase &c = GetParam();
    const auto name = szddExpandedName(QString::fromLatin1(c.compressed), c.stored);
    if (c.expanded)
        EXPECT_EQ(name.value_or("<refused>"), QString::fromLatin1(c.expanded));
    else
        EXPECT_FALSE(name.has_value()) << qPrintable(*name);
}

INSTANTIATE_TEST_SUITE_P(
    Names, SzddNameTest,
    ::testing::Values(NameCase{"wusetup.ex_", 'e', "wusetup.exe"},
                      NameCase{"wusetup.exe_", 0, "wusetup.exe"}, NameCase{"README._", 0, "README"},
                      NameCase{"plain.txt", 'x', "plain.txt"}, NameCase{"._", '.', nullptr},
                      NameCase{"a._", '/', nullptr}, NameCase{"a._", '\\', nullptr},
                      NameCase{"_", 0, nullptr}));

TEST_F(ArchiveTest, SzddWhoseStoredCharacterClimbsOutIsRefused)
{
    writeFile(w("x"), "payload");
    ASSERT_TRUE(run("mscompress", {"x"}, work.path()));
    QByteArray bytes = readAll(w("x_"));
    // The stored character in the header is overwritten with '.', which turns the derived name of
    // "._" into "..".
    bytes[9] = '.';
    writeFile(w("._"), bytes); // expands to ".."
    const ArchiveResult result = expandSzdd(w("._"), target.path());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.refused, QStringList{".."});
    // An explicit output name that climbs out of the target is refused as well.
    const ArchiveResult named = expandSzdd(w("x_"), target.path(), "../escape");
    EXPECT_FALSE(named.ok);
    EXPECT_TRUE(QDir(target.path()).isEmpty());
    // Nothing named escape appears in the target's parent folder.
    EXPECT_FALSE(QFile::exists(QFileInfo(target.path()).absolutePath() + "/escape"));
}

} // namespace
