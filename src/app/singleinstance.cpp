#include "singleinstance.h"

#include "errorbox.h"
#include "orvexerror.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QtEndian>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int connectTimeoutMs = 2000;
// The running copy answers at once unless its user-interface thread is busy; a copy that stays
// silent this long is treated as gone.
constexpr int answerTimeoutMs = 10000;
constexpr int maxInstanceText = 255;
// Longer messages are not from us; the connection is dropped.
constexpr quint32 maxMessageBytes = 64 * 1024;

// False when the path does not fit a socket address.
bool socketAddress(const QByteArray &path, sockaddr_un &address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return true;
}

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// Waits for the descriptor to become ready for events; false on time-out or error.
bool waitFor(int fd, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int ready = ::poll(&p, 1, int(qMax<qint64>(0, deadline.remainingTime())));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// One connection from a new copy: its message is collected as it arrives, then answered once.
class Peer : public QObject {
public:
    Peer(int fd, QObject *parent, std::function<bool(const QString &)> answer)
        : QObject(parent), m_fd(fd), m_notifier(fd, QSocketNotifier::Read, this),
          m_answer(std::move(answer))
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, &Peer::readMore);
        // A peer that never completes its message is not left hanging on to us.
        QTimer::singleShot(answerTimeoutMs, this, &Peer::drop);
    }
    ~Peer() override
    {
        m_notifier.setEnabled(false); // no longer watched when the descriptor is closed
        ::close(m_fd);
    }

private:
    void drop()
    {
        if (m_answering)
            return; // a message box is open on it; it ends when the answer is sent
        m_notifier.setEnabled(false);
        deleteLater();
    }

    void readMore()
    {
        char block[4096];
        for (;;) {
            const ssize_t got = ::recv(m_fd, block, sizeof block, 0);
            if (got > 0) {
                m_received.append(block, got);
                if (m_received.size() >= 4 &&
                    qFromBigEndian<quint32>(m_received.constData()) > maxMessageBytes)
                    return drop();
                continue;
            }
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            return drop(); // closed, or failed, before the message was complete
        }
        if (m_received.size() < 4)
            return;
        const quint32 length = qFromBigEndian<quint32>(m_received.constData());
        if (m_received.size() < qsizetype(4 + length))
            return;
        // The handler may open a message box, whose event loop must not answer twice.
        m_notifier.setEnabled(false);
        m_answering = true;
        const QString text =
            QString::fromUtf8(m_received.mid(4, qsizetype(length))).left(maxInstanceText);
        const char reply = m_answer(text) ? '1' : '0';
        (void)::send(m_fd, &reply, 1, MSG_NOSIGNAL);
        deleteLater();
    }

    int m_fd;
    QSocketNotifier m_notifier;
    std::function<bool(const QString &)> m_answer;
    QByteArray m_received;
    bool m_answering = false;
};

} // namespace

void TecSingleInstance::trace(const QString &line)
{
    if (qEnvironmentVariableIntValue("ORVEX_TRACE_INSTANCE") == 0)
        return;
    const QByteArray bytes = QStringLiteral("orvex: %1\n").arg(line).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

TecSingleInstance::TecSingleInstance(QObject *parent) : QObject(parent) {}

TecSingleInstance::~TecSingleInstance()
{
    if (m_listenFd < 0)
        return;
    delete m_listenNotifier; // no longer watched when the descriptor is closed
    ::close(m_listenFd);
    ::unlink(m_socketPath.constData());
}

QString TecSingleInstance::serverName() const
{
    // The user's private runtime folder keeps other users from taking the name first.
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/TecSingleInst_%1-%2").arg(objectName()).arg(::getuid());
}

bool TecSingleInstance::isAnswering() const
{
    return m_listenFd >= 0;
}

QString TecSingleInstance::instanceTextFromArguments(const QStringList &arguments)
{
    const QString first = arguments.value(1);
    return first.size() > maxInstanceText ? QString() : first;
}

TecSingleInstance::HandOver TecSingleInstance::handOver(const QString &text) const
{
    sockaddr_un address;
    if (!socketAddress(QFile::encodeName(serverName()), address))
        return HandOver::NoInstance; // nobody can listen under a name this long either
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.get() < 0)
        return HandOver::Refused;
    const QDeadlineTimer connectDeadline(connectTimeoutMs);
    while (::connect(socket.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) !=
           0) {
        if (errno == ENOENT || errno == ECONNREFUSED)
            return HandOver::NoInstance;
        // A full backlog: the running copy is busy and takes the connection when it can.
        if ((errno != EAGAIN && errno != EINTR) || connectDeadline.hasExpired())
            return HandOver::Refused;
        QThread::msleep(5);
    }

    const QByteArray payload = text.toUtf8();
    QByteArray message(4, '\0');
    qToBigEndian(quint32(payload.size()), message.data());
    message += payload;
    const QDeadlineTimer deadline(answerTimeoutMs);
    for (qsizetype sent = 0; sent < message.size();) {
        const ssize_t n = ::send(socket.get(), message.constData() + sent,
                                 size_t(message.size() - sent), MSG_NOSIGNAL);
        if (n > 0)
            sent += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else if (n < 0 && errno == EAGAIN && waitFor(socket.get(), POLLOUT, deadline))
            continue;
        else
            return HandOver::Refused;
    }
    for (;;) {
        char reply = 0;
        const ssize_t n = ::recv(socket.get(), &reply, 1, 0);
        if (n == 1)
            return reply == '1' ? HandOver::Accepted : HandOver::Refused;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN && waitFor(socket.get(), POLLIN, deadline))
            continue;
        return HandOver::Refused;
    }
}

