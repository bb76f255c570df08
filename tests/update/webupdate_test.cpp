/*
 * Tests the web update component through a subclass that records each status report's number,
 * status, error and text, and that can act as if it had no connection. A fixture builds program,
 * temp, documents and server folders inside one temporary folder, points the component's folders
 * and registry files there, scripts its prompts, and reads the control file from the server folder
 * as a file update. Each test runs a session in the order the component needs: GetControlFile,
 * then DoVersionCheck, HandleActions or GetFileDetails, ProcessFileDetails and GetFileUpdates, and
 * then StopConnection, which deletes the downloaded copies. Later groups repeat sessions against
 * local HTTP, HTTPS and FTP test servers, and some tests read addresses without opening a session.
 */
#include "scriptedprompts.h"
#include "testserver.h"
#include "updatefixtures.h"
#include "webupdate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using UpdateFixtures::readFile;
using UpdateFixtures::Report;
using UpdateFixtures::writeFile;

namespace {

// The component with its reports recorded and, where a test needs it, no network route.
class RecordingUpdate : public TWebUpdate {
public:
    // Every report in order, with the text the base class passed to OnStatus, or an empty text
    // when it passed none.
    QList<Report> reports;
    // Returned by the connection check below; tests set it to false to act offline.
    bool online = true;

    // Installs an OnStatus handler that captures the text by reference, calls the base, then
    // clears the handler before text goes out of scope, so the lambda never outlives it. A handler
    // that a test sets on OnStatus is therefore replaced at the first report.
    void ReportStatus(int number, const QString &arg, int status, int error) override
    {
        QString text;
        OnStatus = [&](const QString &s, int, int) { text = s; };
        TWebUpdate::ReportStatus(number, arg, status, error);
        OnStatus = nullptr;
        reports.append({number, status, error, text});
    }
    // Report numbers in order with duplicates kept, so tests can compare the tail of the list and
    // count entries.
    QList<int> numbers() const
    {
        QList<int> n;
        for (const Report &r : reports)
            n << r.number;
        return n;
    }
    // Returns the first report with that number, or null. The pointer points into reports and is
    // valid only until that list changes.
    const Report *find(int number) const
    {
        for (const Report &r : reports)
            if (r.number == number)
                return &r;
        return nullptr;
    }

protected:
    bool SystemHasConnection() const override { return online; }
};

// A program folder, a download folder, a documents folder and a folder the update comes from.
class WebUpdateTest : public ::testing::Test {
protected:
    // Makes the four folders and points the application and documents folders, the system temp
    // folder and both registry files into the temporary folder, so no session writes outside it.
    void SetUp() override
    {
        for (const char *sub : {"app", "tmp", "docs", "srv"})
            QDir(root.path()).mkpath(sub);
        SpecialFolders f = SpecialFolders::system();
        f.app = path("app");
        f.doc = path("docs");
        update.setFolders(f);
        update.setSystemTempPath(path("tmp"));
        update.setRegistryFiles(path("user.reg"), path("machine.reg"));
        // The component keeps this pointer. prompts is declared before update, so it is destroyed
        // after update.
        update.setPrompts(&prompts);
        // The two lines below override any type and URL that applyOrvexSettings chose, so by
        // default every test reads the control file straight from the server folder.
        update.applyOrvexSettings();
        update.UpdateType = TWebUpdate::fileUpdate;
        update.URL = path("srv/Orvex.INF");
    }

    QString path(const QString &relative) const { return QDir(root.path()).filePath(relative); }
    // Writes the file that URL points to, so the next GetControlFile reads this text.
    void writeControl(const QByteArray &text)
    {
        ASSERT_TRUE(writeFile(path("srv/Orvex.INF"), text));
    }
    // The absolute path of a server file as bytes, for splicing into control-file text.
    QByteArray srv(const QString &name) const { return path("srv/" + name).toUtf8(); }

