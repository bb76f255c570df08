/*
 * Checks that a TWebUpdate acts only on a control file signed by a known publisher key whose
 * serial is newer than the last one accepted, and places a file only if it matches the SHA-256 the
 * control file names; every case runs over HTTP and over FTP. Each test builds a tree with the old
 * file in app/d, the new one in the server root srv, and two key pairs. The order is SetUp,
 * configure, publish, then DoUpdate or a lower-level call. The accepted serial is read back from
 * the user registry file after each run.
 */
#include "registrystore.h"
#include "scriptedprompts.h"
#include "testserver.h"
#include "updatefixtures.h"
#include "updatetrustsettings.h"
#include "webupdate.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using UpdateFixtures::readFile;
using UpdateFixtures::Report;
using UpdateFixtures::writeFile;

namespace {

// Wraps TWebUpdate to keep every status report with the text the base class produces for it, so
// tests can look reports up by number.
class RecordingUpdate : public TWebUpdate {
public:
    QList<Report> reports;

    // OnStatus is set only for the base call and cleared at once, because the lambda holds a
    // reference to the local text that would dangle after this method returns.
    void ReportStatus(int number, const QString &arg, int status, int error) override
    {
        QString text;
        OnStatus = [&](const QString &s, int, int) { text = s; };
        TWebUpdate::ReportStatus(number, arg, status, error);
        OnStatus = nullptr;
        reports.append({number, status, error, text});
    }
    // Returns the first report with that number, or nullptr; the pointer is into reports and goes
    // stale once reports is cleared or grows.
    const Report *find(int number) const
    {
        for (const Report &r : reports)
            if (r.number == number)
                return &r;
        return nullptr;
    }
};

// Lower-case hex, the form written after sha256= in the control file.
QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// A publisher with a key pair, a stranger with another, and an update of one file served over
// HTTP or FTP; the program folder holds the old file.
class SignedUpdateTest : public ::testing::TestWithParam<TestServer::Kind> {
protected:
    // The folders, temp path and registry files are all redirected into the temporary tree, so
    // {APP}, downloads and trust settings never touch the real system.
    void SetUp() override
    {
        for (const char *sub : {"app/d", "tmp", "docs", "srv", "keys"})
            QDir(root.path()).mkpath(sub);
        ASSERT_TRUE(
            UpdateFixtures::makeKeyPair(path("keys/publisher.pem"), path("keys/publisher.pub")));
        ASSERT_TRUE(
            UpdateFixtures::makeKeyPair(path("keys/stranger.pem"), path("keys/stranger.pub")));
        ASSERT_TRUE(writeFile(path("app/d/data.txt"), "old"));
        ASSERT_TRUE(writeFile(path("srv/data.txt"), "new"));
        ASSERT_TRUE(server.start()) << qPrintable(server.errorString());

        SpecialFolders f = SpecialFolders::system();
        f.app = path("app");
        f.doc = path("docs");
        update.setFolders(f);
        update.setSystemTempPath(path("tmp"));
        update.setRegistryFiles(path("user.reg"), path("machine.reg"));
        update.setPrompts(&prompts);
    }

    // What the program does at the start of a check: the settings, then the address.
    void configure()
    {
        update.applyOrvexSettings();
        // The HTTP server serves its root under /files/, while FTP serves it directly, hence the
        // two control-file addresses.
        ASSERT_TRUE(update.setControlFileUrl(http() ? server.url("/files/Orvex.INF")
                                                    : server.url("/Orvex.INF")));
        update.UpdateUpdate = TWebUpdate::wuuSilent;
    }

    bool http() const { return GetParam() == TestServer::Http; }
    QString path(const QString &relative) const { return QDir(root.path()).filePath(relative); }

    QByteArray control(const QByteArray &serialLine, const QByteArray &digestLine) const
    {
        // Over FTP the file's url is a bare name, resolved against the control file's own
        // location.
        const QByteArray url = http() ? server.url("/files/data.txt").toUtf8() : "data.txt";
        // Empty serialLine or digestLine arguments produce control files with no serial or no
        // digest, which the refusal cases use.
        return "[update]\nunconditional=1\n" + serialLine +
               "\n[files]\ncount=1\n[file1]\nurl=" + url + "\ntargetdir={APP}\\d\n" + digestLine +
               "\n";
    }
    QByteArray control(int serial) const
    {
        return control("serial=" + QByteArray::number(serial), "sha256=" + sha256("new"));
    }
    // The control file and its signature by signer, as the publisher puts them on the server.
    void publish(const QByteArray &text, const char *signer = "publisher")
    {
        ASSERT_TRUE(writeFile(path("srv/Orvex.INF"), text));
        ASSERT_TRUE(UpdateFixtures::signFile(path(QStringLiteral("keys/%1.pem").arg(signer)),
                                             path("srv/Orvex.INF"), path("srv/Orvex.INF.sig")));
    }
    QByteArray publicKeyPem() const { return readFile(path("keys/publisher.pub")); }
    std::optional<qint64> lastSerial() const
    {
        // A new settings object each call, so it reflects what the update just wrote to user.reg.
        return UpdateTrustSettings(path("user.reg")).lastSerial();
    }

