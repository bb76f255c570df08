/*
 * Checks FileChecksum, FileCRC32 and FileSizeOf on a short text, a 5000-byte pattern and an empty
 * file, and what each returns for a missing file.
 */
#include "filefingerprint.h"
#include "updatefixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Expected values come from an independent implementation of the same rules.
TEST(FileFingerprint, ChecksumCrcAndSize)
{
    QTemporaryDir dir;
    QByteArray pattern;
    for (int i = 0; i < 5000; ++i) // more than one 4096-byte block
        pattern += char((i * 7 + 3) & 0xFF);
    const struct {
        const char *name;
        QByteArray bytes;
        qint32 checksum;
        qint32 crc;
    } cases[] = {
        {"abc", "abc", 293, 1821220161},            // standard CRC-32 would be 891568578
        {"pattern", pattern, 636699, -109926190},
        {"empty", "", -1, 0},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(c.name);
        ASSERT_TRUE(UpdateFixtures::writeFile(path, c.bytes));
        EXPECT_EQ(FileChecksum(path), c.checksum) << c.name;
        EXPECT_EQ(FileCRC32(path), c.crc) << c.name;
        EXPECT_EQ(FileSizeOf(path), c.bytes.size()) << c.name;
    }
    // A missing file gives the same checksum and CRC as an empty one, -1 and 0; only the size, -1
    // instead of 0, tells them apart.
    const QString missing = dir.filePath("missing");
    EXPECT_EQ(FileChecksum(missing), -1);
    EXPECT_EQ(FileCRC32(missing), 0);
    EXPECT_EQ(FileSizeOf(missing), -1);
}

} // namespace