    // Declared first, so it is destroyed after prompts and the component.
    QTemporaryDir root;
    ScriptedPrompts prompts;
    RecordingUpdate update;
};

// --- Version check -----------------------------------------------------------------------------

TEST_F(WebUpdateTest, VersionCheckCases)
{
    ASSERT_TRUE(UpdateFixtures::writeVersionedProgram(path("app/Orvex.exe"), "2.2.5.1"));
    ASSERT_TRUE(writeFile(path("app/data.bin"), "abc")); // checksum 293, size 3
    // Each case gives control-file lines, a check mode and the expected result, plus the current
    // and new version strings when they are not empty.
    const struct {
        const char *name;
        QByteArray update;
        TWebUpdate::TWebUpdateVersionCheck mode;
        int result;
        const char *current;
        const char *fresh;
    } cases[] = {
        {"newer version", "newversion=2.3\nlocalversion={APP}\\Orvex.exe", TWebUpdate::vcUpdateOnly,
         11, "2.2.5.1", "2.3.0.0"},
        {"same version", "newversion=2.2.5.1\nlocalversion={app}\\Orvex.exe",
         TWebUpdate::vcUpdateOnly, 7, "2.2.5.1", "2.2.5.1"},
        {"date without registry", "date=31/12/2013", TWebUpdate::vcUpdateOnly, 6, "", ""},
        {"date older than local file", "date=31/12/2013\nlocalversion={APP}\\data.bin",
         TWebUpdate::vcUpdateOnly, 7, "", ""},
        {"malformed date", "date=2013-12-31", TWebUpdate::vcUpdateOnly, 7, "", ""},
        {"unconditional", "unconditional=yes", TWebUpdate::vcUpdateOnly, 8, "", ""},
        {"checksum, local missing", "newchecksum=5\nlocalversion={APP}\\missing.bin",
         TWebUpdate::vcUpdateOnly, 10, "", ""},
        {"checksum equal", "newchecksum=293\nlocalversion={APP}\\data.bin",
         TWebUpdate::vcUpdateOnly, 7, "", ""},
        {"size differs", "newsize=4\nlocalversion={APP}\\data.bin", TWebUpdate::vcUpdateOnly, 9, "",
         ""},
        {"size, local missing", "newsize=4\nlocalversion={APP}\\missing.bin",
         TWebUpdate::vcUpdateOnly, 7, "", ""},
        {"size, local missing, always", "newsize=4\nlocalversion={APP}\\missing.bin",
         TWebUpdate::vcAlways, 9, "", ""},
        {"no version resource", "newversion=2.3\nlocalversion=/bin/true", TWebUpdate::vcUpdateOnly,
         7, "", ""},
        {"no version resource, always", "newversion=2.3\nlocalversion=/bin/true",
         TWebUpdate::vcAlways, 11, "65535.65535.65535.65535", "2.3.0.0"},
        {"malformed new version", "newversion=x.y.z.w\nlocalversion={APP}\\Orvex.exe",
         TWebUpdate::vcAlways, 7, "", ""},
    };
    for (const auto &c : cases) {
        writeControl("[update]\n" + c.update + "\n");
        update.VersionCheck = c.mode;
        ASSERT_EQ(update.GetControlFile(), 0) << c.name;
        EXPECT_EQ(update.DoVersionCheck(), c.result) << c.name;
        // Empty strings skip the version comparison for cases that have no version numbers.
        if (*c.current) {
            EXPECT_EQ(update.CurVersionInfo(), c.current) << c.name;
        }
        if (*c.fresh) {
            EXPECT_EQ(update.NewVersionInfo(), c.fresh) << c.name;
        }
        update.StopConnection();
    }
}

TEST_F(WebUpdateTest, ControlFileApplicationEntriesAndSignature)
{
    // With SignatureCheck on, a signature of Other makes GetControlFile return 5, with 927 as the
    // last report.
    writeControl("[update]\nsignature=Other\n[application]\nappupdate=1\nappname={APP}\\Orvex\n"
                 "appcomps=Orvex.exe_NEW extra.inf\nsilentrestart=1\n");
    update.SignatureCheck = true;
    EXPECT_EQ(update.GetControlFile(), 5);
    EXPECT_EQ(update.reports.last().number, 927);
    EXPECT_TRUE(update.AppClose()); // still read after a wrong signature
    // Without appparam the parameter is a single blank. The program name keeps the control file's
    // backslash after the expanded folder.
    EXPECT_EQ(update.AppParam(), " ");
    EXPECT_EQ(update.AppName(), path("app") + "\\Orvex");
    EXPECT_TRUE(update.SilentRestart());

    // appupdate without appname leaves AppClose false, and appparam is taken as written.
    writeControl("[application]\nappupdate=1\nappparam=-x\n");
    update.SignatureCheck = false;
    EXPECT_EQ(update.GetControlFile(), 0);
    EXPECT_FALSE(update.AppClose()); // no program named, so nothing restarts
    EXPECT_EQ(update.AppParam(), "-x");

    // The downloaded control file is deleted when the session closes.
    const QString copy = update.ControlFileName().replace('\\', '/');
    EXPECT_TRUE(QFile::exists(copy));
    update.StopConnection();
    EXPECT_FALSE(QFile::exists(copy));

    // With no URL there is nothing to read: the result is 4, with report 925.
    update.URL.clear();
    EXPECT_EQ(update.GetControlFile(), 4);
    EXPECT_EQ(update.reports.last().number, 925);
}

TEST_F(WebUpdateTest, LastUrlEntryRedirectsTheNextCheck)
{
    // The file the first control file redirects to; it holds an unconditional update.
    writeFile(path("srv/Other.INF"), "[update]\nunconditional=1\n");
    // The date alone gives 6, as in the version check table. The action entry names the other
    // control file.
    writeControl("[update]\ndate=31/12/2013\n[action]\nupdateURL=" + srv("Other.INF") + "\n");
    update.LastURLEntry.Key = "Software\\Tarnwell\\Orvex";
    update.LastURLEntry.Section = "Update";
    // With Save set, UpdateActions remembers the redirect, and URLGet reads it back after the
    // session has closed.
    update.LastURLEntry.Save = true;
    ASSERT_EQ(update.GetControlFile(), 0);
    EXPECT_EQ(update.DoVersionCheck(), 6);
    EXPECT_EQ(update.UpdateActions(), 0);
    update.StopConnection();
    EXPECT_EQ(update.URLGet(), path("srv/Other.INF"));
    // The installed date is now the release date, so the same date gives no update.
    EXPECT_EQ(update.UpdateDateGet(), QDateTime(QDate(2013, 12, 31), QTime(0, 0)));
    // A new session now reads the remembered file, whose unconditional entry gives 8.
    ASSERT_EQ(update.GetControlFile(), 0);
    EXPECT_EQ(update.DoVersionCheck(), 8); // read from the remembered URL
}

// --- Actions -------------------------------------------------------------------------------------

TEST_F(WebUpdateTest, ActionsShowMessageAndStopOnNo)
{
    // msg holds a literal backslash-n, which the message prompt shows as a carriage return.
    // htmldlg expands {APP}, and query asks for yes or no.
    writeControl("[action]\nmsg=first\\nsecond\nhtmldlg={APP}\\page.html\nquery=Go on?\n"
                 "[application]\nappupdate=1\nappname=Orvex\n");
    ASSERT_EQ(update.GetControlFile(), 0);
    // The scripted No makes HandleActions stop with -1. AppClose stays false even though the
    // application section names a program.
    prompts.answers = {false};
    EXPECT_EQ(update.HandleActions(), -1);
    EXPECT_FALSE(update.AppClose());
    EXPECT_EQ(prompts.calls, (QStringList{"message:first\rsecond",
                                          "html:" + path("app") + "\\page.html", "yesno:Go on?"}));
    // The list ends with one report per action, in order.
    EXPECT_EQ(update.numbers().mid(update.numbers().size() - 3), (QList<int>{934, 935, 936}));
}

TEST_F(WebUpdateTest, RunBeforeGetsItsParametersAsAListWithoutAShell)
{
    // The parameter mixes a quoted name containing a blank with a ';' that a shell would read as a
    // command separator.
    const QString out = path("out");
    QDir().mkpath(out);
    writeControl("[action]\nrunbefore=/usr/bin/touch\nrunbeforeparam=" + out.toUtf8() + "/one \"" +
                 out.toUtf8() + "/two words\" " + out.toUtf8() + "/three;touch " + out.toUtf8() +
                 "/four\n");
    ASSERT_EQ(update.GetControlFile(), 0);
    EXPECT_EQ(update.HandleActions(), 0);
    // Started without waiting: wait here for the files to appear.
    for (int i = 0; i < 1000 && QDir(out).entryList(QDir::Files).size() < 4; ++i)
        QThread::msleep(10);
    QStringList names = QDir(out).entryList(QDir::Files);
    names.sort();
    // Through a shell there would be "three" and "two", "words".
    EXPECT_EQ(names, (QStringList{"four", "one", "three;touch", "two words"}));
}

TEST_F(WebUpdateTest, WhatsNewAndLicenceTexts)
{
    // CRLF lines, including a line end after the last line.
    ASSERT_TRUE(writeFile(path("srv/new.txt"), "line one\r\nline two\r\n"));
    ASSERT_TRUE(writeFile(path("srv/eula.rtf"), "{\\RTF1 licence}"));
    writeControl("[update]\ndate=31/12/2013\n[whatsnew]\nfile=" + srv("new.txt") +
                 "\ncaption=News\n"
                 "[eula]\nfile=" +
                 srv("eula.rtf") + "\ncaption=Licence\n");
    // Runs before any GetControlFile call. The result is the text's lines without line ends and
    // without a trailing empty line.
    const auto lines = update.NewWhatsNew(false);
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(*lines, (QStringList{"line one", "line two"}));
    EXPECT_EQ(QDir(path("tmp")).entryList(QDir::Files), QStringList()); // downloaded copies deleted

    ASSERT_EQ(update.GetControlFile(), 0);
    prompts.answers = {false};
    // Answered No: the result is -1 with report 938, and the prompt received the caption and the
    // raw text with its line ends kept.
    EXPECT_EQ(update.ShowWhatsNewDialog(*update.GetWhatsNewStream()), -1);
    EXPECT_EQ(prompts.calls.last(), "whatsnew:News:line one\r\nline two\r\n");
    EXPECT_EQ(update.reports.last().number, 938);

    // A licence handler decides; for rich text its word is final, plain text still shows the
    // dialog.
    const QByteArray rtf = *update.GetEULAStream();
    // res is what the handler hands back. It is still 1 for the plain-text call below, which shows
    // the prompt anyway and fails on No.
    int res = 0;
    update.OnDownloadedEULA = [&](const QStringList &, int &r) { r = res; };
    // A handler result of 0 refuses the rich text with -1. A result of 1 accepts it with 0 and
    // shows no prompt, as the unchanged call count proves.
    EXPECT_EQ(update.ShowEULADialog(rtf), -1);
    res = 1;
    const qsizetype shown = prompts.calls.size();
    EXPECT_EQ(update.ShowEULADialog(rtf), 0);
    EXPECT_EQ(prompts.calls.size(), shown);
    prompts.answers = {false};
    EXPECT_EQ(update.ShowEULADialog("plain licence"), -1);
    EXPECT_EQ(prompts.calls.last(), "licence:Licence:plain licence");
    update.StopConnection();
}

// --- File list -----------------------------------------------------------------------------------

TEST_F(WebUpdateTest, FileListKeepsEmptyItemsAndMandatoryOnes)
{
    // Three bytes, the size that file1 declares, so file1 counts as up to date.
    ASSERT_TRUE(writeFile(path("app/same.bin"), "abc"));
    // count=4 with only three sections, so the fourth item exists but is empty.
    writeControl(
        "[files]\ncount=4\n"
        "[file1]\nurl=a.bin\ndescr=A\nnewsize=3\nlocalversion={APP}\\same.bin\n" // up to date
        "[file2]\nurl=b.bin\ndescr=B\nmandatory=1\n"
        "[file3]\nurl=c.bin\ndescr=C\n");
    ASSERT_EQ(update.GetControlFile(), 0);
    // All four items are read, including the up-to-date one and the empty one.
    ASSERT_EQ(update.GetFileDetails(), 4);
    EXPECT_EQ(update.FileList().items.size(), 4);
    QStringList seen;
    // The handler sees the list to choose from and clears every line, which unselects every item
    // it can.
    update.OnGetFileList = [&](QStringList &list) {
        seen = list;
        for (QString &line : list)
            line.clear();
    };
    EXPECT_EQ(update.ProcessFileDetails(), 0);
    // file1 has already been dropped before the handler runs. The empty fourth item shows as an
    // empty line.
    EXPECT_EQ(seen, (QStringList{"B", "C", ""}));
    // Only B stays: a mandatory item survives an empty choice, and the others go.
    ASSERT_EQ(update.FileList().items.size(), 1);
    EXPECT_EQ(update.FileList().items[0].Description, "B");
    // The text of report 971 lists the local file and the new version, date, size and checksum.
    // Absent values show as empty, and an absent checksum shows as -1.
    EXPECT_EQ(update.find(971)->text,
              "Processing file : a.bin[" + path("app") + "\\same.bin,nv=,nd=,ns=3,nc=-1]");
}

// --- Downloads and placement
// -----------------------------------------------------------------------

TEST_F(WebUpdateTest, FilesMovedToTheirFolderAndComponentsLeftForTheUpdater)
{
    ASSERT_TRUE(writeFile(path("srv/readme.txt"), "new readme"));
    ASSERT_TRUE(writeFile(path("srv/Orvex.exe_NEW"), "new program"));
    // An older readme in the target folder, which the download replaces.
    ASSERT_TRUE(writeFile(path("app/doc/readme.txt"), "old readme"));
    writeControl(
        "[application]\nappupdate=1\nappname=Orvex\nappcomps=Orvex.exe_NEW\n[files]\ncount=2\n"
        "[file1]\nurl=" +
        srv("readme.txt") +
        "\ntargetdir={APP}\\doc\n"
        "[file2]\nurl=" +
        srv("Orvex.exe_NEW") + "\ntargetdir={APP}\n");
    // wuuPromptOnce asks once before all downloads. With no answer scripted, the download goes
    // ahead.
    update.UpdateUpdate = TWebUpdate::wuuPromptOnce;
    ASSERT_EQ(update.GetControlFile(), 0);
    ASSERT_EQ(update.GetFileDetails(), 2);
    ASSERT_EQ(update.ProcessFileDetails(), 0);
    EXPECT_EQ(update.GetFileUpdates(), 0);
    EXPECT_EQ(prompts.calls, QStringList{"yesno:Download update files ?"});
    EXPECT_EQ(readFile(path("app/doc/readme.txt")), "new readme");
    EXPECT_FALSE(QFile::exists(path("tmp/readme.txt")));
    // The component named in appcomps stays in temp for the updater even though its entry says
    // {APP}. The ordinary file is moved out of temp into its folder.
    EXPECT_EQ(readFile(path("tmp/Orvex.exe_NEW")), "new program");
    EXPECT_FALSE(QFile::exists(path("app/Orvex.exe_NEW")));
    // A downloaded component means the program must restart.
    EXPECT_TRUE(update.GetAppNeedsRestart());
    EXPECT_EQ(update.find(962)->text, "Found application component : Orvex.exe_NEW");
}

TEST_F(WebUpdateTest, PromptOnceAnsweredNoDownloadsNothing)
{
    ASSERT_TRUE(writeFile(path("srv/a.txt"), "a"));
    writeControl("[files]\ncount=1\n[file1]\nurl=" + srv("a.txt") + "\ntargetdir={APP}\n");
    // The single prompt is answered No, and GetFileUpdates still returns 0 without placing
    // anything.
    prompts.answers = {false};
    ASSERT_EQ(update.GetControlFile(), 0);
    update.GetFileDetails();
    update.ProcessFileDetails();
    EXPECT_EQ(update.GetFileUpdates(), 0);
    EXPECT_FALSE(QFile::exists(path("app/a.txt")));
    EXPECT_EQ(update.numbers().count(915), 1); // the control file only
}

TEST_F(WebUpdateTest, FailedDownloadClearsTheRestartAndTheRestGoesOn)
{
    ASSERT_TRUE(writeFile(path("srv/Orvex.exe_NEW"), "new program"));
    ASSERT_TRUE(writeFile(path("srv/b.txt"), "b"));
    // file1 is a component with no target folder, file2 does not exist on the server, and file3 is
    // an ordinary file.
    writeControl(
        "[application]\nappupdate=1\nappname=Orvex\nappcomps=Orvex.exe_NEW\n[files]\ncount=3\n"
        "[file1]\nurl=" +
        srv("Orvex.exe_NEW") +
        "\n"
        "[file2]\nurl=" +
        srv("missing.txt") +
        "\ntargetdir={APP}\n"
        "[file3]\nurl=" +
        srv("b.txt") + "\ntargetdir={APP}\n");
    // wuuSilent downloads without a prompt.
    update.UpdateUpdate = TWebUpdate::wuuSilent;
    ASSERT_EQ(update.GetControlFile(), 0);
    update.GetFileDetails();
    update.ProcessFileDetails();
    // One failed file fails the run with -1, but the next file is still placed. The restart flag
    // is cleared even though the component itself arrived.
    EXPECT_EQ(update.GetFileUpdates(), -1);
    EXPECT_FALSE(update.GetAppNeedsRestart());
    EXPECT_EQ(readFile(path("app/b.txt")), "b");
    // The missing source is reported as 913 with status 2, then as 946 with its own text, status 2
    // and error 9.
    const Report *notFound = update.find(913);
    ASSERT_NE(notFound, nullptr);
    EXPECT_EQ(notFound->status, 2);
    const Report *failed = update.find(946);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->text, "Cannot download update file : " + path("srv/missing.txt"));
    EXPECT_EQ(failed->status, 2);
    EXPECT_EQ(failed->error, 9);
}

