#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A loopback server for update tests: starts one of the scripts in tests/update/servers/ on a free
// 127.0.0.1 port, and stops it when the object goes (the script also ends by itself when its
// standard input closes, so a crashed test leaves no server behind).
//
//   TestServer http(TestServer::Http, {"--root", folder});       // or Https, Ftp
//   ASSERT_TRUE(http.start()) << qPrintable(http.errorString());
//   fetchUrl(http.url("/files/Orvex.INF"), sink);                 //
//   http://127.0.0.1:PORT/files/...
//
// Http and Https (a self-signed certificate for 127.0.0.1, made by openssl at start) serve the
// files below --root as /files/NAME, plus the test paths listed in servers/httpserver.py: status
// codes, short, over-long, endless, slow and stalling bodies, Basic authorisation, redirects and
// an echo of the request headers. Ftp serves --root read-only, anonymously and to the login
// --user orvex --password secret (both can be changed with those options).
class TestServer {
public:
    enum Kind { Http, Https, Ftp };

    explicit TestServer(Kind kind, QStringList arguments = {});
    ~TestServer();
    TestServer(const TestServer &) = delete;
    TestServer &operator=(const TestServer &) = delete;

    // Starts the server and waits until it listens; false with errorString() otherwise.
    bool start();
    void stop();

    quint16 port() const { return m_port; }
    // "http://127.0.0.1:PORT", "https://..." or "ftp://..."
    QString baseUrl() const;
    // baseUrl() + path (which starts with '/').
    QString url(const QString &path) const { return baseUrl() + path; }
    QString errorString() const { return m_error; }

    // The interpreter the scripts run with: the system's python3, which has pyftpdlib.
    static QString python();
    static QString scriptFolder();

private:
    Kind m_kind;
    QStringList m_arguments;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};