    QTemporaryDir root;
    // root is declared before server, so root.path() is valid when this initialiser runs.
    TestServer server{GetParam(), {"--root", root.path() + "/srv"}};
    ScriptedPrompts prompts;
    // update is declared after prompts, so it is destroyed first and never outlives the prompts it
    // points to.
    RecordingUpdate update;
};

// The key in the settings (the base64 line of its PEM file): a signed update is placed, and its
// serial is remembered.
TEST_P(SignedUpdateTest, SignedUpdateIsPlacedWithTheKeyFromTheSettings)
{
    // Only the second PEM line, the first of base64, is stored; the test asserts it is 60
    // characters long.
    const QByteArray keyLine = publicKeyPem().split('\n').value(1);
    ASSERT_EQ(keyLine.size(), 60);
    RegistryStore(path("user.reg")).update([&](RegistryData &data) {
        data.setValue(UpdateTrustSettings::keyPath, "PublisherKeys",
                      RegistryValue::fromString(QString::fromLatin1(keyLine)));
    });
    configure();
    publish(control(7));
    EXPECT_TRUE(update.DoUpdate(false));
    // No report 927 means the control file's signature was accepted.
    EXPECT_EQ(update.find(927), nullptr);
    EXPECT_EQ(readFile(path("app/d/data.txt")), "new");
    EXPECT_EQ(lastSerial(), 7);
    // Both the downloaded control file and its signature are gone from the temp folder.
    EXPECT_EQ(QDir(path("tmp")).entryList(QDir::Files), QStringList()); // signature deleted too

    // A key in the settings that cannot be read refuses every control file, rather than none.
    RegistryStore(path("user.reg")).update([&](RegistryData &data) {
        data.setValue(UpdateTrustSettings::keyPath, "PublisherKeys",
                      RegistryValue::fromString("not-a-key"));
    });
    configure();
    // With no DoUpdate to finish the run, the connection opened by GetControlFile is closed
    // explicitly.
    EXPECT_EQ(update.GetControlFile(), TWebUpdate::ControlFileBadSignature);
    update.StopConnection();
}

// A key for one run: every control file that is not the publisher's newest, and every file that
// is not the one it names, is refused and nothing is replaced.
TEST_P(SignedUpdateTest, RefusalsReplaceNothing)
{
    configure();
    // This key is added to the object only, not to the settings.
    ASSERT_TRUE(update.publisherKeys().addPem(publicKeyPem()));
    publish(control(5));
    // Checking accepts the control file and records serial 5, but places nothing, as the next
    // assertion shows.
    ASSERT_TRUE(update.NewVersionAvailable(false)); // accepted: 5 is now the newest
    ASSERT_EQ(lastSerial(), 5);
    ASSERT_EQ(readFile(path("app/d/data.txt")), "old");

    const auto appendAction = [this] {
        QFile f(path("srv/Orvex.INF"));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("[action]\nrunbefore=/bin/sh\n");
    };
    const auto removeSignature = [this] { QFile::remove(path("srv/Orvex.INF.sig")); };
    const auto garbleSignature = [this] {
        ASSERT_TRUE(writeFile(path("srv/Orvex.INF.sig"), "WebUpdate"));
    };
    const auto tamperFile = [this] { ASSERT_TRUE(writeFile(path("srv/data.txt"), "evil")); };
    const struct {
        const char *name;
        QByteArray text;
        const char *signer;
        std::function<void()> afterSigning;
        int refusal; // 927 for the control file, 946 for the file
    } cases[] = {
        {"control file changed after signing", control(5), "publisher", appendAction, 927},
        {"no signature on the server", control(5), "publisher", removeSignature, 927},
        {"signature that is none", control(5), "publisher", garbleSignature, 927},
        {"signed by another key", control(6), "stranger", nullptr, 927},
        {"older serial replayed", control(4), "publisher", nullptr, 927},
        {"no serial", control("", "sha256=" + sha256("new")), "publisher", nullptr, 927},
        {"serial not a number", control("serial=5a", "sha256=" + sha256("new")), "publisher",
         nullptr, 927},
        {"file without a digest", control("serial=5", ""), "publisher", nullptr, 927},
        {"file changed on the server", control(5), "publisher", tamperFile, 946},
    };
    // Each case republishes, breaks one thing, and clears the reports so find sees only this run.
    for (const auto &c : cases) {
        publish(c.text, c.signer);
        if (c.afterSigning)
            c.afterSigning();
        update.reports.clear();
        EXPECT_FALSE(update.DoUpdate(false)) << c.name;
        const Report *refused = update.find(c.refusal);
        ASSERT_NE(refused, nullptr) << c.name;
        // A control-file refusal must come with this text and status and error codes, and must
        // stop the run before any file-level refusal.
        if (c.refusal == 927) {
            EXPECT_EQ(refused->text, "Invalid signature in update control file") << c.name;
            EXPECT_EQ(refused->status, 11) << c.name;
            EXPECT_EQ(refused->error, 4) << c.name;
            EXPECT_EQ(update.find(946), nullptr) << c.name;
        } else {
            EXPECT_EQ(update.find(927), nullptr) << c.name;
        }
        EXPECT_EQ(readFile(path("app/d/data.txt")), "old") << c.name;
        EXPECT_EQ(QDir(path("tmp")).entryList(QDir::Files), QStringList()) << c.name;
        // No refusal moves the serial, not even the stranger's serial 6 or the replayed 4.
        EXPECT_EQ(lastSerial(), 5) << c.name;
        // Undoes tamperFile so the next case is served the correct file.
        ASSERT_TRUE(writeFile(path("srv/data.txt"), "new"));
    }

    // After all the refusals, a properly signed serial 6 still updates, so no refusal left state
    // behind.
    publish(control(6));
    EXPECT_TRUE(update.DoUpdate(false));
    EXPECT_EQ(readFile(path("app/d/data.txt")), "new");
    EXPECT_EQ(lastSerial(), 6);
}

INSTANTIATE_TEST_SUITE_P(Transports, SignedUpdateTest,
                         ::testing::Values(TestServer::Http, TestServer::Ftp),
                         [](const auto &info) {
                             // Gives the two instantiations readable Http and Ftp suffixes.
                             return info.param == TestServer::Http ? "Http" : "Ftp";
                         });

} // namespace