// Every refusal of hostile orders ends in 946 for its file and leaves nothing behind.
TEST_F(WebUpdateTest, HostileFileEntriesAreRefused)
{
    ASSERT_TRUE(writeFile(path("srv/ok.txt"), "content"));
    // The test expects this digest to be accepted for ok.txt, as the final run below shows.
    const QByteArray goodDigest =
        "ed7002b439e9ac845f22357d822bac1444730fbdb6016d3ec9432297b9ec9f73";
    // Each case gives a file entry and a path that must not exist afterwards. A path ending in '/'
    // is a folder that must hold nothing.
    const struct {
        const char *name;
        QByteArray entry;
        const char *mustNotExist;
    } cases[] = {
        {"digest differs",
         "url=" + srv("ok.txt") + "\ntargetdir={APP}\\d\nsha256=" + QByteArray(64, '0'),
         "app/d/ok.txt"},
        {"digest malformed", "url=" + srv("ok.txt") + "\ntargetdir={APP}\\d\nsha256=xyz",
         "app/d/ok.txt"},
        {"name is ..", "url=" + srv("..") + "\ntargetdir={APP}\\d", "app/d/"},
        {"name is empty", "url=" + srv("") + "\ntargetdir={APP}\\d", "app/d/"},
    };
    // One object is used throughout. Reports are cleared for each case, so find(946) sees only
    // that case. The cases are an all-zero digest, a malformed digest, a URL named .., and a URL
    // with an empty name.
    for (const auto &c : cases) {
        writeControl("[files]\ncount=1\n[file1]\n" + c.entry + "\n");
        update.UpdateUpdate = TWebUpdate::wuuSilent;
        update.reports.clear();
        ASSERT_EQ(update.GetControlFile(), 0);
        update.GetFileDetails();
        update.ProcessFileDetails();
        EXPECT_EQ(update.GetFileUpdates(), -1) << c.name;
        EXPECT_NE(update.find(946), nullptr) << c.name;
        if (QString(c.mustNotExist).endsWith('/')) {
            EXPECT_TRUE(QDir(path(c.mustNotExist)).isEmpty()) << c.name;
        } else {
            EXPECT_FALSE(QFileInfo::exists(path(c.mustNotExist))) << c.name;
        }
        update.StopConnection();
        // After StopConnection, temp must hold nothing left over from the refused file.
        EXPECT_EQ(QDir(path("tmp")).entryList(QDir::Files), QStringList()) << c.name;
    }

    // The same entry with the matching digest succeeds, which shows the refusals above come from
    // the entries. UpdateUpdate is still wuuSilent from the loop.
    writeControl("[files]\ncount=1\n[file1]\nurl=" + srv("ok.txt") +
                 "\ntargetdir={APP}\\d\nsha256=" + goodDigest + "\n");
    ASSERT_EQ(update.GetControlFile(), 0);
    update.GetFileDetails();
    update.ProcessFileDetails();
    EXPECT_EQ(update.GetFileUpdates(), 0);
    EXPECT_EQ(readFile(path("app/d/ok.txt")), "content");
}

