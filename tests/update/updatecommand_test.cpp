#include "testserver.h"
#include "testsupport.h"
#include "updatefixtures.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using UpdateFixtures::readFile;
using UpdateFixtures::writeFile;

namespace {

// Where the expected outputs live; ORVEX_UPDATE_GOLDEN=1 rewrites them from the current output.
QString goldenPath(const QString &name)
{
    // Relies on ORVEX_UPDATE_GOLDEN_DIR being a string literal, joined with "/" at compile time.
    return QStringLiteral(ORVEX_UPDATE_GOLDEN_DIR "/") + name;
}

// A whole update as the terminal shows it, against a loopback server: a program folder with
// Orvex 2.2.5.1, a control file offering 2.3 with a message, a what's-new text, a file for a
// sub-folder, a cabinet and the program itself as a component for the updater.
class UpdateCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *sub : {"app", "tmp", "docs", "srv", "home/Documents"})
            QDir(root.path()).mkpath(sub);
        // A run hands over to the real updater, which must find its documents folder in here.
        m_home = qgetenv("HOME");
        qputenv("HOME", path("home").toLocal8Bit());
        ASSERT_TRUE(http.start()) << qPrintable(http.errorString());
        ASSERT_TRUE(UpdateFixtures::writeVersionedProgram(path("app/Orvex"), "2.2.5.1"));
        ASSERT_TRUE(writeFile(path("srv/readme.txt"), "new readme\n"));
        ASSERT_TRUE(writeFile(path("srv/whatsnew.txt"), "Better things\n"));
        ASSERT_TRUE(writeFile(path("srv/Orvex_NEW"), "the new program"));
        ASSERT_TRUE(writeFile(path("pack/devices/extra.txt"), "extra"));
        // The cabinet holds devices/extra.txt taken from the pack folder, so it unpacks to a
        // sub-folder of its target.
        ASSERT_TRUE(UpdateFixtures::makeCabinet(path("srv/data.cab"), path("pack"), {"devices/extra.txt"}));
        // Ends in /files/, so each file name can be appended directly.
        const QByteArray base = http.url("/files/").toUtf8();
        // The local version is read from {APP}\Orvex and set against 2.3; Orvex_NEW is named as an
        // application component and has no targetdir, and the third file is a cabinet to unpack
        // into {APP}\PIC.
        ASSERT_TRUE(writeFile(path("srv/Orvex.INF"),
                              "[update]\ndescr=Orvex 2.3\nnewversion=2.3\nlocalversion={APP}\\Orvex\n"
                              "[application]\nappupdate=1\nappname=Orvex\nappcomps=Orvex_NEW\n"
                              "[action]\nmsg=Orvex 2.3 is here\\nEnjoy\n"
                              "[whatsnew]\nfile=" + base + "whatsnew.txt\n"
                              "[files]\ncount=3\n"
                              "[file1]\nurl=" + base + "readme.txt\ntargetdir={APP}\\doc\ndescr=Read me\n"
                              "[file2]\nurl=" + base + "Orvex_NEW\ndescr=Program\n"
                              "[file3]\nurl=" + base + "data.cab\ntargetdir={APP}\\PIC\ncompressed=1\n"));
    }

    void TearDown() override { qputenv("HOME", m_home); }

    QString path(const QString &relative) const { return QDir(root.path()).filePath(relative); }
    QStringList folders() const
    {
        return {"--app-dir", path("app"), "--temp", path("tmp"), "--docs", path("docs")};
    }

    // Times, ports, folders and this machine's own details are masked.
    QString masked(QString text) const
    {
        // The root path is replaced first, since the port could occur as digits inside it.
        text.replace(root.path(), "ROOT");
        text.replace(QString::number(http.port()), "PORT");
        // Report lines start with number, tab, 0, tab, 0, tab; for numbers 966, 967, 969 and 970
        // everything after " : " is masked, so "966\t0\t0\tHost : x" becomes "966\t0\t0\tHost :
        // MASKED".
        static const QRegularExpression machine("^(96[679]|970)\t0\t0\t([^:]+) : .*$",
                                                QRegularExpression::MultilineOption);
        text.replace(machine, "\\1\t0\t0\t\\2 : MASKED");
        // Report 958 carries the spawned process id, which is replaced by PID.
        static const QRegularExpression pid("^958\t0\t0\tSpawn \\d+ ", QRegularExpression::MultilineOption);
        text.replace(pid, "958\t0\t0\tSpawn PID ");
        return text;
    }

    void expectGolden(const QString &name, const QString &actual) const
    {
        // With the variable set, the current output becomes the expected output and nothing is
        // compared.
        if (qEnvironmentVariableIsSet("ORVEX_UPDATE_GOLDEN")) {
            writeFile(goldenPath(name), actual.toUtf8());
            return;
        }
        // Comparing std::string lets gtest print a readable difference between the two outputs.
        EXPECT_EQ(actual.toStdString(), readFile(goldenPath(name)).toStdString()) << name.toStdString();
    }

    QTemporaryDir root;
    TestServer http{TestServer::Http, {"--root", root.path() + "/srv"}};
    QByteArray m_home;
};

