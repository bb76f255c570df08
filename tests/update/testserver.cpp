/*
 * Runs a Python server script as a child QProcess and learns its port from the first line the
 * script writes, "PORT n". start() first stops any earlier run, launches the HTTP or FTP script
 * with the stored arguments, and waits for that line. stop() closes the child's input, waits, and
 * kills it if it lingers; the destructor calls it. m_port is reset to 0 by every stop(), so a
 * failed start leaves no port.
 */
#include "testserver.h"

#include <QFileInfo>

TestServer::TestServer(Kind kind, QStringList arguments)
    : m_kind(kind), m_arguments(std::move(arguments))
{
}

TestServer::~TestServer()
{
    stop();
}

QString TestServer::python()
{
    // A python3 earlier on PATH (a per-user installation) may lack the Debian modules.
    const QString system = QStringLiteral("/usr/bin/python3");
    // /usr/bin/python3 is used when it is executable; otherwise python3 is looked up on PATH.
    return QFileInfo(system).isExecutable() ? system : QStringLiteral("python3");
}

QString TestServer::scriptFolder()
{
    // The folder is fixed at build time by ORVEX_TEST_SERVERS_DIR.
    return QStringLiteral(ORVEX_TEST_SERVERS_DIR);
}

QString TestServer::baseUrl() const
{
    // Before a successful start the port in this address is 0.
    const char *scheme = m_kind == Https ? "https" : m_kind == Ftp ? "ftp" : "http";
    return QStringLiteral("%1://127.0.0.1:%2").arg(QLatin1String(scheme)).arg(m_port);
}

bool TestServer::start()
{
    stop();
    QStringList args;
    args << scriptFolder() + (m_kind == Ftp ? QStringLiteral("/ftpserver.py")
                                            : QStringLiteral("/httpserver.py"));
    if (m_kind == Https)
        args << QStringLiteral("--tls");
    args << m_arguments;
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // Standard error is discarded so only standard output is read, and a chatty script cannot fill
    // a pipe nobody reads.
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.start(python(), args);
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("Cannot start %1: %2").arg(python(), m_process.errorString());
        return false;
    }
    // Waits for a whole line, up to 15 seconds per wait; a timeout stops the child and fails.
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(15000)) {
            m_error = QStringLiteral("The server did not report its port: %1")
                          .arg(args.join(QLatin1Char(' ')));
            stop();
            return false;
        }
    }
    const QByteArray line = m_process.readLine().trimmed();
    bool ok = false;
    if (line.startsWith("PORT "))
        m_port = quint16(line.mid(5).toUInt(&ok));
    if (!ok || m_port == 0) {
        m_error = QStringLiteral("Unexpected first line from the server: %1")
                      .arg(QString::fromUtf8(line));
        stop();
        return false;
    }
    return true;
}

void TestServer::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        // Closing standard input is what makes the script end by itself; kill is only the fallback
        // after 3 seconds.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    m_port = 0;
}
