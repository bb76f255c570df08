/*
 * Runs the command-line client's update subcommands end to end, each as a separate process. Each
 * test gets a fresh temporary root holding program, temp, documents and home folders, plus a
 * loopback HTTP server that serves the root's srv folder. SetUp writes the served files and a
 * control file naming them, and points HOME into the root; TearDown puts HOME back. Results are
 * checked through exit codes, placed files and golden text files, compared after masked() replaces
 * the root path, the port and per-machine fields. Some tests write their own control files, one of
 * them running a copy of the client against folders with restricted permissions.
 */
#include "testserver.h"
#include "testsupport.h"
#include "updatefixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using UpdateFixtures::readFile;
using UpdateFixtures::writeFile;

namespace {

// Where the expected outputs live; ORVEX_UPDATE_GOLDEN=1 rewrites them from the current output.
QString goldenPath(const QString &name)
{
    // ORVEX_UPDATE_GOLDEN_DIR must be a string literal from the build, since it joins the "/"
    // literal at compile time; nothing checks that the named file exists.
    return QStringLiteral(ORVEX_UPDATE_GOLDEN_DIR "/") + name;
}

// A whole update as the terminal shows it, against a loopback server: a program folder with
// Orvex 2.2.5.1, a control file offering 2.3 with a message, a what's-new text, a file for a
// sub-folder, a cabinet and the program itself as a component for the updater.
class UpdateCommandTest : public ::testing::Test {
protected:
    // The server is started before the control file is written because http.url() supplies the
    // base URL, port included, that the control file embeds; any failed ASSERT here ends SetUp and
    // gtest then skips the test body.
    void SetUp() override
    {
        // mkpath creates every intermediate folder, so home comes along with home/Documents; srv
        // is the folder the http member serves.
        for (const char *sub : {"app", "tmp", "docs", "srv", "home/Documents"})
            QDir(root.path()).mkpath(sub);
        // A run hands over to the real updater, which must find its documents folder in here.
        m_home = qgetenv("HOME");
        // The old value is kept in m_home so TearDown can restore it and later tests in the same
        // process see the original HOME.
        qputenv("HOME", path("home").toLocal8Bit());
        ASSERT_TRUE(http.start()) << qPrintable(http.errorString());
        ASSERT_TRUE(UpdateFixtures::writeVersionedProgram(path("app/Orvex"), "2.2.5.1"));
        ASSERT_TRUE(writeFile(path("srv/readme.txt"), "new readme\n"));
        ASSERT_TRUE(writeFile(path("srv/whatsnew.txt"), "Better things\n"));
        ASSERT_TRUE(writeFile(path("srv/Orvex_NEW"), "the new program"));
        ASSERT_TRUE(writeFile(path("pack/devices/extra.txt"), "extra"));
        // The cabinet holds one member, devices/extra.txt taken from pack; with targetdir
        // {APP}\PIC and compressed=1 the run test expects it unpacked at
        // app/PIC/devices/extra.txt.
        ASSERT_TRUE(UpdateFixtures::makeCabinet(path("srv/data.cab"), path("pack"), {"devices/extra.txt"}));
        // Files written under srv are requested as /files/NAME, so every URL in the control file
        // below shares this prefix and comes from the same server.
        const QByteArray base = http.url("/files/").toUtf8();
        // Offers version 2.3 against the local program, names Orvex_NEW as the program component
        // and lists three files: readme.txt into {APP}\doc, the component with no targetdir, and
        // the cabinet unpacked under {APP}\PIC. The doubled backslashes are C escapes, so the file
        // holds single ones, and msg carries a backslash followed by n.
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

    // Runs even when the test failed, so a HOME pointing into the deleted temporary root never
    // leaks into other tests.
    void TearDown() override { qputenv("HOME", m_home); }

    // Every file and folder of a test resolves under the temporary root, which QTemporaryDir
    // removes when the fixture is destroyed.
    QString path(const QString &relative) const { return QDir(root.path()).filePath(relative); }
    // Appended to each update check or run so that the client's program, temp and documents
    // folders are the test's own app, tmp and docs.
    QStringList folders() const
    {
        return {"--app-dir", path("app"), "--temp", path("tmp"), "--docs", path("docs")};
    }

    // Times, ports, folders and this machine's own details are masked.
    QString masked(QString text) const
    {
        // The root path is replaced before the port so that digits in the temporary folder's name
        // that happen to equal the port cannot break the root's match.
        text.replace(root.path(), "ROOT");
        // Every occurrence of the port's digits is replaced wherever it stands; with port 41235,
        // any 41235 in the output becomes PORT.
        text.replace(QString::number(http.port()), "PORT");
        // Matches lines whose first field is 966, 967, 969 or 970, followed by two zero fields;
        // the label up to " : " is kept and the rest becomes MASKED. MultilineOption makes ^ and $
        // match at each line, so only those lines change, and static compiles the pattern once for
        // all calls.
        static const QRegularExpression machine("^(96[679]|970)\t0\t0\t([^:]+) : .*$",
                                                QRegularExpression::MultilineOption);
        text.replace(machine, "\\1\t0\t0\t\\2 : MASKED");
        // On a 958 line the number after Spawn becomes the fixed word PID, so the golden text does
        // not depend on it.
        static const QRegularExpression pid("^958\t0\t0\tSpawn \\d+ ", QRegularExpression::MultilineOption);
        text.replace(pid, "958\t0\t0\tSpawn PID ");
        return text;
    }

    // With ORVEX_UPDATE_GOLDEN set to any value, even an empty one, the actual text overwrites the
    // golden file and nothing is compared, so a test cannot fail here in that mode; otherwise the
    // text must match the file exactly.
    void expectGolden(const QString &name, const QString &actual) const
    {
        if (qEnvironmentVariableIsSet("ORVEX_UPDATE_GOLDEN")) {
            writeFile(goldenPath(name), actual.toUtf8());
            return;
        }
        EXPECT_EQ(actual.toStdString(), readFile(goldenPath(name)).toStdString()) << name.toStdString();
    }

    // Declared before http because http's initializer reads root.path(), and members are built in
    // declaration order; swapping the two would read root before it exists.
    QTemporaryDir root;
    TestServer http{TestServer::Http, {"--root", root.path() + "/srv"}};
    // HOME as it was before SetUp, written back by TearDown.
    QByteArray m_home;
};

TEST_F(UpdateCommandTest, CheckFromTheEnvironmentUrl)
{
    // Here the control file's location comes from the environment instead of --url; the variable
    // is unset right after the run so no later run in this process picks it up.
    qputenv("ORVEX_UPDATE_URL", http.url("/files/Orvex.INF").toUtf8());
    const TestSupport::CliResult r = TestSupport::runCli(QStringList{"update", "check"} + folders());
    qunsetenv("ORVEX_UPDATE_URL");
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.err);
    // Only standard output is compared, after masking the root path and port that the check
    // prints.
    expectGolden("check.txt", masked(r.out));
    EXPECT_EQ(QDir(path("tmp")).entryList(QDir::Files), QStringList()); // control file deleted
}

TEST_F(UpdateCommandTest, RunPlacesFilesAndHandsOverTheProgram)
{
    const TestSupport::CliResult r =
        TestSupport::runCli(QStringList{"update", "run", "--url", http.url("/files/Orvex.INF")} + folders());
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.err);
    // Standard output and standard error are kept in separate golden files, so a change in either
    // one shows on its own.
    expectGolden("run.txt", masked(r.out));
    expectGolden("run-questions.txt", masked(r.err));
    EXPECT_EQ(readFile(path("app/doc/readme.txt")), "new readme\n");
    EXPECT_EQ(readFile(path("app/PIC/devices/extra.txt")), "extra");
    EXPECT_EQ(readFile(path("tmp/Orvex_NEW")), "the new program"); // left for the updater
    // The run leaves a settings file for the updater in docs; its exact bytes, CRLF line ends
    // included, must match.
    EXPECT_EQ(readFile(path("docs/WUPDATE.INI")), "\xEF\xBB\xBF[CONFIG]\r\nLOGFILENAME=WUPDATE.LOG\r\n");
}

