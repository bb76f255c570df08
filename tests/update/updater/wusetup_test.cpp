// The updater run as its own process against a sandbox: what it waits for, what it installs where,
// what it logs and what it starts again.

#include "updatercommandline.h"
#include "updatertestsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Runs a tool that makes fixtures (gcab, mscompress) in a folder.
void runTool(const QString &folder, const QString &program, const QStringList &args)
{
    // Runs the tool to its end in the given folder, so relative names in its arguments are taken
    // from there. The ASSERTs return only from this helper: the calling test is marked failed but
    // goes on without the fixture.
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, args);
    ASSERT_TRUE(process.waitForFinished(30000)) << program.toStdString();
    ASSERT_EQ(process.exitCode(), 0)
        << program.toStdString() << ": " << process.readAllStandardError().toStdString();
}

// Resolves links and dot segments so the paths match the ones the updater logs and records.
// QFileInfo gives an empty string for a path that does not exist, so this is used only on folders
// the sandbox has made.
QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

// Every file below root, relative to it.
QStringList filesBelow(const QString &root)
{
    // A snapshot for comparing a whole tree before and after a run. Hidden files count, folders on
    // their own do not, and sorting makes two snapshots comparable with ==.
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(root).relativeFilePath(it.next()));
    files.sort();
    return files;
}