TecSingleInstance::Listen TecSingleInstance::listen(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address;
    if (!socketAddress(native, address))
        return Listen::Failed;
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.get() < 0)
        return Listen::Failed;
    // Bound in place, never replaced: a copy that won the race to the name makes this fail.
    if (::bind(socket.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return errno == EADDRINUSE ? Listen::NameTaken : Listen::Failed;
    if (::listen(socket.get(), SOMAXCONN) != 0) {
        ::unlink(native.constData());
        return Listen::Failed;
    }
    m_listenFd = socket.release();
    m_socketPath = native;
    m_listenNotifier = new QSocketNotifier(m_listenFd, QSocketNotifier::Read, this);
    connect(m_listenNotifier, &QSocketNotifier::activated, this,
            &TecSingleInstance::acceptConnection);
    return Listen::Listening;
}

bool TecSingleInstance::CheckInstance(const QString &instanceText)
{
    if (!Active || m_listenFd >= 0)
        return false;
    // Two copies started together may both find no instance; the one that loses the race to
    // listen hands over to the winner instead.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const HandOver result = handOver(instanceText);
        if (result == HandOver::Accepted)
            return true;
        if (result == HandOver::Refused)
            break; // the copy that refused keeps answering under the name
        const QString path = serverName();
        // A socket left behind by a copy that crashed: nobody answered on it.
        ::unlink(QFile::encodeName(path).constData());
        const Listen listening = listen(path);
        if (listening == Listen::Listening) {
            trace(QStringLiteral("answering as %1").arg(path));
            return false;
        }
        if (listening == Listen::Failed)
            break;
    }
    // Without a socket of its own the program still runs; it only cannot answer new copies.
    trace(QStringLiteral("not answering new copies"));
    return false;
}

void TecSingleInstance::acceptConnection()
{
    for (;;) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // EAGAIN: all taken; anything else: tried again on the next wake-up
        }
        new Peer(fd, this, [this](const QString &text) { return answer(text); });
    }
}

bool TecSingleInstance::answer(const QString &text)
{
    bool accept = true;
    trace(QStringLiteral("instance text received: \"%1\"").arg(text));
    if (Active && AcceptInstInfo) {
        try {
            AcceptInstInfo(text, accept);
        } catch (const OrvexError &e) {
            ErrorBox::show(qobject_cast<QWidget *>(parent()), e.message());
            accept = true;
        } catch (const std::exception &e) {
            ErrorBox::show(qobject_cast<QWidget *>(parent()), QString::fromLocal8Bit(e.what()));
            accept = true;
        }
    }
    if (!Active)
        accept = false;
    if (accept)
        bringMainWindowToFront();
    return accept;
}

void TecSingleInstance::bringMainWindowToFront()
{
    auto *owner = qobject_cast<QWidget *>(parent());
    QWidget *window = owner ? owner->window() : nullptr;
    if (!window)
        return;
    if (window->isMinimized())
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->raise();
    window->activateWindow();
    trace(QStringLiteral("brought to front"));
}
