/*
 * Runs fetchUrl against TestServer processes speaking HTTP, HTTPS and FTP, and checks the
 * FetchResult fields and the bytes collected in a MemorySink. The cases cover body length checks,
 * redirect limits, credentials, proxies, timeouts, cancellation and certificates. Each fixture
 * starts its servers once per suite in SetUpTestSuite and deletes them in TearDownTestSuite, so
 * every case is only a path and a set of FetchOptions, with parameterised tables holding one row
 * per case named by its label. The file also checks how CurlLibrary loads libcurl and how
 * hasDefaultRoute reads route tables to decide whether the machine is online.
 */
#include "curllibrary.h"
#include "fetch.h"
#include "memorysink.h"
#include "networkroute.h"
#include "testserver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Creates the parent folders first so nested names such as Orvex/Orvex.INF can be written; a
// failed ASSERT only ends this helper, not the calling test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray pattern(qsizetype size)
{
    // Letters a to z cycle with step 7, and the i / 251 term shifts the cycle every 251 bytes so
    // the content has no short period. For example, i = 251 gives (1757 + 1) % 26 = 16, the letter
    // q, where the plain cycle would give p. A block delivered twice or out of place therefore
    // changes the data compared in the progress test.
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + (i * 7 + i / 251) % 26);
    return bytes;
}

// One HTTP server for the whole suite; every case is a path on it.
class HttpFetchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The files exist before the server starts serving the folder given by --root.
        root = new QTemporaryDir;
        writeFile(root->filePath("hello.txt"), "hello, update\n");
        writeFile(root->filePath("big.bin"), pattern(300000));
        server = new TestServer(TestServer::Http, {"--root", root->path()});
        ASSERT_TRUE(server->start()) << qPrintable(server->errorString());
    }
    static void TearDownTestSuite()
    {
        // The server is deleted before the folder it serves is removed.
        delete server;
        delete root;
        server = nullptr;
        root = nullptr;
    }
    static QString url(const QString &path) { return server->url(path); }

    static inline TestServer *server = nullptr;
    static inline QTemporaryDir *root = nullptr;
};

// One row of the HTTP table: the expected error, final HTTP status and, unless -1, the count of
// bytes delivered; configure, when set, adjusts the options before the fetch.
struct HttpCase {
    const char *label;
    const char *path;
    std::function<void(FetchOptions &)> configure;
    FetchError error;
    long status;
    qint64 received; // -1: not checked
};

class HttpCaseTest : public HttpFetchTest, public ::testing::WithParamInterface<HttpCase> {};

TEST_P(HttpCaseTest, Result)
{
    const HttpCase &c = GetParam();
    FetchOptions options;
    if (c.configure)
        c.configure(options);
    MemorySink sink;
    const FetchResult result = fetchUrl(url(QString::fromLatin1(c.path)), sink, options);
    EXPECT_EQ(result.error, c.error) << qPrintable(result.errorText);
    EXPECT_EQ(result.status, c.status);
    // received is compared twice: as reported in the result and as actually written to the sink.
    if (c.received >= 0) {
        EXPECT_EQ(result.received, c.received);
        EXPECT_EQ(sink.data().size(), c.received);
    }
    // Every failing case must also explain itself in errorText.
    if (c.error != FetchError::None) {
        EXPECT_FALSE(result.errorText.isEmpty());
    }
}

void credentials(FetchOptions &o, const char *user, const char *password)
{
    o.user = QString::fromUtf8(user);
    o.password = QString::fromUtf8(password);
}