// A target folder may lie anywhere the control file names, beside its macro's folder too; the
// names of what is put there stay inside it.
TEST_F(WebUpdateTest, TargetFoldersMayLeaveTheirMacrosFolder)
{
    ASSERT_TRUE(writeFile(path("srv/ok.txt"), "content"));
    // Each target folder, and where below the root the file must land.
    const struct {
        QByteArray targetDir;
        const char *placed;
    } cases[] = {
        {"{APP}\\..\\Shared", "Shared/ok.txt"},
        {"{APP}\\lib\\..\\doc", "app/doc/ok.txt"},
        {path("abs").toUtf8(), "abs/ok.txt"},
        {"{TMP}", "tmp/ok.txt"}, // the download folder itself
    };
    update.UpdateUpdate = TWebUpdate::wuuSilent;
    // {APP}\..\Shared lands beside the program folder, and {APP}\lib\..\doc collapses to app/doc.
    // An absolute path is used as it is, and {TMP} leaves the file where it was downloaded.
    for (const auto &c : cases) {
        writeControl("[files]\ncount=1\n[file1]\nurl=" + srv("ok.txt") +
                     "\ntargetdir=" + c.targetDir + "\n");
        ASSERT_EQ(update.GetControlFile(), 0);
        update.GetFileDetails();
        update.ProcessFileDetails();
        EXPECT_EQ(update.GetFileUpdates(), 0) << c.targetDir.constData();
        EXPECT_EQ(readFile(path(c.placed)), "content") << c.targetDir.constData();
        update.StopConnection();
    }
}

