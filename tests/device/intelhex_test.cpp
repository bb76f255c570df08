// Intel HEX files: recognised by their content, read into bytes by address, refused with the line
// when damaged, and read back from what gpasm writes.
#include "intelhex.h"
#include "orvexerror.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace {

// One record with its checksum.
QByteArray record(quint8 type, quint16 offset, const QByteArray &data)
{
    QByteArray bytes;
    bytes.append(char(data.size())).append(char(offset >> 8)).append(char(offset & 0xFF));
    bytes.append(char(type)).append(data);
    // The checksum is the two's complement of the byte sum, so all bytes of a record add to zero
    // modulo 256. For the end record 00 00 00 01 the sum is 1, which gives 0xFF.
    quint8 sum = 0;
    for (const char b : std::as_const(bytes))
        sum += quint8(b);
    bytes.append(char(quint8(-sum)));
    // Digits are upper case, with ':' in front and LF after, like eof below.
    return ':' + bytes.toHex().toUpper() + '\n';
}

const QByteArray eof = ":00000001FF\n";

// Flattens the blocks into one address-to-byte map, so tests compare placed bytes whatever way
// read() splits them into blocks.
std::map<quint32, quint8> bytesOf(const IntelHex &hex)
{
    std::map<quint32, quint8> out;
    for (const IntelHex::Block &b : hex.blocks())
        for (qsizetype i = 0; i < b.bytes.size(); ++i)
            out[b.address + quint32(i)] = quint8(b.bytes[i]);
    return out;
}

// Only the shape of the first record decides. Leading whitespace is skipped but a byte-order mark
// is not, and the checksum is not checked here.
TEST(IntelHexTest, RecognisedByItsFirstRecord)
{
    const struct {
        const char *text;
        bool hex;
    } cases[] = {
        {":00000001FF\n", true},
        {"\xEF\xBB\xBF:00000001FF", false}, // a byte-order mark is text, not a record
        {"  \r\n\t:020000040030CA\r\n", true},
        {":0000000", false},
        {":00000001FZ\n", false},
        {"; :00000001FF\n", false},
        {"\t__CONFIG _CONFIG1, 0x3F72\n", false},
        {"", false},
        {":1000000000000000000000000000000000000000F0", true}, // bad checksum: still a HEX file
    };
    for (const auto &c : cases)
        EXPECT_EQ(looksLikeIntelHex(QByteArrayView(c.text)), c.hex) << c.text;
}

// Type 04 data 0x0030 gives base 0x300000, and type 02 data 0x1000 times 16 gives 0x10000. At base
// 0x10000, offset 0xFFFF holds 0x0A and the next byte wraps to 0x10000 rather than 0x20000. Types
// 03 and 05 place nothing. The lowercase line checks as 02+01+AA = 0xAD, so 0x53.
TEST(IntelHexTest, RecordsPlaceTheirBytes)
{
    const struct {
        const char *what;
        QByteArray text;
        std::map<quint32, quint8> bytes;
    } cases[] = {
        {"data at offsets, joined and apart",
         record(0, 0x0010, "\x01\x02") + record(0, 0x0012, "\x03") + record(0, 0x0100, "\x04") +
             eof,
         {{0x10, 1}, {0x11, 2}, {0x12, 3}, {0x100, 4}}},
        {"extended linear address",
         record(4, 0, QByteArray("\x00\x30", 2)) + record(0, 0x0001, "\x08") + eof,
         {{0x300001, 8}}},
        {"extended segment address",
         record(2, 0, QByteArray("\x10\x00", 2)) + record(0, 0x0004, "\x05") + eof,
         {{0x10004, 5}}},
        {"an offset wraps inside its window",
         record(4, 0, QByteArray("\x00\x01", 2)) + record(0, 0xFFFF, "\x0A\x0B") + eof,
         {{0x1FFFF, 0x0A}, {0x10000, 0x0B}}},
        {"start addresses are ignored",
         record(3, 0, QByteArray("\x00\x00\x01\x00", 4)) +
             record(5, 0, QByteArray("\x00\x00\x00\x10", 4)) + record(0, 0, "\x07") + eof,
         {{0, 7}}},
        {"a later record overwrites an earlier one",
         record(0, 0x20, "\x01\x02\x03") + record(0, 0x21, "\x09") + eof,
         {{0x20, 1}, {0x21, 9}, {0x22, 3}}},
        {"CR LF, CR alone, lower case, blank lines, text after the end",
         ":0200000001aa53\r\n\r\n:01000200CC31\r" + eof + "junk\n",
         {{0, 1}, {1, 0xAA}, {2, 0xCC}}},
        {"an empty data record", ":00001000F0\n" + eof, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            // A read that throws is recorded as a failure of this case instead of ending the loop.
            EXPECT_EQ(bytesOf(IntelHex::read(c.text)), c.bytes);
        } catch (const OrvexError &e) {
            ADD_FAILURE() << e.what();
        }
    }
}