// Row examples: hello.txt is 14 bytes. short_body announces 100 and sends 60, kept and reported as
// ShortBody. overlong_body_cut stops at the announced 10000 of 10050. Each /chain step redirects
// once more before the 4-byte body end and a newline, so five redirects are followed and the sixth
// fails with its 302. Redirects to ftp or file are refused, though both are accepted as starting
// URLs. The stall cases get 10 bytes before 8 silent seconds. slow_but_steady spans over 2 s
// without any 2-second gap.
INSTANTIATE_TEST_SUITE_P(
    Cases, HttpCaseTest,
    ::testing::Values(
        HttpCase{"file", "/files/hello.txt", {}, FetchError::None, 200, 14},
        HttpCase{"not_found", "/status/404", {}, FetchError::HttpStatus, 404, 0},
        HttpCase{"server_error", "/status/500", {}, FetchError::HttpStatus, 500, 0},
        HttpCase{"not_modified", "/status/304", {}, FetchError::HttpStatus, 304, 0},
        HttpCase{"short_body", "/body?announce=100&send=60", {}, FetchError::ShortBody, 200, 60},
        HttpCase{"overlong_body_cut",
                 "/body?announce=10000&send=10050",
                 {},
                 FetchError::OverlongBody,
                 200,
                 10000},
        HttpCase{"endless_without_length", "/endless",
                 [](FetchOptions &o) { o.maxUnannouncedBytes = 100000; }, FetchError::TooLarge, 200,
                 -1},
        HttpCase{"five_redirects", "/chain/5", {}, FetchError::None, 200, 4},
        HttpCase{"six_redirects", "/chain/6", {}, FetchError::Redirect, 302, 0},
        HttpCase{
            "redirect_to_ftp", "/redirect?to=ftp://127.0.0.1/x", {}, FetchError::Redirect, 302, 0},
        HttpCase{"redirect_to_file",
                 "/redirect?to=file:///etc/passwd",
                 {},
                 FetchError::Redirect,
                 302,
                 0},
        HttpCase{"redirect_relative",
                 "/redirect?to=/files/hello.txt&code=301",
                 {},
                 FetchError::None,
                 200,
                 14},
        HttpCase{"auth_missing", "/auth?user=ann&password=pw", {}, FetchError::HttpStatus, 401, 0},
        HttpCase{"auth_wrong", "/auth?user=ann&password=pw",
                 [](FetchOptions &o) { credentials(o, "ann", "nope"); }, FetchError::HttpStatus,
                 401, 0},
        HttpCase{"auth_right", "/auth?user=ann&password=pw",
                 [](FetchOptions &o) { credentials(o, "ann", "pw"); }, FetchError::None, 200, 8},
        HttpCase{"auth_latin1", "/auth?user=J%C3%B6rg&password=%C3%A9t%C3%A9",
                 [](FetchOptions &o) { credentials(o, "Jörg", "été"); }, FetchError::None, 200, 8},
        HttpCase{"stall_guard", "/stall?first=10&sleep=8",
                 [](FetchOptions &o) { o.stallSeconds = 1; }, FetchError::TimedOut, 200, 10},
        HttpCase{"receive_timeout", "/stall?first=10&sleep=8",
                 [](FetchOptions &o) { o.receiveTimeoutMs = 300; }, FetchError::TimedOut, 200, 10},
        HttpCase{"slow_but_steady", "/slow?chunks=8&size=5&interval=0.3",
                 [](FetchOptions &o) { o.stallSeconds = 2; }, FetchError::None, 200, 40},
        HttpCase{"receive_timeout_steady", "/slow?chunks=5&size=5&interval=0.3",
                 [](FetchOptions &o) { o.receiveTimeoutMs = 1500; }, FetchError::None, 200, 25}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(HttpFetchTest, ProgressAfterEveryBlockOfAtMost4096Bytes)
{
    MemorySink sink;
    FetchOptions options;
    qint64 last = 0;
    int calls = 0;
    bool blocksFit = true;
    // The callback checks every call: received grows strictly, by at most fetchBlockSize, and the
    // total is the announced 300000.
    options.progress = [&](qint64 received, qint64 total) {
        blocksFit =
            blocksFit && received > last && received - last <= fetchBlockSize && total == 300000;
        last = received;
        ++calls;
        return true;
    };
    const FetchResult result = fetchUrl(url("/files/big.bin"), sink, options);
    ASSERT_TRUE(result.ok()) << qPrintable(result.errorText);
    EXPECT_TRUE(blocksFit);
    // With 4096-byte blocks this means at least 300000 / 4096 = 73 calls.
    EXPECT_GE(calls, int(300000 / fetchBlockSize));
    EXPECT_EQ(last, 300000);
    EXPECT_EQ(result.contentLength, 300000);
    // The whole pattern must match, so reordered or repeated blocks fail here.
    EXPECT_EQ(sink.data(), pattern(300000));
}

TEST_F(HttpFetchTest, CancelStopsAtTheBlockItWasAskedIn)
{
    MemorySink sink;
    FetchOptions options;
    // Returning false cancels. With full 4096-byte blocks the third call reports 12288 bytes and
    // returns false, and the fetch stops with exactly those bytes received.
    options.progress = [](qint64 received, qint64) { return received < 3 * fetchBlockSize; };
    const FetchResult result = fetchUrl(url("/files/big.bin"), sink, options);
    EXPECT_EQ(result.error, FetchError::Cancelled);
    EXPECT_EQ(result.received, 3 * fetchBlockSize);
}

TEST_F(HttpFetchTest, CancelFlagEndsAWaitOnASilentServer)
{
    MemorySink sink;
    // The flag is already set when the fetch starts; the server sends one byte and then stays
    // silent for 8 seconds, and the result must still be Cancelled.
    std::atomic_bool cancel{true};
    FetchOptions options;
    options.cancelFlag = &cancel;
    EXPECT_EQ(fetchUrl(url("/stall?first=1&sleep=8"), sink, options).error, FetchError::Cancelled);
}

TEST_F(HttpFetchTest, RequestCarriesAgentAndNoCacheHeaders)
{
    MemorySink sink;
    FetchOptions options;
    options.userAgent = "TWebUpdate";
    // /headers answers with the request headers as its body, so the sink holds what was sent.
    ASSERT_TRUE(fetchUrl(url("/headers"), sink, options).ok());
    const QByteArray headers = sink.data();
    EXPECT_TRUE(headers.contains("User-Agent: TWebUpdate")) << headers.constData();
    EXPECT_TRUE(headers.contains("Cache-Control: no-cache")) << headers.constData();
    EXPECT_TRUE(headers.contains("Pragma: no-cache")) << headers.constData();
    // No credentials were set, so no Authorization header may appear.
    EXPECT_FALSE(headers.contains("Authorization")) << headers.constData();
}

TEST_F(HttpFetchTest, CredentialsAreNotSentToAnotherServerOnRedirect)
{
    TestServer other(TestServer::Http);
    ASSERT_TRUE(other.start()) << qPrintable(other.errorString());
    MemorySink sink;
    FetchOptions options;
    credentials(options, "ann", "pw");
    // The first server redirects to another port. finalUrl reports that target, and the headers it
    // echoes must lack Authorization although credentials were set.
    const FetchResult result =
        fetchUrl(url("/redirect?to=" + other.url("/headers")), sink, options);
    ASSERT_TRUE(result.ok()) << qPrintable(result.errorText);
    EXPECT_EQ(result.finalUrl, other.url("/headers"));
    EXPECT_FALSE(sink.data().contains("Authorization")) << sink.data().constData();
}

TEST_F(HttpFetchTest, ProxyCarriesTheRequestAndItsCredentials)
{
    // The test server answers a proxy request for any host from its own paths.
    MemorySink sink;
    FetchOptions options;
    // update.example.invalid uses a reserved name that does not resolve, so success shows the
    // request went through the proxy.
    options.proxy = server->baseUrl();
    options.proxyUser = "relay";
    options.proxyPassword = "pw";
    const FetchResult result = fetchUrl("http://update.example.invalid/headers", sink, options);
    ASSERT_TRUE(result.ok()) << qPrintable(result.errorText);
    // Basic proxy credentials are the Base64 of user:password, here relay:pw.
    const QByteArray expected = "Proxy-Authorization: Basic " + QByteArray("relay:pw").toBase64();
    EXPECT_TRUE(sink.data().contains(expected)) << sink.data().constData();
}

TEST_F(HttpFetchTest, OnlyFourSchemesAreAccepted)
{
    for (const char *bad :
         {"gopher://127.0.0.1/x", "scp://127.0.0.1/x", "dict://127.0.0.1/x", "no scheme"}) {
        MemorySink sink;
        // A scheme outside the accepted ones may be rejected as unsupported or, for text with no
        // scheme, as a bad URL; either counts.
        const FetchResult result = fetchUrl(QString::fromLatin1(bad), sink);
        EXPECT_TRUE(result.error == FetchError::UnsupportedScheme ||
                    result.error == FetchError::BadUrl)
            << bad;
    }
    MemorySink sink;
    // file URLs read the local file, and a missing one gives NotFound.
    const FetchResult local = fetchUrl("file://" + root->filePath("hello.txt"), sink);
    ASSERT_TRUE(local.ok()) << qPrintable(local.errorText);
    EXPECT_EQ(sink.data(), "hello, update\n");
    MemorySink none;
    EXPECT_EQ(fetchUrl("file://" + root->filePath("absent"), none).error, FetchError::NotFound);
    MemorySink spaced;
    writeFile(root->filePath("read me.txt"), "spaced");
    const FetchResult withSpace = fetchUrl(url("/files/read me.txt"), spaced);
    ASSERT_TRUE(withSpace.ok()) << qPrintable(withSpace.errorText);
    EXPECT_EQ(spaced.data(), "spaced");
}

TEST(FetchConnect, RefusedPortIsAConnectError)
{
    // The port of a server that has just stopped is free again.
    TestServer gone(TestServer::Http);
    ASSERT_TRUE(gone.start());
    const QString address = gone.url("/files/x");
    gone.stop();
    MemorySink sink;
    FetchOptions options;
    // A refused connection must be reported as Connect; the 2000 ms limit bounds the attempt.
    options.connectTimeoutMs = 2000;
    EXPECT_EQ(fetchUrl(address, sink, options).error, FetchError::Connect);
}

class HttpsFetchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Two servers are started: a TLS one whose certificate is self-signed, as the next test
        // expects, and a plain HTTP one used as a redirect target.
        tls = new TestServer(TestServer::Https);
        ASSERT_TRUE(tls->start()) << qPrintable(tls->errorString());
        plain = new TestServer(TestServer::Http);
        ASSERT_TRUE(plain->start()) << qPrintable(plain->errorString());
    }
    static void TearDownTestSuite()
    {
        delete tls;
        delete plain;
    }
    static inline TestServer *tls = nullptr;
    static inline TestServer *plain = nullptr;
};