// A file that cannot be put in place fails as a failed download does: reported with its log line,
// 946, the restart cleared, and nothing left in the download folder.
TEST_F(WebUpdateTest, FilesThatCannotBePlacedFailLikeFailedDownloads)
{
    ASSERT_TRUE(writeFile(path("srv/Orvex.exe_NEW"), "new program"));
    ASSERT_TRUE(writeFile(path("srv/readme.txt"), "new readme"));
    ASSERT_TRUE(writeFile(path("srv/ok.txt"), "ok"));
    ASSERT_TRUE(QDir().mkpath(path("app/doc/readme.txt"))); // a folder in the way
    // An SZDD file whose stored last character is a '/', so its name would be a folder.
    ASSERT_TRUE(writeFile(path("srv/notes.txt"), QByteArray(3000, 'n')));
    // makeSzdd returns the compressed file's path, or an empty string when it fails.
    const QString szdd = UpdateFixtures::makeSzdd(path("srv/notes.txt"));
    ASSERT_FALSE(szdd.isEmpty());
    QByteArray packed = readFile(szdd);
    ASSERT_GT(packed.size(), 10);
    packed[9] = '/';
    ASSERT_TRUE(writeFile(szdd, packed));
    // file1 is a component, file2 runs into the folder in the way, and file3 expands to a name
    // ending in '/'. file4 is ordinary and must still be placed.
    writeControl(
        "[application]\nappupdate=1\nappname=Orvex\nappcomps=Orvex.exe_NEW\n[files]\ncount=4\n"
        "[file1]\nurl=" +
        srv("Orvex.exe_NEW") +
        "\n"
        "[file2]\nurl=" +
        srv("readme.txt") +
        "\ntargetdir={APP}\\doc\n"
        "[file3]\nurl=" +
        szdd.toUtf8() +
        "\ntargetdir={APP}\\d\ncompressed=1\n"
        "[file4]\nurl=" +
        srv("ok.txt") + "\ntargetdir={APP}\n");
    update.UpdateUpdate = TWebUpdate::wuuSilent;
    ASSERT_EQ(update.GetControlFile(), 0);
    update.GetFileDetails();
    update.ProcessFileDetails();
    // Two placement failures fail the run. AppClose and the restart are both cleared even though
    // the component downloaded.
    EXPECT_EQ(update.GetFileUpdates(), -1);
    EXPECT_FALSE(update.AppClose());
    EXPECT_FALSE(update.GetAppNeedsRestart());
    EXPECT_EQ(readFile(path("app/ok.txt")), "ok"); // the rest goes on

    // Reported paths join the application folder with backslashes, in the form the component
    // writes them.
    const QString inTheWay = path("app") + "\\doc\\readme.txt";
    const QString packedName = QFileInfo(szdd).fileName();
    const QString packedCopy = path("app") + "\\d\\" + packedName;
    // The expanded name is the packed name with its last character replaced by the stored '/',
    // placed under app/d.
    const QString refused = path("app/d/") + packedName.chopped(1) + "/";
    // Only placement and download failures are kept, as number, status, error and text. Each
    // placement failure, 972 for the delete or 973 for the rename, is followed by a 946 that names
    // that file's URL.
    QStringList failures;
    for (const Report &r : update.reports)
        if (r.number == 972 || r.number == 973 || r.number == 946)
            failures << QString("%1 %2 %3 %4").arg(r.number).arg(r.status).arg(r.error).arg(r.text);
    EXPECT_EQ(failures.join('\n').toStdString(),
              QStringList({"972 19 6 Cannot delete file : " + inTheWay,
                           "946 2 9 Cannot download update file : " + srv("readme.txt"),
                           "973 19 7 Cannot rename file : " + packedCopy + " to " + refused,
                           "946 2 9 Cannot download update file : " + szdd})
                  .join('\n')
                  .toStdString());
    // The same failures are written to the log in the documents folder.
    const QString log = QString::fromUtf8(readFile(path("docs/WUPDATE.LOG")));
    EXPECT_TRUE(log.contains("Unable to delete file " + inTheWay + "\n")) << qPrintable(log);
    EXPECT_TRUE(log.contains("Unable to rename file " + packedCopy + " to " + refused + "\n"))
        << qPrintable(log);
    // The folder in the way is left as it was.
    EXPECT_TRUE(QFileInfo(path("app/doc/readme.txt")).isDir());
    update.StopConnection();
    // After closing, temp holds only the component for the updater, and app/d holds nothing of the
    // refused file.
    EXPECT_EQ(QDir(path("tmp")).entryList(QDir::Files), QStringList{"Orvex.exe_NEW"});
    EXPECT_EQ(QDir(path("app/d")).entryList(QDir::Files), QStringList());
}

// A component named like the control file replaces its downloaded copy; closing the connection
// must not delete it then.
TEST_F(WebUpdateTest, ComponentNamedLikeTheControlFileSurvivesTheClose)
{
    // The component sits in a server subfolder but has the control file's name, so both end up
    // under one name in temp.
    ASSERT_TRUE(writeFile(path("srv/parts/Orvex.INF"), "[FILES]\r\nCOUNT=0\r\n"));
    writeControl("[application]\nappupdate=1\nappname=Orvex\nappcomps=Orvex.INF\n[files]\ncount=1\n"
                 "[file1]\nurl=" +
                 srv("parts/Orvex.INF") + "\n");
    update.UpdateUpdate = TWebUpdate::wuuSilent;
    ASSERT_EQ(update.GetControlFile(), 0);
    update.GetFileDetails();
    update.ProcessFileDetails();
    EXPECT_EQ(update.GetFileUpdates(), 0);
    EXPECT_TRUE(update.GetAppNeedsRestart());
    // Closing deletes the downloaded control file, yet the component's content must remain under
    // that name.
    update.StopConnection();
    EXPECT_EQ(readFile(path("tmp/Orvex.INF")), "[FILES]\r\nCOUNT=0\r\n");
}

