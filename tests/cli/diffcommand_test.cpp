// orvex-cli diff on the library's devices: the same configuration in any style or as the firmware
// gpasm builds from it is the same; firmware files differ in exactly the settings their words
// change, and not in bits the chip does not implement.

#include "testsupport.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using TestSupport::runCli;

namespace {

// Each test gets its own DataDir for sources and firmware, while `library` is the real device
// library.
class CliDiff : public ::testing::Test {
protected:
    // Returns the absolute path of the file just written, ready to pass to diff.
    QString file(const QString &name, const QByteArray &text)
    {
        data.writeFile(name, text);
        return data.path() + QLatin1Char('/') + name;
    }

    // The firmware gpasm builds from `source`.
    QString firmware(const QString &name, const QByteArray &source)
    {
        // If gpasm is not on PATH, the EXPECT records a failure but the method still goes on and
        // returns the path of a HEX file.
        const QString gpasm = QStandardPaths::findExecutable(QStringLiteral("gpasm"));
        EXPECT_FALSE(gpasm.isEmpty()) << "gpasm (Debian package gputils) is needed";
        // A minimal program is appended after the configuration (org 0, a goto to itself, END), so
        // gpasm has code to assemble.
        file(name + QStringLiteral(".asm"), source + "\torg 0\n\tgoto $\n\tEND\n");
        QProcess p;
        // The working folder is the data folder, so the relative -o and source names resolve
        // there.
        p.setWorkingDirectory(data.path());
        p.start(gpasm, {QStringLiteral("-o"), name + QStringLiteral(".hex"),
                        name + QStringLiteral(".asm")});
        // The wait is up to 30000 ms, and on failure the output gpasm gave is shown.
        EXPECT_TRUE(p.waitForFinished(30000) && p.exitCode() == 0) << p.readAll().toStdString();
        return data.path() + QLatin1Char('/') + name + QStringLiteral(".hex");
    }

    TestSupport::CliResult diff(const QStringList &args)
    {
        return runCli(QStringList{"--data", library, "diff"} + args);
    }

    const QString library = QStringLiteral(ORVEX_DATA_DIR);
    TestSupport::DataDir data;
};

// Every form describes 16F877A with an HS oscillator, the watchdog off and LVP off, written in
// different orders and, for newStyle, across two lines; diff must print nothing and exit 0.
TEST_F(CliDiff, SameConfigurationInEveryForm)
{
    const QString oldStyle = file("old.asm", "\tLIST p=16F877A\n"
                                             "\t__CONFIG _HS_OSC & _WDT_OFF & _LVP_OFF\n");
    const QString newStyle =
        file("new.asm", "\tPROCESSOR 16F877A\n"
                        "\tCONFIG LVP = OFF, FOSC = HS\n\tCONFIG WDTE = OFF\n");
    const QString c = file("main.c", "// PIC16F877A Configuration Bit Settings\n#pragma config "
                                     "WDTE = OFF, FOSC = HS, LVP = OFF\n");
    const QString hex =
        firmware("fw", "\tLIST p=16F877A\n\tCONFIG FOSC = HS, WDTE = OFF, LVP = OFF\n");
    // A HEX file names no device, so each pair with one either has a source file that names it or
    // passes --device.
    const QStringList pairs[] = {
        {oldStyle, newStyle},
        {newStyle, c},
        {c, hex},
        {hex, oldStyle},
        {"--device", "16F877A", hex, c},
        {"--device", "16F877A", "--choose", "FOSC=HS", "--choose", "WDTE=OFF", "--choose",
         "LVP=OFF", hex},
    };
    for (const QStringList &args : pairs) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const TestSupport::CliResult r = diff(args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, QString());
        EXPECT_EQ(r.err, QString());
    }
}

TEST_F(CliDiff, TwoReleasesDifferInTheSettingsTheyChange)
{
    // 16F877A: one word at 0x2007, implemented bits 0x2FCF; bit 4 is not implemented.
    const QString release1 = firmware("r1", "\tLIST p=16F877A\n\t__CONFIG 0x3F7A\n");
    const struct {
        const char *what;
        QByteArray config;
        QStringList lines;
    } cases[] = {
        {"an unimplemented bit only", "0x3F6A", {}},
        {"the watchdog", "0x3F7E", {"WDTE\tOFF\tON", "CONFIG\t0x2007\t0x2F4A\t0x2F4E"}},
        {"the watchdog and an unimplemented bit",
         "0x3F6E",
         {"WDTE\tOFF\tON", "CONFIG\t0x2007\t0x2F4A\t0x2F4E"}},
        {"oscillator and code protection",
         "0x1F79",
         {"FOSC\tHS\tXT", "CP\tOFF\tON", "CONFIG\t0x2007\t0x2F4A\t0xF49"}},
    };
    // Each case rebuilds r2, overwriting the previous case's r2 files.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString release2 = firmware("r2", "\tLIST p=16F877A\n\t__CONFIG " + c.config + "\n");
        // Worked through: 0x3F6A differs from 0x3F7A only in bit 4, 0x10, so both mask to 0x2F4A
        // and there are no lines. 0x3F7E masks to 0x2F4E, changing only bit 2. 0x1F79 masks to
        // 0xF49, differing in bit 13 and bits 0 and 1.
        const TestSupport::CliResult r = diff({"--device", "16F877A", release1, release2});
        // Exit 1 is expected exactly when some difference is printed, and 0 when there is none.
        EXPECT_EQ(r.exitCode, c.lines.isEmpty() ? 0 : 1) << r.err.toStdString();
        // The setting lines come before the CONFIG word line, which gives the address and both
        // masked values.
        EXPECT_EQ(r.outLines(), c.lines);
    }
}

TEST_F(CliDiff, BadInput)
{
    const QString a = file("a.asm", "\tLIST p=16F877A\n\t__CONFIG _WDT_OFF\n");
    const QString b = file("b.asm", "\tLIST p=16F628A\n\t__CONFIG _WDT_OFF\n");
    const QString unread = file("u.asm", "\tLIST p=16F877A\n\tCONFIG WDTE = ON, NOSUCH = 1\n");
    const struct {
        const char *what;
        QStringList args;
        const char *err; // the start of stderr, when it matters
    } cases[] = {
        {"one file without a device", {a}, ""},
        {"three files", {a, a, a}, ""},
        {"choices with two files", {"--choose", "WDTE=ON", a, a}, ""},
        {"two devices",
         {a, b},
         "A configuration of 16F877A cannot be compared with one of 16F628A."},
        {"a missing file", {a, "/no/such/file.hex"}, "Cannot open file"},
        {"an item that cannot be read", {a, unread}, "unread\t"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const TestSupport::CliResult r = diff(c.args);
        // An empty `err` matches any stderr, because every string starts with the empty string.
        EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith(QString::fromUtf8(c.err))) << r.err.toStdString();
    }
}

} // namespace