TEST_F(UpdateCommandTest, RunAnsweredNoAndWithoutRestart)
{
    const TestSupport::CliResult no = TestSupport::runCli(
        QStringList{"update", "run", "--url", http.url("/files/Orvex.INF"), "--answer", "no"} + folders());
    // Answering no still exits 0, ends with restart 0 and places nothing.
    EXPECT_EQ(no.exitCode, 0);
    EXPECT_TRUE(no.out.endsWith("restart\t0\n")) << qPrintable(no.out);
    EXPECT_FALSE(QFile::exists(path("app/doc/readme.txt")));

    // A second run in the same fresh fixture: with --no-restart the last line must be restart 1,
    // no 959 line may appear and no WUPDATE.INI is written, unlike the plain run in the previous
    // test.
    const TestSupport::CliResult kept = TestSupport::runCli(
        QStringList{"update", "run", "--url", http.url("/files/Orvex.INF"), "--no-restart"} + folders());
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
    EXPECT_FALSE(r.out.contains("918\t")); // no connection for a folder

    // Each must exit 2: no subcommand, an unknown one, --answer given to check, the answer maybe,
    // --url with no value, and a URL whose scheme the client does not accept. None of them carries
    // the folder options.
    const QStringList bad[] = {{"update"}, {"update", "fetch"}, {"update", "check", "--answer", "yes"},
                               {"update", "run", "--answer", "maybe"}, {"update", "check", "--url"},
                               {"update", "check", "--url", "gopher://h/x"}};
    for (const QStringList &args : bad)
        EXPECT_EQ(TestSupport::runCli(args).exitCode, 2) << qPrintable(args.join(' '));
}

