/*
 * Tests replaceFileContents, replaceFileWithCopy, moveFileOver and StagedFile on real files in
 * temporary folders. After each call the target must hold the new bytes and keep its permission
 * bits, a symbolic link at the target must be replaced rather than followed, and no temporary file
 * may be left beside it. Failures must leave the old target untouched. A separate test kills a
 * helper writer process mid-write and checks that the target is always whole.
 */
#include "filereplace.h"
#include "stagedfile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // Gives the marker <missing> when the file cannot be opened, so a missing file never equals an
    // expected content, even an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes, mode_t mode = 0644)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // The file is closed, then chmod sets the exact mode, independent of the umask that applied
    // when it was created.
    file.close();
    ::chmod(QFile::encodeName(path).constData(), mode);
}

mode_t modeOf(const QString &path)
{
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    // Masks off the file type bits, keeping permission, setuid, setgid and sticky bits for
    // comparison with literals such as 0750.
    return info.st_mode & 07777;
}

// Only the target and the files the test made; no temporary file left beside them.
QStringList entries(const QString &folder)
{
    // Hidden files are listed too, so a dot-named temporary file would show up.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

class FileReplaceTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
};

TEST_F(FileReplaceTest, ReplacedProgramStaysExecutableAndNoTemporaryFileRemains)
{
    writeFile(path("Orvex"), "old program", 0750);
    QString error;
    ASSERT_TRUE(replaceFileContents(path("Orvex"), "new program", &error)) << qPrintable(error);
    EXPECT_EQ(readAll(path("Orvex")), "new program");
    EXPECT_EQ(modeOf(path("Orvex")), mode_t(0750));
    EXPECT_EQ(entries(dir.path()), QStringList{"Orvex"});
}

TEST_F(FileReplaceTest, CopyKeepsTargetModeOrTakesSourceModeForANewFile)
{
    QTemporaryDir other;
    const QString source = other.filePath("new.bin");
    writeFile(source, "payload", 0755);
    writeFile(path("kept"), "old", 0600);

    // The existing target keeps 0600 though the source is 0755; a new target takes the source's
    // 0755, and the source is left as it was.
    ASSERT_TRUE(replaceFileWithCopy(path("kept"), source));
    EXPECT_EQ(modeOf(path("kept")), mode_t(0600));
    ASSERT_TRUE(replaceFileWithCopy(path("fresh"), source));
    EXPECT_EQ(modeOf(path("fresh")), mode_t(0755));
    EXPECT_EQ(readAll(path("fresh")), "payload");
    EXPECT_EQ(readAll(source), "payload");
}

TEST_F(FileReplaceTest, MoveReplacesTargetKeepsItsModeAndRemovesSource)
{
    dir.path();
    QDir(dir.path()).mkdir("download");
    const QString source = path("download/Orvex");
    writeFile(source, "new", 0644);
    writeFile(path("Orvex"), "old", 0755);
    QString error;
    // The target keeps 0755 rather than the source's 0644, and the source name is gone afterwards.
    ASSERT_TRUE(moveFileOver(path("Orvex"), source, &error)) << qPrintable(error);
    EXPECT_EQ(readAll(path("Orvex")), "new");
    EXPECT_EQ(modeOf(path("Orvex")), mode_t(0755));
    EXPECT_FALSE(QFile::exists(source));
}

TEST_F(FileReplaceTest, MoveOntoItselfIsRefusedAndKeepsTheFile)
{
    writeFile(path("a"), "data");
    QString error;
    // dir/./a names the same file as dir/a, so the move is refused with a message and the data
    // survives.
    EXPECT_FALSE(moveFileOver(path("a"), dir.path() + "/./a", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readAll(path("a")), "data");
}

TEST_F(FileReplaceTest, FailuresLeaveTargetAndNoTemporaryFile)
{
    writeFile(path("target"), "old");
    QString error;
    // A missing source and a missing folder both fail, and the message names the folder that is
    // missing.
    EXPECT_FALSE(replaceFileWithCopy(path("target"), path("no-such-source"), &error));
    EXPECT_FALSE(replaceFileContents(path("missing-folder/target"), "x", &error));
    EXPECT_TRUE(error.contains("missing-folder")) << qPrintable(error);
    {
        // StagedFile is opened and written, then destroyed without commit at the end of this
        // block.
        StagedFile staged(path("target"));
        ASSERT_TRUE(staged.open());
        ASSERT_TRUE(staged.write(QByteArray("half a")));
    } // abandoned without commit, as when a download fails
    EXPECT_EQ(readAll(path("target")), "old");
    EXPECT_EQ(entries(dir.path()), QStringList{"target"});
}

TEST_F(FileReplaceTest, LinkAtTargetIsReplacedNotFollowed)
{
    QTemporaryDir outside;
    writeFile(outside.filePath("victim"), "untouched", 0600);
    ASSERT_TRUE(QFile::link(outside.filePath("victim"), path("target")));
    ASSERT_TRUE(replaceFileContents(path("target"), "new"));
    EXPECT_FALSE(QFileInfo(path("target")).isSymLink());
    EXPECT_EQ(readAll(path("target")), "new");
    EXPECT_EQ(readAll(outside.filePath("victim")), "untouched");
}

} // namespace

namespace {

// A writer killed at any moment leaves the whole old or the whole new file, never a mix or a part.
TEST(FileReplaceKill, TargetIsAlwaysWhole)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("data");
    const qsizetype size = 4 * 1024 * 1024;
    for (int round = 0; round < 8; ++round) {
        QProcess writer;
        writer.start(QStringLiteral(REPLACE_WRITER_PATH), {target, QString::number(size)});
        ASSERT_TRUE(writer.waitForReadyRead(10000));
        // The kill moment moves from 5 ms in round 0 to 96 ms in round 7, counted from the
        // writer's first output.
        QThread::msleep(5 + 13 * round);
        writer.kill();
        writer.waitForFinished();
        const QByteArray bytes = readAll(target);
        // The target must keep its full 4 MiB, filled with only a or only b.
        ASSERT_EQ(bytes.size(), size) << "round " << round;
        EXPECT_TRUE(bytes == QByteArray(size, 'a') || bytes == QByteArray(size, 'b'))
            << "round " << round;
    }
}

} // namespace
