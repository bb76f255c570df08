/*
 * Checks that a FileSink downloads next to a target file and replaces the target only on commit,
 * leaving the old target and no stray file whenever a download fails, is cancelled, is refused by
 * its SHA-256 or is never committed. One HTTP TestServer for the whole suite serves a folder
 * holding the new content as /files/Orvex. Each test gets its own empty folder with an old,
 * executable target. The download helper follows the caller's order: fetch, then commit only on
 * success, then discard on any failure.
 */
#include "fetch.h"
#include "filesink.h"
#include "sha256.h"
#include "testserver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A file that cannot be opened yields a marker rather than an empty array, so a missing target can
// never compare equal to empty content.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failing ASSERT here returns only from this helper, not from the calling test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A digest the served file does not have; the digest test asserts that before relying on it.
const char *helloSha256 = "6cd3b5a1e7a9ec7d05a5d0bec4ac2d2b9dea2e1b6edba6d2a2e4b0d24b1b2e12";

// Downloads into a folder that already holds the target; whatever goes wrong, the folder must end
// with the old target and nothing else.
class FileSinkTest : public ::testing::Test {
protected:
    // Runs once per suite, so every test downloads the same "new program\n" from the shared server
    // root.
    static void SetUpTestSuite()
    {
        root = new QTemporaryDir;
        writeFile(root->filePath("Orvex"), "new program\n");
        server = new TestServer(TestServer::Http, {"--root", root->path()});
        ASSERT_TRUE(server->start()) << qPrintable(server->errorString());
    }
    static void TearDownTestSuite()
    {
        delete server;
        delete root;
    }
    // dir is a fresh member per test, so the target is rewritten as old content with mode 0755
    // each time, which gives the executable check something to keep.
    void SetUp() override
    {
        target = dir.filePath("Orvex");
        writeFile(target, "old program\n");
        ::chmod(QFile::encodeName(target).constData(), 0755);
    }
    // Hidden files are listed too, so a leftover dot-named temporary file would make the expected
    // one-entry list fail.
    QStringList folder() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    FetchResult download(FileSink &sink, const QString &path, FetchOptions options = {})
    {
        FetchResult result = fetchUrl(server->url(path), sink, options);
        // A commit failure is turned into a Sink error carrying the sink's own message, so callers
        // see one failed result either way.
        if (result.ok() && !sink.commit()) {
            result.error = FetchError::Sink;
            result.errorText = sink.errorString();
        }
        // Discard also follows a failed commit, not just a failed fetch.
        if (!result.ok())
            sink.discard();
        return result;
    }

    static inline TestServer *server = nullptr;
    static inline QTemporaryDir *root = nullptr;
    QTemporaryDir dir;
    QString target;
};

TEST_F(FileSinkTest, SuccessReplacesTargetAndKeepsItExecutable)
{
    FileSink sink(target);
    const FetchResult result = download(sink, "/files/Orvex");
    ASSERT_TRUE(result.ok()) << qPrintable(result.errorText);
    EXPECT_EQ(readAll(target), "new program\n");
    EXPECT_TRUE(QFileInfo(target).isExecutable());
    EXPECT_EQ(folder(), QStringList{"Orvex"});
}

TEST_F(FileSinkTest, FailedOrCancelledDownloadsLeaveTargetAndNoTemporaryFile)
{
    FetchOptions cancelling;
    // A progress callback that returns false is what makes the last case a cancelled download.
    cancelling.progress = [](qint64, qint64) { return false; };
    const struct {
        const char *path;
        FetchOptions options;
    } cases[] = {{"/status/404", {}},
                 {"/body?announce=9000&send=5000", {}},
                 {"/body?announce=5000&send=9000", {}},
                 {"/files/Orvex", cancelling}};
    for (const auto &c : cases) {
        FileSink sink(target);
        EXPECT_FALSE(download(sink, QString::fromLatin1(c.path), c.options).ok()) << c.path;
        EXPECT_EQ(readAll(target), "old program\n") << c.path;
        EXPECT_EQ(folder(), QStringList{"Orvex"}) << c.path;
    }
    {
        // Dropped without commit or discard, as by a caller that returns early.
        FileSink sink(target);
        // The fetch succeeds and the temporary file exists while the sink lives; the check after
        // the block shows its destructor removes it.
        ASSERT_TRUE(fetchUrl(server->url("/files/Orvex"), sink).ok());
        EXPECT_TRUE(QFile::exists(sink.tempPath()));
        EXPECT_TRUE(QFileInfo(sink.tempPath()).fileName().startsWith("WUPD"));
    }
    EXPECT_EQ(folder(), QStringList{"Orvex"});
}

TEST_F(FileSinkTest, Sha256MismatchRejectsTheDownload)
{
    // The real digest must differ from the wrong one, or the mismatch case would prove nothing.
    const QString actual = fileSha256(root->filePath("Orvex"));
    ASSERT_TRUE(isSha256Text(actual));
    EXPECT_NE(actual, QString::fromLatin1(helloSha256));

    FileSink wrong(target);
    wrong.setExpectedSha256(QString::fromLatin1(helloSha256));
    const FetchResult refused = download(wrong, "/files/Orvex");
    EXPECT_EQ(refused.error, FetchError::Sink);
    EXPECT_EQ(wrong.failure(), FileSink::Failure::Digest);
    EXPECT_EQ(readAll(target), "old program\n");
    EXPECT_EQ(folder(), QStringList{"Orvex"});

    FileSink right(target);
    // Upper-casing shows the expected digest is compared without regard to letter case.
    right.setExpectedSha256(actual.toUpper());
    ASSERT_TRUE(download(right, "/files/Orvex").ok());
    EXPECT_EQ(readAll(target), "new program\n");
}

// Exactly 64 hex digits of either case pass; one short, one long or one non-hex character fails,
// and an unreadable file hashes to an empty string.
TEST(Sha256Text, AcceptsOnly64HexDigits)
{
    EXPECT_TRUE(isSha256Text(QString(64, 'A')));
    EXPECT_TRUE(isSha256Text(QString(64, '0')));
    EXPECT_FALSE(isSha256Text(QString(63, 'a')));
    EXPECT_FALSE(isSha256Text(QString(65, 'a')));
    EXPECT_FALSE(isSha256Text(QString(63, 'a') + 'g'));
    EXPECT_EQ(fileSha256("/nonexistent/file"), QString());
}

} // namespace