// Files the user may not place fail the run: as an unprivileged user (root drops to nobody, as
// root writes anywhere) against a folder owned by someone else, and with a folder in the way.
TEST_F(UpdateCommandTest, RunFailsWhenFilesCannotBePlaced)
{
    // Everything the user needs lies in a folder that user can reach, the program included.
    const QString box = path("box");
    // app/inway/notes.txt is made as a folder, so the downloaded notes.txt cannot take its place;
    // app/locked is the folder whose write access is taken away below.
    for (const char *sub : {"srv", "app/locked", "app/inway/notes.txt", "tmp", "docs", "bin"})
        ASSERT_TRUE(QDir().mkpath(box + "/" + sub));
    ASSERT_TRUE(writeFile(box + "/srv/Orvex_NEW", "the new program"));
    ASSERT_TRUE(writeFile(box + "/srv/readme.txt", "readme"));
    ASSERT_TRUE(writeFile(box + "/srv/notes.txt", "notes"));
    // Three files: the program component, which stays in tmp; readme.txt into the locked folder;
    // and notes.txt into inway, where a folder already holds its name. The URLs are plain paths
    // under box/srv, so no server is involved.
    ASSERT_TRUE(writeFile(
        box + "/srv/Orvex.INF",
        "[update]\nunconditional=1\n[application]\nappupdate=1\nappname=Orvex\nappcomps=Orvex_NEW\n"
        "[files]\ncount=3\n[file1]\nurl=" +
            box.toUtf8() +
            "/srv/Orvex_NEW\n"
            "[file2]\nurl=" +
            box.toUtf8() +
            "/srv/readme.txt\ntargetdir={APP}\\locked\n"
            "[file3]\nurl=" +
            box.toUtf8() + "/srv/notes.txt\ntargetdir={APP}\\inway\n"));
    const QString cli = box + "/bin/orvex-cli";
    // ORVEX_CLI_PATH is the built client; the copy sits in box/bin so that nobody, when the test
    // runs as root, can reach and execute it.
    ASSERT_TRUE(QFile::copy(ORVEX_CLI_PATH, cli));
    // open is 0755, so everyone may read and enter but only the owner may write; everyone adds
    // group and other write, giving 0777.
    const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                    QFile::ExeOther;
    const QFile::Permissions everyone = open | QFile::WriteGroup | QFile::WriteOther;
    // The temporary root is opened as well because QTemporaryDir creates it readable only by its
    // owner, and nobody must pass through it to reach box.
    for (const QString &folder : {root.path(), box, box + "/app", box + "/app/locked"})
        ASSERT_TRUE(QFile::setPermissions(folder, open));
    // tmp and docs are writable by all, so the client can download into tmp and write its log into
    // docs under either user.
    for (const QString &folder : {box + "/tmp", box + "/docs"})
        ASSERT_TRUE(QFile::setPermissions(folder, everyone));
    ASSERT_TRUE(QFile::setPermissions(cli, open));
    const bool asRoot = ::geteuid() == 0;
    if (!asRoot) { // an owner may write into a folder unless its bits say no
        // Without root the test's own user owns app/locked, so that folder must lose its owner
        // write bit (0500) to refuse the file. As root it stays 0755, and nobody is refused
        // because it is not the owner.
        ASSERT_TRUE(QFile::setPermissions(box + "/app/locked", QFile::ReadOwner | QFile::ExeOwner));
    }

    // Runs the copy from box, started through runuser as nobody when the test is root, and waits
    // at most 120 seconds. It returns the exit code, or -1 when the exit status is not NormalExit,
    // together with stdout in which box is replaced by BOX.
    auto run = [&](const QStringList &args) {
        QProcess p;
        p.setWorkingDirectory(box);
        if (asRoot)
            p.start("runuser", QStringList{"-u", "nobody", "--", cli} + args);
        else
            p.start(cli, args);
        p.waitForFinished(120000);
        return std::make_pair(p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                              QString::fromUtf8(p.readAllStandardOutput()).replace(box, "BOX"));
    };
    const auto [code, out] =
        run({"update", "run", "--url", box + "/srv/Orvex.INF", "--app-dir", box + "/app", "--temp",
             box + "/tmp", "--docs", box + "/docs", "--no-restart"});
    // The write bit is restored as soon as the client has finished, so nothing later in the test
    // or in the fixture's cleanup meets a locked folder.
    QFile::setPermissions(box + "/app/locked", open);
    EXPECT_EQ(code, 1) << qPrintable(out);
    QStringList failures;
    // Only lines starting with 972, 973 or 946 are kept, in output order. Each of the two failed
    // placements gives its own 973 or 972 line followed by a 946 line for the same source, and the
    // program component, left in tmp, gives none.
    for (const QString &line : out.split('\n')) {
        if (line.startsWith("972\t") || line.startsWith("973\t") || line.startsWith("946\t"))
            failures << line;
    }
    EXPECT_EQ(
        failures.join('\n').toStdString(),
        "973\t19\t7\tCannot rename file : BOX/tmp\\readme.txt to BOX/app\\locked\\readme.txt\n"
        "946\t2\t9\tCannot download update file : BOX/srv/readme.txt\n"
        "972\t19\t6\tCannot delete file : BOX/app\\inway\\notes.txt\n"
        "946\t2\t9\tCannot download update file : BOX/srv/notes.txt")
        << qPrintable(out);
    // Despite the failures the run still ends with its restart line, here 0.
    EXPECT_TRUE(out.endsWith("restart\t0\n")) << qPrintable(out);
    // Both failures are also written to WUPDATE.LOG in docs, one line each, with box masked as
    // BOX.
    const QString log = QString::fromUtf8(readFile(box + "/docs/WUPDATE.LOG")).replace(box, "BOX");
    EXPECT_EQ(log.toStdString(),
              "Unable to rename file BOX/tmp\\readme.txt to BOX/app\\locked\\readme.txt\n"
              "Unable to delete file BOX/app\\inway\\notes.txt\n");
    // Nothing reached the locked folder, and of the three downloads only the program component may
    // remain in tmp.
    EXPECT_FALSE(QFile::exists(box + "/app/locked/readme.txt"));
    EXPECT_EQ(QDir(box + "/tmp").entryList(QDir::Files), QStringList{"Orvex_NEW"});

    // A control file that cannot be read fails a check as well as a run.
    for (const char *mode : {"check", "run"}) {
        // There is no --app-dir here; in both modes a missing control file must give exit 1 and a
        // 925 line.
        const auto [missing, missingOut] =
            run({"update", QString(mode), "--url", box + "/srv/Missing.INF", "--temp", box + "/tmp",
                 "--docs", box + "/docs"});
        EXPECT_EQ(missing, 1) << mode << qPrintable(missingOut);
        EXPECT_TRUE(missingOut.contains("\n925\t")) << mode << qPrintable(missingOut);
    }
}