TEST_F(WebUpdateTest, CabinetAndSzddFilesAreUnpacked)
{
    // Sets up a cabinet with one member in a subfolder, a 3000-byte SZDD file, and a file marked
    // compressed that is not a cabinet.
    ASSERT_TRUE(writeFile(path("pack/sub/inner.txt"), "inner"));
    ASSERT_TRUE(writeFile(path("pack/top.txt"), "top"));
    ASSERT_TRUE(UpdateFixtures::makeCabinet(path("srv/bundle.cab"), path("pack"),
                                            {"sub/inner.txt", "top.txt"}));
    ASSERT_TRUE(writeFile(path("srv/notes.txt"), QByteArray(3000, 'n')));
    const QString szdd = UpdateFixtures::makeSzdd(path("srv/notes.txt"));
    ASSERT_FALSE(szdd.isEmpty());
    ASSERT_TRUE(writeFile(path("srv/broken.cab"), "not a cabinet"));
    writeControl("[files]\ncount=3\n"
                 "[file1]\nurl=" +
                 srv("bundle.cab") +
                 "\ntargetdir={APP}\\lib\ncompressed=1\n"
                 "[file2]\nurl=" +
                 szdd.toUtf8() +
                 "\ntargetdir={APP}\\doc\ncompressed=1\n"
                 "[file3]\nurl=" +
                 srv("broken.cab") + "\ntargetdir={APP}\\lib\ncompressed=1\n");
    update.UpdateUpdate = TWebUpdate::wuuSilent;
    ASSERT_EQ(update.GetControlFile(), 0);
    update.GetFileDetails();
    update.ProcessFileDetails();
    // The broken cabinet does not fail the run. It is reported as 947 with status 8, and the other
    // files are still unpacked.
    EXPECT_EQ(update.GetFileUpdates(), 0);
    EXPECT_EQ(readFile(path("app/lib/sub/inner.txt")), "inner");
    EXPECT_EQ(readFile(path("app/lib/top.txt")), "top");
    // The cabinet is removed from temp after extraction, and extraction keeps the sub folder.
    EXPECT_FALSE(QFile::exists(path("tmp/bundle.cab")));
    EXPECT_EQ(readFile(path("app/doc/notes.txt")), QByteArray(3000, 'n'));
    // Only the expanded notes.txt is left in app/doc; the packed copy is not.
    EXPECT_EQ(QDir(path("app/doc")).entryList(QDir::Files), QStringList{"notes.txt"});
    const Report *cab = update.find(947);
    ASSERT_NE(cab, nullptr);
    EXPECT_TRUE(cab->text.endsWith("broken.cab"));
    EXPECT_EQ(cab->status, 8);
}

// --- Connection
// ------------------------------------------------------------------------------------

TEST_F(WebUpdateTest, OfflineAndDialling)
{
    // An HTTP update with no connection: StartConnection gives 1 with 918 as the only report, and
    // NewVersionAvailable gives false.
    update.UpdateType = TWebUpdate::httpUpdate;
    update.URL = "http://www.tarnwell.example/DT/Orvex/Orvex_UPDATE/Orvex.INF";
    update.online = false;
    EXPECT_EQ(update.StartConnection(), 1);
    EXPECT_EQ(update.numbers(), QList<int>{918});
    EXPECT_FALSE(update.NewVersionAvailable(false));

    update.reports.clear();
    // With the connect prompt, the check goes on to 919 and 953 and returns 3.
    update.UpdateConnect = TWebUpdate::wucConnectPrompt;
    EXPECT_EQ(update.StartConnection(), 3);
    EXPECT_EQ(update.numbers(), (QList<int>{918, 919, 953}));

    update.reports.clear();
    // wucNone skips the connection check: the result is 0, with no session left in progress.
    update.UpdateConnect = TWebUpdate::wucNone;
    EXPECT_EQ(update.StartConnection(), 0);
    EXPECT_FALSE(update.InProgress());
}

// One reading of a control-file address for the window (ORVEX_UPDATE_URL) and orvex-cli (--url).
TEST(WebUpdateUrls, ControlFileAddressChoosesTheTransport)
{
    // A relative address resolves against the current directory.
    const QString here = QDir::current().absoluteFilePath("upd/Orvex.INF");
    // Each case gives an address, whether it is accepted, and the type, URL, host, port, FTP
    // folder and user that both readings must end with.
    const struct {
        QString address;
        bool accepted;
        TWebUpdate::TWebUpdateType type;
        QString url;
        QString host;
        int port;
        QString folder;
        QString user;
    } cases[] = {
        {"http://h.example/DT/Orvex.INF", true, TWebUpdate::httpUpdate,
         "http://h.example/DT/Orvex.INF", "", 21, "", ""},
        {"HTTPS://h.example/Orvex.INF", true, TWebUpdate::httpUpdate, "HTTPS://h.example/Orvex.INF",
         "", 21, "", ""},
        {"ftp://me:pw@127.0.0.1:2121/pub/upd/Orvex.INF", true, TWebUpdate::ftpUpdate, "Orvex.INF",
         "127.0.0.1", 2121, "/pub/upd", "me"},
        {"file:///srv/upd/Orvex.INF", true, TWebUpdate::fileUpdate, "/srv/upd/Orvex.INF", "", 21,
         "", ""},
        {"ftp://h.example/Orvex.INF", true, TWebUpdate::ftpUpdate, "Orvex.INF", "h.example", 21, "",
         ""},
        {"upd/Orvex.INF", true, TWebUpdate::fileUpdate, here, "", 21, "", ""},
        {"gopher://h.example/Orvex.INF", false, TWebUpdate::httpUpdate,
         "gopher://h.example/Orvex.INF", "", 21, "", ""},
        {"ftp:///Orvex.INF", false, TWebUpdate::httpUpdate, "ftp:///Orvex.INF", "", 21, "", ""},
    };
    TWebUpdate cli; // one object throughout: nothing of an earlier address may stay
    for (const auto &c : cases) {
        EXPECT_EQ(cli.setControlFileUrl(c.address), c.accepted) << qPrintable(c.address);
        // The window reads the address from the environment when applyOrvexSettings runs. The
        // variable is removed at once so no later reading sees it.
        qputenv("ORVEX_UPDATE_URL", c.address.toUtf8());
        TWebUpdate window;
        window.applyOrvexSettings();
        qunsetenv("ORVEX_UPDATE_URL");
        for (const TWebUpdate *u : {&cli, &window}) {
            EXPECT_EQ(u->UpdateType, c.type) << qPrintable(c.address);
            EXPECT_EQ(u->URL, c.url) << qPrintable(c.address);
            EXPECT_EQ(u->Host, c.host) << qPrintable(c.address);
            EXPECT_EQ(u->Port, c.port) << qPrintable(c.address);
            EXPECT_EQ(u->FTPDirectory, c.folder) << qPrintable(c.address);
            EXPECT_EQ(u->UserID, c.user) << qPrintable(c.address);
        }
    }
}