TEST_F(UpdateCommandTest, CheckFromTheEnvironmentUrl)
{
    // Set only around the one run, so the address cannot reach other tests.
    qputenv("ORVEX_UPDATE_URL", http.url("/files/Orvex.INF").toUtf8());
    const TestSupport::CliResult r = TestSupport::runCli(QStringList{"update", "check"} + folders());
    qunsetenv("ORVEX_UPDATE_URL");
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.err);
    expectGolden("check.txt", masked(r.out));
    EXPECT_EQ(QDir(path("tmp")).entryList(QDir::Files), QStringList()); // control file deleted
}

TEST_F(UpdateCommandTest, RunPlacesFilesAndHandsOverTheProgram)
{
    const TestSupport::CliResult r =
        TestSupport::runCli(QStringList{"update", "run", "--url", http.url("/files/Orvex.INF")} + folders());
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.err);
    expectGolden("run.txt", masked(r.out));
    expectGolden("run-questions.txt", masked(r.err));
    EXPECT_EQ(readFile(path("app/doc/readme.txt")), "new readme\n");
    EXPECT_EQ(readFile(path("app/PIC/devices/extra.txt")), "extra");
    // The program component has no targetdir and stays in the temp folder for the updater.
    EXPECT_EQ(readFile(path("tmp/Orvex_NEW")), "the new program"); // left for the updater
    // The hand-over writes this file into the documents folder with a UTF-8 byte order mark and
    // CRLF line ends.
    EXPECT_EQ(readFile(path("docs/WUPDATE.INI")), "\xEF\xBB\xBF[CONFIG]\r\nLOGFILENAME=WUPDATE.LOG\r\n");
}

TEST_F(UpdateCommandTest, RunAnsweredNoAndWithoutRestart)
{
    const TestSupport::CliResult no = TestSupport::runCli(
        QStringList{"update", "run", "--url", http.url("/files/Orvex.INF"), "--answer", "no"} + folders());
    // Answering no still exits 0 but places nothing, and the last line reports restart as 0.
    EXPECT_EQ(no.exitCode, 0);
    EXPECT_TRUE(no.out.endsWith("restart\t0\n")) << qPrintable(no.out);
    EXPECT_FALSE(QFile::exists(path("app/doc/readme.txt")));

    const TestSupport::CliResult kept = TestSupport::runCli(
        QStringList{"update", "run", "--url", http.url("/files/Orvex.INF"), "--no-restart"} + folders());
    // With --no-restart the last line reports restart as 1, no 959 report appears and no
    // WUPDATE.INI is written.
    EXPECT_TRUE(kept.out.endsWith("restart\t1\n")) << qPrintable(kept.out);
    EXPECT_FALSE(kept.out.contains("\n959\t"));
    EXPECT_FALSE(QFile::exists(path("docs/WUPDATE.INI")));
}

TEST_F(UpdateCommandTest, FolderUpdateAndUsageErrors)
{
    // A plain path reads the update from a folder; the control file's URLs are then paths too.
    ASSERT_TRUE(writeFile(path("srv/Folder.INF"), "[update]\nunconditional=1\n[files]\ncount=1\n[file1]\nurl="
                                                      + path("srv/readme.txt").toUtf8()
                                                      + "\ntargetdir={APP}\\doc\n"));
    const TestSupport::CliResult r = TestSupport::runCli(
        QStringList{"update", "run", "--url", path("srv/Folder.INF"), "--no-restart"} + folders());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(readFile(path("app/doc/readme.txt")), "new readme\n");
    // A folder source opens no connection, so report 918 never appears.
    EXPECT_FALSE(r.out.contains("918\t")); // no connection for a folder

    // Each of these must fail as a usage error with exit code 2: no subcommand, an unknown one,
    // --answer with check, an answer that is not allowed, --url without a value, and an
    // unsupported scheme.
    const QStringList bad[] = {{"update"}, {"update", "fetch"}, {"update", "check", "--answer", "yes"},
                               {"update", "run", "--answer", "maybe"}, {"update", "check", "--url"},
                               {"update", "check", "--url", "gopher://h/x"}};
    for (const QStringList &args : bad)
        EXPECT_EQ(TestSupport::runCli(args).exitCode, 2) << qPrintable(args.join(' '));
}

} // namespace