// A publisher signs with the command line; a check with the publisher's key for this run takes
// the signed control file, one with another key refuses it.
TEST_F(UpdateCommandTest, SignAndCheckWithAKeyForOneRun)
{
    // The newest serial is remembered in the settings: these of the test's own.
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    // Settings go to a folder inside the root, so the remembered serial ends up in the user.reg
    // file checked below; the scope guard restores the variable however the test ends.
    qputenv("XDG_CONFIG_HOME", path("config").toLocal8Bit());
    const auto restore = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", configHome); });
    for (const char *who : {"publisher", "stranger"})
        ASSERT_TRUE(UpdateFixtures::makeKeyPair(path(QStringLiteral("%1.pem").arg(who)),
                                                path(QStringLiteral("%1.pub").arg(who))));
    // serial=3 is the value later expected in the settings, and sha256 is the hex digest of
    // exactly the bytes the server serves for readme.txt.
    ASSERT_TRUE(writeFile(path("srv/Signed.INF"),
                          "[update]\nunconditional=1\nserial=3\n[files]\ncount=1\n[file1]\nurl=" +
                              http.url("/files/readme.txt").toUtf8() +
                              "\ntargetdir={APP}\\doc\nsha256=" +
                              QCryptographicHash::hash("new readme\n", QCryptographicHash::Sha256).toHex() +
                              "\n"));
    // sign writes the signature beside the file as Signed.INF.sig; the fixtures then verify it
    // with the public half of each pair, which must succeed for the publisher and fail for the
    // stranger.
    const TestSupport::CliResult signing =
        TestSupport::runCli({"update", "sign", "--key", path("publisher.pem"), path("srv/Signed.INF")});
    ASSERT_EQ(signing.exitCode, 0) << qPrintable(signing.err);
    EXPECT_TRUE(UpdateFixtures::verifySignature(path("publisher.pub"), path("srv/Signed.INF"),
                                                path("srv/Signed.INF.sig")));
    EXPECT_FALSE(UpdateFixtures::verifySignature(path("stranger.pub"), path("srv/Signed.INF"),
                                                 path("srv/Signed.INF.sig")));

    const QStringList check = QStringList{"update", "check", "--url", http.url("/files/Signed.INF")} + folders();
    // The key given with --key applies to this run only; a check that accepts the file records
    // serial 3 in the settings.
    const TestSupport::CliResult trusted = TestSupport::runCli(check + QStringList{"--key", path("publisher.pub")});
    EXPECT_EQ(trusted.exitCode, 0) << qPrintable(trusted.out);
    EXPECT_TRUE(trusted.out.endsWith("available\t1\n")) << qPrintable(trusted.out);
    EXPECT_TRUE(readFile(path("config/Tarnwell/Orvex/user.reg")).contains("\"LastSerial\"=\"3\""));

    // With the wrong key the check exits 1, prints a 927 line and reports nothing available.
    const TestSupport::CliResult stranger = TestSupport::runCli(check + QStringList{"--key", path("stranger.pub")});
    EXPECT_EQ(stranger.exitCode, 1);
    EXPECT_TRUE(stranger.out.contains("\n927\t11\t4\tInvalid signature in update control file\n"))
        << qPrintable(stranger.out);
    EXPECT_TRUE(stranger.out.endsWith("available\t0\n")) << qPrintable(stranger.out);

    // Keys that are none, and files that are not there.
    const QStringList bad[] = {
        {"update", "sign", "--key", path("publisher.pub"), path("srv/Signed.INF")},
        {"update", "sign", "--key", path("missing.pem"), path("srv/Signed.INF")},
        {"update", "sign", "--key", path("publisher.pem"), path("srv/missing.INF")},
        check + QStringList{"--key", path("srv/Signed.INF")},
        check + QStringList{"--key", path("missing.pub")},
    };
    for (const QStringList &args : bad) {
        const TestSupport::CliResult r = TestSupport::runCli(args);
        EXPECT_EQ(r.exitCode, 1) << qPrintable(args.join(' '));
        EXPECT_TRUE(r.err.startsWith("orvex-cli: ")) << qPrintable(r.err);
    }
    // sign without --key is a usage error and exits 2.
    EXPECT_EQ(TestSupport::runCli({"update", "sign", path("srv/Signed.INF")}).exitCode, 2);
    // Only checks and signing ran here, so nothing may have been placed in app.
    EXPECT_FALSE(QFile::exists(path("app/doc/readme.txt")));
}

} // namespace
