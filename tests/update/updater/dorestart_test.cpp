// DoRestart: the question, the hand-over file, the updater written out from the program's resource,
// the updater's command line and the end of the program.

#include "scriptedprompts.h"
#include "updatemessages.h"
#include "updatertestsupport.h"
#include "versioninfo.h"
#include "webupdate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// The component with its reports, the updater start and the program's end recorded.
class RestartingUpdate : public TWebUpdate {
public:
    QStringList reports;
    int launches = 0;
    QString launchedProgram;
    QStringList launchedArguments;
    int terminations = 0;

    void ReportStatus(int number, const QString &arg, int status, int error) override
    {
        reports << QString::number(number) + " " + formatUpdateMessage(number, arg);
        TWebUpdate::ReportStatus(number, arg, status, error);
    }

protected:
    bool LaunchUpdater(const QString &program, const QStringList &arguments) override
    {
        ++launches;
        launchedProgram = program;
        launchedArguments = arguments;
        return true;
    }
    void TerminateApplication() override { ++terminations; }
};

class DoRestartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousFolder = QDir::currentPath();
        QDir().mkpath(box.programDir() + "/my app");
        QDir::setCurrent(box.programDir() + "/my app");
        SpecialFolders folders = SpecialFolders::system();
        folders.app = box.programDir() + "/my app";
        folders.doc = box.documentsDir();
        update.setFolders(folders);
        update.setSystemTempPath(box.tempDir());
        update.setPrompts(&prompts);
        update.applyOrvexSettings();
        update.UpdateType = TWebUpdate::fileUpdate;
        update.URL = box.root() + "/Orvex.INF";
    }
    void TearDown() override { QDir::setCurrent(m_previousFolder); }

    // Reads a control file whose application section is given.
    void readControl(const QByteArray &application)
    {
        UpdaterSandbox::writeFile(box.root() + "/Orvex.INF",
                                  "[update]\r\nunconditional=1\r\n[application]\r\n" + application);
        ASSERT_EQ(update.GetControlFile(), 0);
    }
    QString programFolder() const { return QDir::currentPath(); }
    QString pid() const { return QString::number(QCoreApplication::applicationPid()); }

    UpdaterSandbox box;
    ScriptedPrompts prompts;
    RestartingUpdate update;

private:
    QString m_previousFolder;
};

const QString question = QStringLiteral("yesno:Shutdown application to update executable files ?");

TEST_F(DoRestartTest, SilentRestartHandsOverToTheUpdaterAndEnds)
{
    readControl(
        "appupdate=1\r\nappname=Orvex\r\nappcomps=Orvex_NEW parts.INF\r\nsilentrestart=1\r\n");
    update.reports.clear();
    update.DoRestart();

    EXPECT_EQ(prompts.calls, QStringList());
    const QString updater = box.tempDir() + "/wusetup.exe";
    const QString commandLine = pid() + " X \"" + programFolder() + "/Orvex\" \" \" \"" +
                                box.tempDir() + "/\" Orvex_NEW parts.INF";
    EXPECT_EQ(update.reports, (QStringList{"959 Restart app in directory : " + programFolder(),
                                           "958 Spawn " + commandLine}));
    EXPECT_EQ(update.launches, 1);
    EXPECT_EQ(update.launchedProgram, updater);
    EXPECT_EQ(update.launchedArguments,
              (QStringList{pid(), "X", programFolder() + "/Orvex", " ", box.tempDir() + "/",
                           "Orvex_NEW", "parts.INF"}));
    EXPECT_EQ(update.terminations, 1);
    EXPECT_EQ(UpdaterSandbox::readFile(box.documentsDir() + "/WUPDATE.INI"),
              "\xEF\xBB\xBF[CONFIG]\r\nLOGFILENAME=WUPDATE.LOG\r\n");

    // What was written out is the updater itself: it carries its version and keeps its rules.
    EXPECT_FALSE(QFile::exists(box.tempDir() + "/wusetup.ex_"));
    ASSERT_TRUE(QFileInfo(updater).isExecutable());
    const auto version = VersionInfo::fromFile(updater);
    ASSERT_TRUE(version);
    EXPECT_EQ(version->stringValue("040904E4", "InternalName"), QStringLiteral("wusetup"));
    EXPECT_EQ(QProcess::execute(updater, {"not-a-process", "X", "null", " ", box.tempDir()}), 2);
}