TEST(IntelHexTest, DamageIsReportedWithItsLine)
{
    const QByteArray good = record(0, 0, "\x72\x3F");
    const struct {
        QByteArray text;
        const char *message;
    } cases[] = {
        {good + ":02000000723G4B\n" + eof, "HEX file line 2: bad hex digit"},
        {good + ":02000000723F4\n" + eof, "HEX file line 2: odd number of hex digits"},
        {good + ":02000000723F4B\n" + eof, "HEX file line 2: bad checksum 0x4B (0x4D expected)"},
        {good + ":03000000723F4D\n" + eof,
         "HEX file line 2: record length 3 does not match its 2 data bytes"},
        {good + ":00000001\n", "HEX file line 2: record too short"},
        {good + "020000FE\n" + eof, "HEX file line 2: not a record (no ':' at its start)"},
        {good + record(6, 0, "\x01") + eof, "HEX file line 2: unknown record type 06"},
        {good + record(4, 0, "\x01") + eof,
         "HEX file line 2: a type 04 record holds 2 bytes, not 1"},
        {good + ":01000001FFFF\n", "HEX file line 2: a type 01 record holds 0 bytes, not 1"},
        {good + record(0, 2, "\x01"),
         "HEX file line 2: the file ends without its end record (cut short?)"},
        {"\n\n", "HEX file: no records"},
    };
    // A record needs count, two offset bytes, type and checksum, five bytes in all. So four-byte
    // ":00000001" is too short, and seven bytes leave 2 data bytes against a count of 3. A missing
    // end record names the last line read.
    for (const auto &c : cases) {
        try {
            IntelHex::read(c.text);
            ADD_FAILURE() << "read: " << c.text.toStdString();
        } catch (const OrvexError &e) {
            // Messages are compared whole, so the "HEX file line N:" prefix is part of each.
            EXPECT_EQ(e.message(), QLatin1String(c.message)) << c.text.toStdString();
        }
    }
}

TEST(IntelHexTest, LittleEndianWordsOnlyWhereEveryByteIsSet)
{
    // Type 04 with 0xFFFF places the second data record at 0xFFFFFFFE, the top of the 32-bit
    // space.
    const IntelHex hex =
        IntelHex::read(record(0, 0x400E, "\x31\x3F") + record(4, 0, QByteArray("\xFF\xFF", 2)) +
                       record(0, 0xFFFE, "\x11\x22") + eof);
    // Bytes are read low first: 0x31 at 0x400E and 0x3F at 0x400F give 0x3F31.
    EXPECT_EQ(hex.littleEndianAt(0x400E, 2), 0x3F31u);
    EXPECT_EQ(hex.littleEndianAt(0x400E, 1), 0x31u);
    // A value is returned only when every byte it covers was set; 0x4010 and 0x400D were not.
    EXPECT_EQ(hex.littleEndianAt(0x400F, 2), std::nullopt);
    EXPECT_EQ(hex.littleEndianAt(0x400D, 2), std::nullopt);
    EXPECT_EQ(hex.littleEndianAt(0xFFFFFFFE, 2), 0x2211u);
    EXPECT_EQ(hex.littleEndianAt(0xFFFFFFFF, 2), std::nullopt); // past the end of the space
    // Sizes 0 and 5 give nothing, as does an address no record touched.
    EXPECT_EQ(hex.littleEndianAt(0x400E, 0), std::nullopt);
    EXPECT_EQ(hex.littleEndianAt(0x400E, 5), std::nullopt);
    EXPECT_EQ(hex.byteAt(0), std::nullopt);
}

// gpasm's own output: a PIC16 word at twice its word address, PIC18 bytes above 0x300000.
TEST(IntelHexTest, ReadsWhatGpasmWrites)
{
    // Without gpasm the test fails rather than skips.
    const QString gpasm = QStandardPaths::findExecutable(QStringLiteral("gpasm"));
    ASSERT_FALSE(gpasm.isEmpty()) << "gpasm (Debian package gputils) is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // __config at word 0x2007 lands at 0x400E, and the de at 0x2100 lands at 0x4200. goto 4 is
    // expected as 0x2804, and the PIC18 dw at 0x7FFE is read as one little-endian word.
    const struct {
        const char *source;
        std::map<quint32, std::pair<int, quint32>> words; // address -> size, value
    } cases[] = {
        {"\tlist p=16f877a\n\t__config H'3F31'\n\torg 0\n\tgoto 4\n\torg 0x2100\n\tde 7\n end\n",
         {{0x400E, {2, 0x3F31}}, {0x0000, {2, 0x2804}}, {0x4200, {2, 7}}}},
        {"\tlist p=18f4550\n\t__CONFIG 0x300002, H'18'\n\t__CONFIG 0x300001, 0x0C\n"
         "\torg 0x7FFE\n\tdw 0xBEEF\n end\n",
         {{0x300002, {1, 0x18}}, {0x300001, {1, 0x0C}}, {0x7FFE, {2, 0xBEEF}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source);
        QFile file(dir.filePath(QStringLiteral("w.asm")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.source);
        file.close();
        QProcess p;
        p.setWorkingDirectory(dir.path());
        // Merged channels let the assembler's messages show in the failure output when it exits
        // non-zero.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(gpasm, {QStringLiteral("w.asm")});
        ASSERT_TRUE(p.waitForFinished(30000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
        QFile out(dir.filePath(QStringLiteral("w.hex")));
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        const QByteArray text = out.readAll();
        // The written file must also pass the content check before it is read.
        ASSERT_TRUE(looksLikeIntelHex(text));
        const IntelHex hex = IntelHex::read(text);
        for (const auto &[address, word] : c.words)
            EXPECT_EQ(hex.littleEndianAt(address, word.first), word.second) << address;
    }
}

} // namespace