TEST_F(HttpsFetchTest, SelfSignedCertificateIsRefusedUnlessChecksAreOff)
{
    MemorySink refused;
    // With default options the certificate check fails before any body byte reaches the sink.
    EXPECT_EQ(fetchUrl(tls->url("/chain/0"), refused).error, FetchError::Certificate);
    EXPECT_TRUE(refused.data().isEmpty());

    MemorySink accepted;
    FetchOptions options;
    options.verifyCertificates = false;
    // With checks off, the two /chain redirects are followed over TLS to the final body.
    const FetchResult result = fetchUrl(tls->url("/chain/2"), accepted, options);
    ASSERT_TRUE(result.ok()) << qPrintable(result.errorText);
    EXPECT_EQ(accepted.data(), "end\n");
}

TEST_F(HttpsFetchTest, RedirectFromHttpsToHttpIsRefused)
{
    MemorySink sink;
    FetchOptions options;
    options.verifyCertificates = false;
    // Even with certificate checks off, a redirect from the TLS server to plain HTTP is refused
    // and nothing is written.
    const FetchResult result =
        fetchUrl(tls->url("/redirect?to=" + plain->url("/chain/0")), sink, options);
    EXPECT_EQ(result.error, FetchError::Redirect);
    EXPECT_TRUE(sink.data().isEmpty());
}

class FtpFetchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        root = new QTemporaryDir;
        // In the FTP tree, Orvex holds the control file and a 100000-byte pattern, and top.txt
        // sits at the root.
        writeFile(root->filePath("Orvex/Orvex.INF"), "[update]\n");
        writeFile(root->filePath("Orvex/big.bin"), pattern(100000));
        writeFile(root->filePath("top.txt"), "top\n");
        server = new TestServer(TestServer::Ftp, {"--root", root->path()});
        ASSERT_TRUE(server->start()) << qPrintable(server->errorString());
    }
    static void TearDownTestSuite()
    {
        delete server;
        delete root;
    }
    static inline TestServer *server = nullptr;
    static inline QTemporaryDir *root = nullptr;
};

// One FTP row: transfer mode, login, start folder and path, with the expected error, whether the
// start folder is reported as failing, and the body expected on success.
struct FtpCase {
    const char *label;
    bool passive;
    const char *user;
    const char *password;
    const char *startFolder;
    const char *path;
    FetchError error;
    bool folderFailed;
    const char *body;
};

class FtpCaseTest : public FtpFetchTest, public ::testing::WithParamInterface<FtpCase> {};

TEST_P(FtpCaseTest, Result)
{
    const FtpCase &c = GetParam();
    FetchOptions options;
    options.ftpPassive = c.passive;
    options.user = QString::fromLatin1(c.user);
    options.password = QString::fromLatin1(c.password);
    options.ftpStartFolder = QString::fromLatin1(c.startFolder);
    MemorySink sink;
    const FetchResult result = fetchUrl(server->url(QString::fromLatin1(c.path)), sink, options);
    EXPECT_EQ(result.error, c.error) << qPrintable(result.errorText);
    EXPECT_EQ(result.ftpStartFolderFailed, c.folderFailed);
    if (c.error == FetchError::None) {
        EXPECT_EQ(sink.data(), QByteArray(c.body));
        // On success the reported length must match the body, e.g. 9 bytes for [update] and its
        // newline.
        EXPECT_EQ(result.contentLength, qint64(qstrlen(c.body)));
    }
}