TEST(WebUpdateUrls, NamesDomainsAndProxyCredentials)
{
    TWebUpdate update;
    // get.php?id=5 gives id=5, and a backslash separates names just as a slash does.
    EXPECT_EQ(update.URLtoFile("http://h/dir/get.php?id=5"), "id=5");
    EXPECT_EQ(update.URLtoFile("http://h/dir\\sub/file.bin"), "file.bin");
    // The domain ends at a backslash as it does at a slash, and it keeps its port.
    EXPECT_EQ(TWebUpdate::URLToDomain("http://host.example\\dir/file"), "host.example");
    EXPECT_EQ(TWebUpdate::URLToDomain("https://h:8080/x"), "h:8080");
    // Credentials are inserted only for http, with the scheme lower-cased, and only when the user
    // is not empty.
    EXPECT_EQ(TWebUpdate::MakeProxyUrl("HTTP://h/x", "u", "p"), "http://u:p@h/x");
    EXPECT_EQ(TWebUpdate::MakeProxyUrl("https://h/x", "u", "p"), "https://h/x");
    EXPECT_EQ(TWebUpdate::MakeProxyUrl("http://h/x", "", "p"), "http://h/x");
    // A rename handler overrides the name taken from the URL.
    update.OnFileNameFromURL = [](const QString &, QString &name) { name = "renamed"; };
    EXPECT_EQ(update.URLtoFile("http://h/a"), "renamed");
}

// --- Over the network
// ------------------------------------------------------------------------------

class WebUpdateHttpTest : public WebUpdateTest {
protected:
    void SetUp() override
    {
        // Runs the base setup, then serves srv over HTTP and points the control file's address at
        // that server, with downloads made without prompts.
        WebUpdateTest::SetUp();
        ASSERT_TRUE(http.start()) << qPrintable(http.errorString());
        update.UpdateType = TWebUpdate::httpUpdate;
        update.URL = http.url("/files/Orvex.INF");
        update.UpdateUpdate = TWebUpdate::wuuSilent;
    }
    QByteArray url(const QString &p) const { return http.url(p).toUtf8(); }
    // Downloads one file to {APP} in a fresh session, with reports cleared first. It returns the
    // result of GetFileUpdates, or -100 when the control file itself fails, so the two cases can
    // be told apart.
    int fetchOne(const QByteArray &fileUrl)
    {
        writeControl("[files]\ncount=1\n[file1]\nurl=" + fileUrl + "\ntargetdir={APP}\n");
        update.reports.clear();
        if (update.GetControlFile() != 0)
            return -100;
        update.GetFileDetails();
        update.ProcessFileDetails();
        const int r = update.GetFileUpdates();
        update.StopConnection();
        return r;
    }

    // Built after the base fixture's members, so root already exists when its path is passed.
    TestServer http{TestServer::Http, {"--root", root.path() + "/srv"}};
};

TEST_F(WebUpdateHttpTest, StatusShortBodyAndLeftovers)
{
    // A 404 for the file gives report 916 with status 6 and the HTTP code as the error.
    EXPECT_EQ(fetchOne(url("/status/404")), -1);
    const Report *status = update.find(916);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text, "Http status : 404");
    EXPECT_EQ(status->status, 6);
    EXPECT_EQ(status->error, 404);

    // A body shorter than the announced length gives 908 with empty text, status 20 and error 10.
    EXPECT_EQ(fetchOne(url("/body?announce=100&send=40")), -1);
    const Report *shortBody = update.find(908);
    ASSERT_NE(shortBody, nullptr);
    EXPECT_EQ(shortBody->text, "");
    EXPECT_EQ(shortBody->status, 20);
    EXPECT_EQ(shortBody->error, 10);

    EXPECT_EQ(fetchOne(url("/body?announce=10&send=50")), -1); // over-long: cut and refused
    EXPECT_NE(update.find(908), nullptr);
    // Neither bad body leaves a file in temp or in the program folder.
    EXPECT_EQ(QDir(path("tmp")).entryList(QDir::Files), QStringList());
    EXPECT_EQ(QDir(path("app")).entryList(QDir::Files), QStringList());
}

TEST_F(WebUpdateHttpTest, CancelAfterABlockDeletesTheDownload)
{
    // Large enough that the download takes at least three progress blocks.
    ASSERT_TRUE(writeFile(path("srv/big.bin"), QByteArray(100000, 'b')));
    int blocks = 0;
    // The progress handler is called once per block and cancels on the third call.
    update.OnProgressCancel = [&](bool &cancel) { cancel = ++blocks == 3; };
    EXPECT_EQ(fetchOne(url("/files/big.bin")), -1);
    EXPECT_EQ(blocks, 3);
    EXPECT_TRUE(update.Cancelled());
    EXPECT_NE(update.find(964), nullptr);
    EXPECT_FALSE(QFile::exists(path("app/big.bin")));
    EXPECT_EQ(QDir(path("tmp")).entryList(QDir::Files), QStringList());
    // After a cancel, UpdateActions refuses with -1 and no restart is wanted.
    EXPECT_EQ(update.UpdateActions(), -1);
    EXPECT_FALSE(update.GetAppNeedsRestart());

    // The next check starts afresh.
    update.OnProgressCancel = nullptr;
    writeControl("[update]\ndate=31/12/2013\n");
    // NewVersionAvailable runs a whole new check, and that check clears the cancel.
    EXPECT_TRUE(update.NewVersionAvailable(false));
    EXPECT_FALSE(update.Cancelled());
}

TEST_F(WebUpdateHttpTest, LoginThroughThePrompts)
{
    // The server asks for credentials and accepts me and pw.
    const QByteArray authUrl = url("/auth?user=me&password=pw");
    // waAuto: asked after the 401, then the request is made again.
    update.Authenticate = TWebUpdate::waAuto;
    prompts.logins = {UpdatePrompts::Login{"me", "pw"}};
    EXPECT_EQ(fetchOne(authUrl), 0);
    // The login prompt names the host and port of the request.
    EXPECT_EQ(prompts.calls.last(), "login:Connect to 127.0.0.1:" + QString::number(http.port()));
    EXPECT_EQ(update.UserID, "me");

    // waAlways with the credentials empty: asked before any request (the control file's too);
    // Cancel fails it with 956.
    update.UserID.clear();
    update.Password.clear();
    update.Authenticate = TWebUpdate::waAlways;
    update.reports.clear();
    // No scripted login is left, so the prompt is cancelled before the control file is requested:
    // the result is 4, and the reports are 915, 956 and 925 in that order.
    EXPECT_EQ(update.GetControlFile(), 4);
    EXPECT_EQ(update.numbers(), (QList<int>{915, 956, 925}));
    prompts.logins = {UpdatePrompts::Login{"me", "pw"}};
    EXPECT_EQ(fetchOne(authUrl), 0);

    // waNever without credentials: the 401 is an HTTP status like any other.
    update.UserID.clear();
    update.Password.clear();
    update.Authenticate = TWebUpdate::waNever;
    EXPECT_EQ(fetchOne(authUrl), -1);
    EXPECT_EQ(update.find(916)->error, 401);
}