// One component of every kind, and program-folder files named like the downloads that are cleaned.
void prepareEveryKind(const UpdaterSandbox &box)
{
    // Both prefixes end in '/', so the file names below are appended to them directly.
    const QString dl = box.downloadDir() + QLatin1Char('/');
    const QString prog = box.programDir() + QLatin1Char('/');
    UpdaterSandbox::writeFile(prog + "app.bin", "old app");
    // Owner read, write and execute, so the later isExecutable check has an execute bit that the
    // replaced app.bin must keep.
    QFile::setPermissions(prog + "app.bin",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    UpdaterSandbox::writeFile(dl + "app.bin_NEW", "new app");

    // A CRLF list with two entries. The first targets the {TMP} macro with a backslash, and the
    // run places it in the sandbox temp folder's plugins subfolder. The second names a plain
    // relative folder, which ends up below the program folder.
    UpdaterSandbox::writeFile(
        dl + "parts.INF", "[FILES]\r\nCOUNT=2\r\nFILE1=plugin.so_NEW\r\nTARGET1={TMP}\\plugins\r\n"
                          "FILE2=notes.txt_NEW\r\nTARGET2=docs\r\n");
    UpdaterSandbox::writeFile(dl + "plugin.so_NEW", "plugin");
    UpdaterSandbox::writeFile(dl + "notes.txt_NEW", "notes");

    // The cabinet is built from a scratch folder with one member in a subfolder, so extraction
    // must recreate sub/ inside the program folder.
    const QString cab = box.root() + "/cab";
    UpdaterSandbox::writeFile(cab + "/one.txt", "one");
    UpdaterSandbox::writeFile(cab + "/sub/two.txt", "two");
    runTool(cab, "gcab", {"-c", dl + "data.CAB", "one.txt", "sub/two.txt"});
    // A program-folder file with the same name as the download, to show that clean-up deletes only
    // the downloaded copy.
    UpdaterSandbox::writeFile(prog + "data.CAB", "not the download");

    UpdaterSandbox::writeFile(box.root() + "/szdd/readme.txt",
                              QByteArray("read me, read me\n").repeated(50));
    // The compressor writes readme.txt_ next to its input. Moving that file into the download
    // folder gives the component the trailing-underscore name, which the run expands back to
    // readme.txt.
    runTool(box.root() + "/szdd", "mscompress", {"readme.txt"});
    QFile::rename(box.root() + "/szdd/readme.txt_", dl + "readme.txt_");

    // The EXE component is the test program itself, so running it leaves a record that the test
    // reads back. The program-folder file of the same name must survive clean-up.
    QFile::copy(TESTPROG_PATH, dl + "setup.EXE");
    UpdaterSandbox::writeFile(prog + "setup.EXE", "not the download");

    // A patch component; the run logs that it was not applied and leaves it in place.
    UpdaterSandbox::writeFile(dl + "fix.PAT", "patch");
}

// The component arguments, in the order that the expected log follows.
const QStringList everyKind = {"app.bin_NEW", "parts.INF", "data.CAB",
                               "readme.txt_", "setup.EXE", "fix.PAT"};

TEST(Wusetup, WaitsUntilTheProgramHasEnded)
{
    UpdaterSandbox box;
    UpdaterSandbox::writeFile(box.programDir() + "/app.bin", "old");
    UpdaterSandbox::writeFile(box.downloadDir() + "/app.bin_NEW", "new");
    const QString release = box.root() + "/release";

    // The test program holds until the release file exists, and the updater is told to wait for
    // it.
    QProcess program;
    program.setProcessEnvironment(box.environment());
    program.start(TESTPROG_PATH, {"--hold", release});
    ASSERT_TRUE(program.waitForStarted());

    QProcess updater;
    updater.setWorkingDirectory(box.programDir());
    updater.setProcessEnvironment(box.environment());
    // The first argument is the held program's process id, so the updater may not touch app.bin
    // until that process ends.
    updater.start(WUSETUP_PATH, {QString::number(program.processId()), "X", "null", " ",
                                 box.downloadDir(), "app.bin_NEW"});
    ASSERT_TRUE(updater.waitForStarted());
    // Well past the updater's own pause: an updater that did not wait would have installed by now.
    EXPECT_FALSE(updater.waitForFinished(1500));
    EXPECT_EQ(UpdaterSandbox::readFile(box.programDir() + "/app.bin"), "old");

    // Creating the release file, even an empty one, lets the held program end. Only after that may
    // the updater finish and install.
    UpdaterSandbox::writeFile(release, {});
    ASSERT_TRUE(program.waitForFinished(30000));
    ASSERT_TRUE(updater.waitForFinished(30000));
    EXPECT_EQ(updater.exitCode(), 0);
    EXPECT_EQ(UpdaterSandbox::readFile(box.programDir() + "/app.bin"), "new");
}

TEST(Wusetup, EveryComponentKindLandsWhereItShouldAndIsLogged)
{
    UpdaterSandbox box;
    prepareEveryKind(box);
    // The hand-over file names the log. The run must write update-run.log, delete this file and
    // write no default WUPDATE.LOG.
    UpdaterSandbox::writeFile(box.documentsDir() + "/WUPDATE.INI",
                              "[CONFIG]\r\nLOGFILENAME=update-run.log\r\n");

    // L turns logging on. The process named has already ended, so the logged wait starts and ends
    // at once.
    ASSERT_EQ(box.runUpdater(QStringList{QString::number(endedProcessId()), "L", "null", " ",
                                         box.downloadDir()} +
                             everyKind),
              0);

    // Program and temp folders are compared in canonical form because the log and the record use
    // resolved paths. The download folder appears in the log as it was given.
    const QString prog = canonical(box.programDir());
    const QString dl = box.downloadDir();
    const QString tmp = canonical(box.tempDir());
    EXPECT_EQ(UpdaterSandbox::readFile(prog + "/app.bin"), "new app");
    EXPECT_TRUE(QFileInfo(prog + "/app.bin").isExecutable())
        << "a replaced program keeps its permission bits";
    EXPECT_EQ(UpdaterSandbox::readFile(tmp + "/plugins/plugin.so"), "plugin");
    EXPECT_EQ(UpdaterSandbox::readFile(prog + "/docs/notes.txt"), "notes");
    EXPECT_EQ(UpdaterSandbox::readFile(prog + "/one.txt"), "one");
    EXPECT_EQ(UpdaterSandbox::readFile(prog + "/sub/two.txt"), "two");
    EXPECT_EQ(UpdaterSandbox::readFile(prog + "/readme.txt"),
              QByteArray("read me, read me\n").repeated(50));
    // Only the EXE component is run, and only once. The record also holds the working folder it
    // started in.
    EXPECT_EQ(box.recordedStarts(), QStringList{"setup.EXE"});
    EXPECT_NE(UpdaterSandbox::readFile(box.recordPath()).indexOf("cwd " + prog.toUtf8() + "\n"), -1)
        << "a component program runs in the program folder";

    // Clean-up takes the downloaded copies, never the program folder's files of the same name.
    EXPECT_FALSE(QFile::exists(dl + "/data.CAB"));
    EXPECT_FALSE(QFile::exists(dl + "/setup.EXE"));
    EXPECT_EQ(UpdaterSandbox::readFile(prog + "/data.CAB"), "not the download");
    EXPECT_EQ(UpdaterSandbox::readFile(prog + "/setup.EXE"), "not the download");
    // A patch is left alone: there is no utility to apply it.
    EXPECT_TRUE(QFile::exists(dl + "/fix.PAT"));
    EXPECT_FALSE(QFile::exists(prog + "/fix"));

    EXPECT_FALSE(QFile::exists(box.documentsDir() + "/WUPDATE.INI"))
        << "the hand-over file is deleted";
    EXPECT_FALSE(QFile::exists(box.documentsDir() + "/WUPDATE.LOG"));
    // One line per step, in the order of everyKind. The list logs each entry before copying it,
    // and the SZDD step logs the expanded name on a second line.
    const QStringList expected = {
        "T : [000] UPD v2.0.4.0 started",
        "T : [000] UPD current directory: " + prog,
        "T : [000] UPD waited from T to T for application close",
        "T : [000] Upd copying file : " + dl + "/app.bin_NEW to " + prog + "/app.bin",
        "T : [000] Upd inf file: " + dl + "/parts.INF",
        "T : [000] upd inf 1 : plugin.so_NEW {TMP}\\plugins",
        "T : [000] Upd copying file : " + dl + "/plugin.so_NEW to " + tmp + "/plugins/plugin.so",
        "T : [000] upd inf 2 : notes.txt_NEW docs",
        "T : [000] Upd copying file : " + dl + "/notes.txt_NEW to " + prog + "/docs/notes.txt",
        "T : [000] Upd cab extract data.CAB " + prog + "/",
        "T : [000] Upd lzexpand readme.txt_ " + prog + "/",
        "T : [000] Upd lzexpand dest. filename readme.txt",
        "T : [000] Upd execute setup.EXE " + prog + "/",
        "T : [000] Upd patch fix.PAT not applied: no patch utility",
    };
    EXPECT_EQ(box.logLines("update-run.log"), expected);
}

TEST(Wusetup, WithoutLoggingWritesNoLog)
{
    UpdaterSandbox box;
    prepareEveryKind(box);
    ASSERT_EQ(box.runUpdater(QStringList{QString::number(endedProcessId()), "X", "null", " ",
                                         box.downloadDir()} +
                             everyKind),
              0);
    EXPECT_EQ(UpdaterSandbox::readFile(box.programDir() + "/app.bin"), "new app");
    // With X no log is written anywhere: the documents folder, which holds no hand-over file here,
    // ends with no files at all.
    EXPECT_EQ(QDir(box.documentsDir()).entryList(QDir::Files), QStringList());
}

TEST(Wusetup, ArgumentsThatDoNotNameAProcessInstallNothing)
{
    // DL marks where the download folder goes; each case replaces it below.
    const QStringList rest = {"L", "null", " ", "DL", "app.bin_NEW"};
    // Bad process ids: none at all, letters, trailing letters, empty, negative, zero, a leading
    // blank, and a number larger than 32 bits hold.
    const QList<QStringList> cases = {
        {},
        QStringList{"abc"} + rest,
        QStringList{"12x"} + rest,
        QStringList{""} + rest,
        QStringList{"-5"} + rest,
        QStringList{"0"} + rest,
        QStringList{" 12"} + rest,
        QStringList{"99999999999"} + rest,
        // The process is fine, but the list stops before the download folder.
        {QString::number(endedProcessId()), "L", "null", " "},
    };
    for (const QStringList &args : cases) {
        SCOPED_TRACE(args.join(QLatin1Char(',')).toStdString());
        UpdaterSandbox box;
        UpdaterSandbox::writeFile(box.programDir() + "/app.bin", "old");
        UpdaterSandbox::writeFile(box.downloadDir() + "/app.bin_NEW", "new");
        UpdaterSandbox::writeFile(box.documentsDir() + "/WUPDATE.INI",
                                  "[CONFIG]\r\nLOGFILENAME=x.log\r\n");
        QStringList withFolder = args;
        // replaceInStrings changes the DL marker in every element, and only that one element
        // contains it.
        withFolder.replaceInStrings(QStringLiteral("DL"), box.downloadDir());
        // Every case exits with 2. The hand-over file stays and the log it names is never created,
        // so neither is used.
        EXPECT_EQ(box.runUpdater(withFolder), 2);
        EXPECT_EQ(UpdaterSandbox::readFile(box.programDir() + "/app.bin"), "old");
        EXPECT_TRUE(QFile::exists(box.documentsDir() + "/WUPDATE.INI"));
        EXPECT_FALSE(QFile::exists(box.documentsDir() + "/x.log"));
    }
}

TEST(Wusetup, StartsTheProgramAgainWithItsParameterAsOneArgument)
{
    struct Case {
        const char *what;
        QString program; // relative to the program folder unless it starts with '/'
        QString parameter;
        QString expectedStart; // empty: nothing is started
    };
    // The @ in the last case becomes the program folder, which makes the path absolute and puts a
    // blank in it.
    const QList<Case> cases = {
        {"no program to start", {}, " ", {}},
        {"a quoted blank means no parameter", "restarted", " ", "restarted"},
        {"a parameter with blanks stays one argument", "restarted", "a  b", "restarted|a  b"},
        {"an absolute path with a blank", "@/my prog", "x", "my prog|x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        UpdaterSandbox box;
        QFile::copy(TESTPROG_PATH, box.programDir() + "/restarted");
        QFile::copy(TESTPROG_PATH, box.programDir() + "/my prog");

        // The command line is built and split as the program passes it, so each case also tests
        // that the quoting survives the round trip.
        UpdaterCall call;
        call.processId = endedProcessId();
        call.logging = true;
        call.program = c.program;
        call.program.replace(QLatin1Char('@'), box.programDir());
        call.parameter = c.parameter;
        call.downloadFolder = box.downloadDir();
        const QStringList args =
            splitCommandLine(updaterCommandLine(call, canonical(box.programDir())));
        // Five arguments: process, flag, program, parameter and download folder, with no
        // components. args[3] shows that a parameter with two blanks comes back as one argument.
        ASSERT_EQ(args.size(), 5);
        ASSERT_EQ(args[3], c.parameter);
        ASSERT_EQ(box.runUpdater(args), 0);

        // An absence cannot be polled, so the test waits a fixed 300 ms before checking that
        // nothing started. The three log lines are the start, folder and wait lines.
        if (c.expectedStart.isEmpty()) {
            QThread::msleep(300);
            EXPECT_EQ(box.recordedStarts(), QStringList());
            EXPECT_EQ(box.logLines().size(), 3) << "nothing about a restart is logged";
            continue;
        }
        // The restarted program may record its start after the updater has returned, so the record
        // is polled up to 500 times at 20 ms, ten seconds in all.
        for (int i = 0; i < 500 && box.recordedStarts().isEmpty(); ++i)
            QThread::msleep(20);
        EXPECT_EQ(box.recordedStarts(), QStringList{c.expectedStart});
        const QStringList log = box.logLines();
        ASSERT_EQ(log.size(), 5);
        // The restart line shows the program in its passed form, args[2], and the parameter as it
        // was given.
        EXPECT_EQ(log[3], "T : [000] UPD restart " + args[2] + " " + c.parameter);
        EXPECT_EQ(log[4], "T : [000] UPD has EXE restarted");
    }
}

TEST(Wusetup, CommandLineTextAsTheProgramBuildsIt)
{
    UpdaterCall call;
    call.processId = 4242;
    call.downloadFolder = "/tmp/";
    call.components = "Orvex_NEW parts.INF";
    // With logging off the flag is X, the program is null and the parameter is a quoted blank. The
    // download folder is always quoted, and the components follow as given.
    EXPECT_EQ(updaterCommandLine(call, "/opt/orvex"),
              "4242 X null \" \" \"/tmp/\" Orvex_NEW parts.INF");
    call.logging = true;
    call.program = "Orvex";
    call.parameter = "-x";
    // A relative program name is joined to the program folder passed as the second argument.
    EXPECT_EQ(updaterCommandLine(call, "/opt/orvex"),
              "4242 L /opt/orvex/Orvex -x \"/tmp/\" Orvex_NEW parts.INF");
    call.program = "/opt/my orvex/Orvex";
    call.parameter = "a b";
    // An absolute program ignores the program folder, and blanks in it or in the parameter bring
    // quotes.
    EXPECT_EQ(updaterCommandLine(call, "/x"),
              "4242 L \"/opt/my orvex/Orvex\" \"a b\" \"/tmp/\" Orvex_NEW parts.INF");
    // Splitting removes the quotes and gives back seven arguments.
    EXPECT_EQ(splitCommandLine(updaterCommandLine(call, "/x")),
              (QStringList{"4242", "L", "/opt/my orvex/Orvex", "a b", "/tmp/", "Orvex_NEW",
                           "parts.INF"}));
}

// A list names its target folders as the control file does, anywhere; a drive letter names
// nothing here. The names of the components never leave their folders.
TEST(Wusetup, NamesThatLeaveTheirFolderAreRefusedTargetsAreTheListsToChoose)
{
    UpdaterSandbox box;
    const QString dl = box.downloadDir();
    // Placed at the sandbox root, where the escaping names aim.
    UpdaterSandbox::writeFile(box.root() + "/escape.txt_NEW", "escaped");
    UpdaterSandbox::writeFile(dl + "/ok.txt_NEW", "ok");
    // Six entries: a relative target that climbs out, an absolute target, a macro followed by ..,
    // a drive letter, a file name containing ..\, and the list naming itself.
    UpdaterSandbox::writeFile(dl + "/evil.INF",
                              "[FILES]\r\nCOUNT=6\r\nFILE1=ok.txt_NEW\r\nTARGET1=..\\outside\r\n"
                              "FILE2=ok.txt_NEW\r\nTARGET2=" +
                                  box.root().toUtf8() +
                                  "/abs\r\n"
                                  "FILE3=ok.txt_NEW\r\nTARGET3={APP}\\..\\up\r\n"
                                  "FILE4=ok.txt_NEW\r\nTARGET4=C:\\Orvex\r\n"
                                  "FILE5=..\\escape.txt_NEW\r\nTARGET5=docs\r\n"
                                  "FILE6=evil.INF\r\nTARGET6=docs\r\n");
    // A snapshot of the whole sandbox. Afterwards only the accepted placements and the default log
    // may be new.
    const QStringList before = filesBelow(box.root());

    // Three component names that leave the download folder (relative, absolute, and through a
    // subfolder), followed by the list.
    ASSERT_EQ(box.runUpdater({QString::number(endedProcessId()), "L", "null", " ", dl,
                              "../escape.txt_NEW", box.root() + "/escape.txt_NEW",
                              "sub/../../escape.txt_NEW", "evil.INF"}),
              0);

    // Nothing lands in docs, because the entries that target it are refused, and escape.txt_NEW
    // stays put. With no hand-over file the log goes to WUPDATE.LOG.
    QStringList after = before;
    after << "abs/ok.txt"
          << "home/Documents/WUPDATE.LOG"
          << "outside/ok.txt"
          << "up/ok.txt";
    after.sort();
    EXPECT_EQ(filesBelow(box.root()), after);
    EXPECT_EQ(UpdaterSandbox::readFile(box.root() + "/up/ok.txt"), "ok");
    // The first three lines are the start, folder and wait lines.
    const QStringList log = box.logLines().mid(3);
    const QString source = dl + "/ok.txt_NEW to ";
    const QStringList expected = {
        "T : [000] Upd refused component name ../escape.txt_NEW",
        "T : [000] Upd refused component name " + box.root() + "/escape.txt_NEW",
        "T : [000] Upd refused component name sub/../../escape.txt_NEW",
        "T : [000] Upd inf file: " + dl + "/evil.INF",
        "T : [000] upd inf 1 : ok.txt_NEW ..\\outside",
        "T : [000] Upd copying file : " + source + box.root() + "/outside/ok.txt",
        "T : [000] upd inf 2 : ok.txt_NEW " + box.root() + "/abs",
        "T : [000] Upd copying file : " + source + box.root() + "/abs/ok.txt",
        "T : [000] upd inf 3 : ok.txt_NEW {APP}\\..\\up",
        "T : [000] Upd copying file : " + source + box.root() + "/up/ok.txt",
        "T : [000] upd inf 4 : ok.txt_NEW C:\\Orvex",
        "T : [000] Upd refused inf target C:\\Orvex",
        "T : [000] upd inf 5 : ..\\escape.txt_NEW docs",
        "T : [000] Upd refused component name ..\\escape.txt_NEW",
        "T : [000] upd inf 6 : evil.INF docs",
        "T : [000] Upd inf file: " + dl + "/evil.INF",
    };
    // Only the first lines are compared. The sixth entry makes the list read itself again, and
    // whatever that nested reading logs after its first line is left unchecked.
    EXPECT_EQ(log.mid(0, expected.size()).join('\n').toStdString(),
              expected.join('\n').toStdString());
}

} // namespace