TEST_F(DoRestartTest, QuestionEventsAndCancel)
{
    struct Case {
        const char *what;
        QList<bool> answers;
        int onAppRestart; // -1: not assigned, 0: refuses, 1: allows
        bool cancel;
        QStringList expectedCalls;
        bool launched;
    };
    const QList<Case> cases = {
        {"answered Yes", {true}, -1, false, {question}, true},
        {"answered No", {false}, -1, false, {question}, false},
        {"the event refuses", {}, 0, false, {}, false},
        {"the event allows, nothing is asked", {}, 1, false, {}, true},
        {"cancelled", {true}, -1, true, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        readControl("appupdate=1\r\nappname=Orvex\r\nappcomps=Orvex_NEW\r\n");
        QFile::remove(box.documentsDir() + "/WUPDATE.INI");
        prompts.calls.clear();
        prompts.answers = c.answers;
        update.reports.clear();
        update.launches = 0;
        update.terminations = 0;
        update.OnAppRestart = nullptr;
        if (c.onAppRestart >= 0)
            update.OnAppRestart = [&c](bool &allow) { allow = c.onAppRestart == 1; };
        update.OnProgressCancel = [&c](bool &cancel) { cancel = c.cancel; };

        update.DoRestart();
        EXPECT_EQ(prompts.calls, c.expectedCalls);
        EXPECT_EQ(update.launches, c.launched ? 1 : 0);
        EXPECT_EQ(update.terminations, c.launched ? 1 : 0)
            << "a refused restart keeps the program running";
        EXPECT_EQ(QFile::exists(box.documentsDir() + "/WUPDATE.INI"), c.launched);
        if (c.cancel) {
            EXPECT_EQ(update.reports,
                      (QStringList{"959 Restart app in directory : " + programFolder(),
                                   "964 WebUpdate process cancelled"}));
        }
    }
}

TEST_F(DoRestartTest, CommandLineFollowsTheSettings)
{
    struct Case {
        const char *what;
        QByteArray application;
        bool autoRestart;
        bool logging;
        QString expectedTail;     // the command line after the process number
        QStringList expectedArgs; // the arguments after the process number
    };
    const QList<Case> cases = {
        {"no restart",
         "appname=Orvex\r\nappcomps=Orvex_NEW\r\n",
         false,
         false,
         " X null \" \" \"TMP/\" Orvex_NEW",
         {"X", "null", " ", "TMP/", "Orvex_NEW"}},
        {"logging",
         "appname=Orvex\r\nappcomps=Orvex_NEW\r\n",
         true,
         true,
         " L \"APP/Orvex\" \" \" \"TMP/\" Orvex_NEW",
         {"L", "APP/Orvex", " ", "TMP/", "Orvex_NEW"}},
        {"parameter with a blank",
         "appname=/opt/orvex/Orvex\r\nappparam=-a b\r\nappcomps=A_NEW B_NEW\r\n",
         true,
         false,
         " X /opt/orvex/Orvex \"-a b\" \"TMP/\" A_NEW B_NEW",
         {"X", "/opt/orvex/Orvex", "-a b", "TMP/", "A_NEW", "B_NEW"}},
        {"macro in the program name",
         "appname={APP}\\Orvex\r\nappparam=-x\r\nappcomps=Orvex_NEW\r\n",
         true,
         false,
         " X \"APP/Orvex\" -x \"TMP/\" Orvex_NEW",
         {"X", "APP/Orvex", "-x", "TMP/", "Orvex_NEW"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        readControl("appupdate=1\r\nsilentrestart=1\r\n" + c.application);
        update.AutoRestart = c.autoRestart;
        update.Logging = c.logging;
        update.reports.clear();
        update.DoRestart();
        auto place = [this](QString text) {
            return text.replace("APP", programFolder()).replace("TMP", box.tempDir());
        };
        EXPECT_EQ(update.reports.value(1), "958 Spawn " + pid() + place(c.expectedTail));
        QStringList args;
        for (const QString &a : c.expectedArgs)
            args << place(a);
        EXPECT_EQ(update.launchedArguments, QStringList{pid()} + args);
    }
}

TEST_F(DoRestartTest, WithoutAnUpdaterTheProgramStillEndsAndACloseHandlerTakesOver)
{
    readControl("appupdate=1\r\nappname=Orvex\r\nappcomps=Orvex_NEW\r\nsilentrestart=1\r\n");
    update.setSystemTempPath(box.root() + "/no such folder");
    int closes = 0;
    update.OnAppDoClose = [&closes] { ++closes; };
    update.DoRestart();
    EXPECT_EQ(update.launches, 0);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(update.terminations, 0);
}

} // namespace
