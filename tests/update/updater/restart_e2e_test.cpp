// The whole restart: orvex-cli downloads a newer copy of itself over loopback HTTP, hands over to
// the updater it carries and ends; the updater replaces the program file and starts it again.

#include "testserver.h"
#include "updatertestsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Records, with the time it happened, what is done to the files of some folders.
class FolderWatch {
public:
    struct Event {
        QString folder;
        QString name;
        uint32_t mask;
        Clock::time_point when;
    };

    explicit FolderWatch(const QStringList &folders) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        for (const QString &folder : folders)
            m_folders.emplace(inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
                                                IN_OPEN | IN_MOVED_TO),
                              folder);
        m_thread = std::thread([this] { run(); });
    }
    ~FolderWatch()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }

    // The first event for folder/name with one of the mask bits, at or after the given time.
    std::optional<Clock::time_point> first(const QString &folder, const QString &name,
                                           uint32_t mask, Clock::time_point after = {}) const
    {
        const std::lock_guard lock(m_mutex);
        for (const Event &e : m_events) {
            if (e.folder == folder && e.name == name && (e.mask & mask) && e.when >= after)
                return e.when;
        }
        return std::nullopt;
    }

private:
    void run()
    {
        alignas(inotify_event) char buffer[16384];
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            const Clock::time_point now = Clock::now();
            for (ssize_t at = 0; at < n;) {
                const auto *e = reinterpret_cast<const inotify_event *>(buffer + at);
                const std::lock_guard lock(m_mutex);
                m_events.push_back({m_folders[e->wd],
                                    e->len ? QFile::decodeName(e->name) : QString(), e->mask, now});
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
    }

    int m_fd;
    std::map<int, QString> m_folders;
    std::vector<Event> m_events;
    mutable std::mutex m_mutex;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

QString runTool(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    process.waitForFinished(60000);
    EXPECT_EQ(process.exitCode(), 0)
        << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(UpdateRestart, TheProgramIsReplacedAndStartedAgain)
{
    UpdaterSandbox box;
    const QString prog = box.programDir();
    const QString server = box.root() + "/server";
    QDir().mkpath(server);
    ASSERT_TRUE(QFile::copy(ORVEX_CLI_PATH, prog + "/orvex-cli"));

    // The update: the same program with a higher version in its version section.
    const QString section = box.root() + "/section";
    runTool("objcopy", {"--dump-section", ".orvex_version=" + section, ORVEX_CLI_PATH});
    QByteArray fields = UpdaterSandbox::readFile(section);
    const QString oldVersion =
        runTool(ORVEX_CLI_PATH, {"version", ORVEX_CLI_PATH}).section('\n', 0, 0).section(": ", 1);
    ASSERT_FALSE(oldVersion.isEmpty());
    ASSERT_NE(oldVersion[0], QLatin1Char('9'));
    const QString newVersion = QLatin1Char('9') + oldVersion.mid(1);
    fields.replace(oldVersion.toLatin1(), newVersion.toLatin1());
    UpdaterSandbox::writeFile(section, fields);
    runTool("objcopy", {"--update-section", ".orvex_version=" + section, ORVEX_CLI_PATH,
                        server + "/orvex-cli_NEW"});

    TestServer http(TestServer::Http, {"--root", server});
    ASSERT_TRUE(http.start()) << qPrintable(http.errorString());
    UpdaterSandbox::writeFile(
        server + "/Orvex.INF",
        "[update]\r\nunconditional=1\r\n[application]\r\nappupdate=1\r\nappname=orvex-cli\r\n"
        "appcomps=orvex-cli_NEW\r\nsilentrestart=1\r\n[files]\r\ncount=1\r\n[file1]\r\nurl=" +
            http.url("/files/orvex-cli_NEW").toUtf8() + "\r\n");

    FolderWatch watch({prog, box.tempDir()});
    QProcess cli;
    cli.setProcessEnvironment(box.environment());
    cli.setWorkingDirectory(box.root());
    cli.setStandardErrorFile(box.root() + "/cli-stderr.txt");
    cli.setStandardOutputFile(box.root() + "/cli-stdout.txt");
    cli.start(prog + "/orvex-cli", {"update", "run", "--url", http.url("/files/Orvex.INF"),
                                    "--app-dir", prog, "--temp", box.tempDir()});
    ASSERT_TRUE(cli.waitForFinished(60000));
    EXPECT_EQ(cli.exitCode(), 0);
    EXPECT_TRUE(UpdaterSandbox::readFile(box.root() + "/cli-stdout.txt").contains("restart\t1\n"));

    // The program file is replaced, then executed again.
    std::optional<Clock::time_point> replaced;
    std::optional<Clock::time_point> restarted;
    for (int i = 0; i < 1500 && !restarted; ++i) {
        QThread::msleep(20);
        replaced = watch.first(prog, "orvex-cli", IN_MOVED_TO);
        if (replaced)
            restarted = watch.first(prog, "orvex-cli", IN_OPEN, *replaced);
    }
    ASSERT_TRUE(restarted) << "the program was not started again";
    EXPECT_EQ(runTool(ORVEX_CLI_PATH, {"version", prog + "/orvex-cli"}).section('\n', 0, 0),
              "Fixed file version: " + newVersion);
    EXPECT_TRUE(QFileInfo(prog + "/orvex-cli").isExecutable());
    EXPECT_FALSE(QFile::exists(box.documentsDir() + "/WUPDATE.INI"));

    // The restart began when the program wrote out its updater.
    if (const auto handOver = watch.first(box.tempDir(), "wusetup.ex_", IN_MOVED_TO)) {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(*restarted - *handOver).count();
        std::cout << "from writing the updater to the restarted program's start: " << ms << " ms\n";
    }
}

} // namespace