// An empty user and password log in anonymously in both passive and active mode. A user without a
// password is also anonymous, while a wrong password gives Login. With start folder Orvex, the
// path /Orvex.INF is found inside it. A start folder that does not exist sets
// ftpStartFolderFailed, yet /top.txt is still fetched.
INSTANTIATE_TEST_SUITE_P(
    Cases, FtpCaseTest,
    ::testing::Values(
        FtpCase{"passive_anonymous", true, "", "", "", "/Orvex/Orvex.INF", FetchError::None, false,
                "[update]\n"},
        FtpCase{"active_anonymous", false, "", "", "", "/Orvex/Orvex.INF", FetchError::None, false,
                "[update]\n"},
        FtpCase{"login", true, "orvex", "secret", "", "/top.txt", FetchError::None, false, "top\n"},
        FtpCase{"user_without_password_is_anonymous", true, "orvex", "", "", "/top.txt",
                FetchError::None, false, "top\n"},
        FtpCase{"wrong_password", true, "orvex", "wrong", "", "/top.txt", FetchError::Login, false,
                ""},
        FtpCase{"start_folder", true, "", "", "Orvex", "/Orvex.INF", FetchError::None, false,
                "[update]\n"},
        FtpCase{"missing_start_folder", false, "", "", "Nowhere", "/top.txt", FetchError::None,
                true, "top\n"},
        FtpCase{"missing_file", true, "", "", "", "/absent.txt", FetchError::NotFound, false, ""}),
    [](const auto &info) { return std::string(info.param.label); });

// libcurl is opened at the first transfer; what cannot be opened is said plainly.
TEST(CurlLibrary, OpensLibcurlAndNamesWhatIsMissing)
{
    // instance() returns the same object on each call.
    QString error;
    EXPECT_NE(CurlLibrary::instance(&error), nullptr) << error.toStdString();
    EXPECT_EQ(CurlLibrary::instance(&error), CurlLibrary::instance(&error)) << "opened once";

    // A name that does not load gives null and an error that names the library.
    EXPECT_EQ(CurlLibrary::open("libcurl-absent.so.0", &error), nullptr);
    EXPECT_TRUE(error.startsWith(
        QStringLiteral("The download library libcurl-absent.so.0 cannot be loaded: ")))
        << error.toStdString();
    // A library that is there but is not libcurl.
    EXPECT_EQ(CurlLibrary::open("libz.so.1", &error), nullptr);
    // libz loads but lacks curl_global_init, and the error names that missing symbol.
    EXPECT_EQ(error, QStringLiteral("curl_global_init is missing from the download library"));
}

TEST(NetworkRoute, DefaultRouteDecidesOnline)
{
    QTemporaryDir dir;
    // The IPv4 files follow the column layout of the kernel's IPv4 route table, each with the
    // header line and one route.
    const QString header =
        "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\tMTU\tWindow\tIRTT\n";
    writeFile(dir.filePath("v4-default"),
              (header + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n").toLatin1());
    writeFile(dir.filePath("v4-local"),
              (header + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n").toLatin1());
    const QByteArray zero(32, '0');
    writeFile(
        dir.filePath("v6-default"),
        zero + " 00 " + zero +
            " 00 fd000000000000000000000000000001 00000400 00000002 00000000 00000003 eth0\n");
    writeFile(dir.filePath("v6-reject"),
              zero + " 00 " + zero + " 00 " + zero + " ffffffff 00000001 00000000 00200200 lo\n");
    const QString none = dir.filePath("absent");
    // A default route in either file is enough, and a missing file counts as having none.
    // v4-local, with a nonzero destination and mask, is not a default route.
    EXPECT_TRUE(hasDefaultRoute(dir.filePath("v4-default"), none));
    EXPECT_FALSE(hasDefaultRoute(dir.filePath("v4-local"), none));
    EXPECT_TRUE(hasDefaultRoute(none, dir.filePath("v6-default")));
    // The v6-reject line, on lo, does not count as a route out.
    EXPECT_FALSE(hasDefaultRoute(dir.filePath("v4-local"), dir.filePath("v6-reject")));
    EXPECT_FALSE(hasDefaultRoute(none, none));
}

} // namespace