TEST(WebUpdateHttps, CertificateRefusedUnlessChecksAreOff)
{
    QTemporaryDir root;
    ASSERT_TRUE(writeFile(root.filePath("srv/Orvex.INF"), "[update]\nunconditional=1\n"));
    TestServer https(TestServer::Https, {"--root", root.filePath("srv")});
    ASSERT_TRUE(https.start()) << qPrintable(https.errorString());
    RecordingUpdate update;
    // Only the temp path is set, since reading a control file alone needs no other folders or
    // prompts.
    update.setSystemTempPath(root.path());
    update.URL = https.url("/files/Orvex.INF");
    // Under the default certificate check the test server's certificate is refused: the result is
    // 4, with 976 of status 1, and 917.
    EXPECT_EQ(update.GetControlFile(), 4);
    const Report *error = update.find(976);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->status, 1);
    EXPECT_NE(update.find(917), nullptr);
    update.CertCheck = TWebUpdate::ccDisable;
    // With checks off the same address is read, and its unconditional entry gives 8.
    EXPECT_EQ(update.GetControlFile(), 0);
    EXPECT_EQ(update.DoVersionCheck(), 8);
    update.StopConnection();
}

TEST(WebUpdateFtp, CheckAndDownloadFromAStartFolder)
{
    QTemporaryDir root;
    // The control file lies in upd on the server and names data.bin by a relative URL, so both
    // files are fetched from the start folder.
    ASSERT_TRUE(writeFile(root.filePath("srv/upd/Orvex.INF"),
                          "[update]\nunconditional=1\n[files]\ncount=1\n[file1]\nurl=data.bin\n"
                          "targetdir=" +
                              root.filePath("app").toUtf8() + "\n"));
    ASSERT_TRUE(writeFile(root.filePath("srv/upd/data.bin"), QByteArray(10000, 'd')));
    TestServer ftp(TestServer::Ftp, {"--root", root.filePath("srv")});
    ASSERT_TRUE(ftp.start()) << qPrintable(ftp.errorString());
    // Passive and active mode each run a full session on a fresh object.
    for (const bool passive : {true, false}) {
        RecordingUpdate update;
        update.setSystemTempPath(root.filePath("tmp"));
        QDir().mkpath(root.filePath("tmp"));
        update.UpdateType = TWebUpdate::ftpUpdate;
        update.UpdateUpdate = TWebUpdate::wuuSilent;
        update.Host = "127.0.0.1";
        update.Port = ftp.port();
        update.FTPPassive = passive;
        update.FTPDirectory = "/upd";
        update.URL = "Orvex.INF";
        // StartConnection and then FTPConnect must come before GetControlFile.
        EXPECT_EQ(update.StartConnection(), 0);
        ASSERT_EQ(update.FTPConnect(), 0);
        ASSERT_EQ(update.GetControlFile(), 0) << passive;
        EXPECT_EQ(update.DoVersionCheck(), 8);
        ASSERT_EQ(update.GetFileDetails(), 1);
        ASSERT_EQ(update.ProcessFileDetails(), 0);
        EXPECT_EQ(update.GetFileUpdates(), 0);
        update.StopConnection();
        EXPECT_EQ(readFile(root.filePath("app/data.bin")), QByteArray(10000, 'd'));
        // 974 reports the change to the start folder.
        EXPECT_EQ(update.find(974)->text, "Change FTP directory to : /upd");
        EXPECT_NE(update.find(954), nullptr);
        // Removed so that the second mode must place the file again.
        QFile::remove(root.filePath("app/data.bin"));
    }

    // A refused login: no connection, so nothing is read and the error is reported.
    RecordingUpdate refused;
    refused.setSystemTempPath(root.filePath("tmp"));
    refused.UpdateType = TWebUpdate::ftpUpdate;
    refused.Host = "127.0.0.1";
    refused.Port = ftp.port();
    refused.UserID = "orvex";
    refused.Password = "wrong";
    refused.FTPDirectory = "/upd";
    refused.URL = "Orvex.INF";
    EXPECT_FALSE(refused.NewVersionAvailable(false));
    EXPECT_NE(refused.find(976), nullptr);
    EXPECT_EQ(refused.find(915), nullptr);
    // The refused session ends with 954 followed by two 949 reports.
    EXPECT_EQ(refused.numbers().mid(refused.numbers().size() - 3), (QList<int>{954, 949, 949}));
}

// A file the server does not have is reported with the server's own reply, in either mode.
TEST(WebUpdateFtp, MissingFileReportsTheServersReply)
{
    QTemporaryDir root;
    ASSERT_TRUE(writeFile(root.filePath("srv/Orvex.INF"),
                          "[files]\ncount=1\n[file1]\nurl=missing.bin\ntargetdir=" +
                              root.filePath("app").toUtf8() + "\n"));
    TestServer ftp(TestServer::Ftp, {"--root", root.filePath("srv")});
    ASSERT_TRUE(ftp.start()) << qPrintable(ftp.errorString());
    QDir().mkpath(root.filePath("tmp"));
    for (const bool passive : {true, false}) {
        RecordingUpdate update;
        update.setSystemTempPath(root.filePath("tmp"));
        update.UpdateType = TWebUpdate::ftpUpdate;
        update.UpdateUpdate = TWebUpdate::wuuSilent;
        update.Host = "127.0.0.1";
        update.Port = ftp.port();
        update.FTPPassive = passive;
        // No FTPDirectory is set, so the file is looked for from the server root, as the slash in
        // the reply shows.
        update.URL = "Orvex.INF";
        ASSERT_EQ(update.StartConnection(), 0);
        ASSERT_EQ(update.FTPConnect(), 0);
        ASSERT_EQ(update.GetControlFile(), 0);
        ASSERT_EQ(update.GetFileDetails(), 1);
        ASSERT_EQ(update.ProcessFileDetails(), 0);
        EXPECT_EQ(update.GetFileUpdates(), -1);
        update.StopConnection();
        const Report *error = update.find(976);
        ASSERT_NE(error, nullptr) << passive;
        // Both modes fail the run with -1 and report the server's 550 reply as 976, followed by a
        // 946 for the file.
        EXPECT_EQ(error->text.toStdString(), "System error : 550 /missing.bin is not retrievable.")
            << passive;
        EXPECT_NE(update.find(946), nullptr) << passive;
    }
}

} // namespace
