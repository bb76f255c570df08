/*
 * Tests TecSingleInstance, through which a running copy answers each newly started copy over a
 * Unix-domain socket in the temporary folder. The fixture's guard belongs to a window, and its
 * AcceptInstInfo callback records every text it receives and answers with acceptHandOver. A second
 * copy is simulated by a guard with the same object name on a worker thread, because CheckInstance
 * blocks while the running copy needs this thread's event loop to answer. RawClient speaks the
 * wire format by hand: a four-byte length, high byte first, then the text, answered by one byte,
 * "1" or "0".
 */
#include "singleinstance.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <future>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The running copy answers on this (the user-interface) thread while a new copy, on a worker
// thread, makes its blocking start-up check.
bool startSecondCopy(const QString &text)
{
    // launch::async forces a real thread, so the blocking check cannot run lazily on this thread.
    auto result = std::async(std::launch::async, [text] {
        TecSingleInstance guard;
        // Uses the same object name as the fixture's guard, because the socket name is built from
        // it, as the serverName check shows.
        guard.setObjectName(QStringLiteral("CFGSingleInstance1"));
        return guard.CheckInstance(text);
    });
    // Pumps events every 5 ms so the guard on this thread can accept, read and reply; waiting
    // without pumping would deadlock.
    while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return result.get();
}

// A client speaking the protocol by hand, so a test can send a message in pieces or a bad one.
class RawClient {
public:
    explicit RawClient(const QString &path)
    {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray native = path.toLocal8Bit();
        // addr is zero-initialised, so a path shorter than sun_path keeps its terminating zero
        // without copying one.
        memcpy(addr.sun_path, native.constData(), size_t(native.size()));
        connected = ::connect(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) == 0;
    }
    ~RawClient() { ::close(m_fd); }

    void send(const QByteArray &bytes)
    {
        // MSG_NOSIGNAL turns a peer that has already closed into a failed send instead of a
        // SIGPIPE that would end the test process.
        ASSERT_EQ(::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL),
                  ssize_t(bytes.size()));
        settle();
    }
    // What the running copy answered: "1", "0", or empty when it closed without an answer.
    QByteArray reply()
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 5000) {
            QCoreApplication::processEvents();
            char c = 0;
            // A non-blocking one-byte read between event rounds: 1 means an answer and 0 means the
            // peer closed. Giving up after 5 s returns "no answer", so a timeout stays distinct
            // from the empty result.
            const ssize_t n = ::recv(m_fd, &c, 1, MSG_DONTWAIT);
            if (n == 1)
                return QByteArray(1, c);
            if (n == 0)
                return {};
        }
        return "no answer";
    }
    static void settle()
    {
        // Ten event rounds give the running copy the chance to read what was just sent before the
        // test checks.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }

    bool connected = false;

private:
    int m_fd = -1;
};

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The socket lives in the temporary folder; a private one keeps tests apart.
        qputenv("TMPDIR", tmp.path().toUtf8());
        // Both variables point at the private folder, so wherever the guard places its socket,
        // each test gets its own.
        qputenv("XDG_RUNTIME_DIR", tmp.path().toUtf8());
        window.setObjectName(QStringLiteral("Form1"));
        // The guard is a child of the window and is destroyed with it. Members are destroyed in
        // reverse order, so this happens before the temporary folder is removed.
        guard = new TecSingleInstance(&window);
        guard->setObjectName(QStringLiteral("CFGSingleInstance1"));
        guard->AcceptInstInfo = [this](const QString &text, bool &accept) {
            received << text;
            accept = acceptHandOver;
        };
    }

    QTemporaryDir tmp;
    QWidget window;
    TecSingleInstance *guard = nullptr;
    QStringList received;
    bool acceptHandOver = true;
};

} // namespace

TEST(SingleInstance, InstanceTextIsTheFirstArgumentUpTo255Characters)
{
    // Only the argument after the program name counts. 255 characters are kept, and 256 give an
    // empty text.
    EXPECT_EQ(TecSingleInstance::instanceTextFromArguments({QStringLiteral("orvex")}), QString());
    EXPECT_EQ(TecSingleInstance::instanceTextFromArguments(
                  {QStringLiteral("orvex"), QStringLiteral("a b"), QStringLiteral("c")}),
              QStringLiteral("a b"));
    const QString limit(255, QLatin1Char('x'));
    EXPECT_EQ(TecSingleInstance::instanceTextFromArguments({QStringLiteral("orvex"), limit}),
              limit);
    EXPECT_EQ(TecSingleInstance::instanceTextFromArguments(
                  {QStringLiteral("orvex"), limit + QLatin1Char('x')}),
              QString());
}

TEST_F(SingleInstanceTest, RunningCopyTakesTheTextAndComesBackFromMinimised)
{
    // With nobody answering, the check returns false and this guard starts answering itself.
    ASSERT_FALSE(guard->CheckInstance(QString())) << "no copy runs yet";
    ASSERT_TRUE(guard->isAnswering());
    EXPECT_EQ(guard->serverName(),
              tmp.path() + QStringLiteral("/TecSingleInst_CFGSingleInstance1-%1").arg(::getuid()));
    // Minimising the window first lets the test show that a hand-over brings it back.
    window.showMinimized();
    ASSERT_TRUE(window.isMinimized());

    EXPECT_TRUE(startSecondCopy(QStringLiteral("PIC16F1827")));
    EXPECT_EQ(received, QStringList{QStringLiteral("PIC16F1827")});
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());

    // An empty text is handed over and accepted as well.
    EXPECT_TRUE(startSecondCopy(QString()));
    EXPECT_EQ(received.last(), QString());
}

TEST_F(SingleInstanceTest, ARefusedHandOverLetsTheNewCopyStart)
{
    ASSERT_FALSE(guard->CheckInstance(QString()));
    acceptHandOver = false;
    // A refusal makes CheckInstance return false in the new copy, meaning it goes on to start.
    EXPECT_FALSE(startSecondCopy(QStringLiteral("x")));
    EXPECT_EQ(received, QStringList{QStringLiteral("x")}) << "asked once";
    EXPECT_TRUE(guard->isAnswering()) << "the refusing copy keeps its name";
}

TEST_F(SingleInstanceTest, AcceptsWhileAModalDialogIsOpen)
{
    ASSERT_FALSE(guard->CheckInstance(QString()));
    window.show();
    QDialog dialog(&window);
    bool accepted = false;
    // Runs inside the dialog's nested event loop, showing that the guard still answers while
    // exec() blocks.
    QTimer::singleShot(0, &dialog, [&] {
        accepted = startSecondCopy(QStringLiteral("while modal"));
        dialog.reject();
    });
    dialog.exec();
    EXPECT_TRUE(accepted);
    EXPECT_EQ(received, QStringList{QStringLiteral("while modal")});
}

// A copy that crashed leaves its socket file behind; nobody answers on it any more.
TEST_F(SingleInstanceTest, SocketLeftByACrashedCopyIsReplaced)
{
    const QString path = guard->serverName();
    ASSERT_TRUE(path.startsWith(tmp.path()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray native = path.toLocal8Bit();
    ASSERT_LT(size_t(native.size()), sizeof(addr.sun_path));
    memcpy(addr.sun_path, native.constData(), size_t(native.size()));
    // Leaves a socket file that refuses connections, like one left behind by a crashed copy.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)), 0);
    ::close(fd); // bound but never listening: the file stays, connections are refused

    // The check finds nothing answering, takes over the path and starts answering on it.
    EXPECT_FALSE(guard->CheckInstance(QStringLiteral("x")));
    EXPECT_TRUE(guard->isAnswering());
    EXPECT_TRUE(startSecondCopy(QStringLiteral("after the crash")));
    EXPECT_EQ(received, QStringList{QStringLiteral("after the crash")});
}

TEST_F(SingleInstanceTest, MessagesArriveInPiecesAndBadOnesGetNoAnswer)
{
    ASSERT_FALSE(guard->CheckInstance(QString()));
    const QByteArray text = "PIC18F4550";
    {
        RawClient client(guard->serverName());
        ASSERT_TRUE(client.connected);
        client.send(QByteArray("\0\0", 2));
        // The length is split across two sends, and only 3 of the 10 text bytes follow, so the
        // guard must wait for the rest.
        client.send(QByteArray("\0", 1) + char(text.size()) + text.left(3));
        EXPECT_TRUE(received.isEmpty()) << "answered before the text was complete";
        client.send(text.mid(3));
        EXPECT_EQ(client.reply(), "1");
        EXPECT_EQ(received, QStringList{QString::fromLatin1(text)});
    }
    {
        // A length beyond any instance text: not from us, dropped unanswered.
        RawClient client(guard->serverName());
        // The high byte 0x7f gives a length far beyond any instance text; the guard closes the
        // connection without answering.
        client.send(QByteArray("\x7f\0\0\0xyz", 7));
        EXPECT_EQ(client.reply(), QByteArray());
    }
    {
        // A copy that goes away mid-message leaves nothing behind that blocks the next one.
        RawClient client(guard->serverName());
        // Announces 5 bytes, sends 2, then closes when the client goes out of scope.
        client.send(QByteArray("\0\0\0\5ab", 6));
    }
    // Lets the guard see that close before the next copy connects.
    RawClient::settle();
    EXPECT_TRUE(startSecondCopy(QStringLiteral("next")));
    EXPECT_EQ(received, (QStringList{QString::fromLatin1(text), QStringLiteral("next")}));
}

TEST_F(SingleInstanceTest, InactiveGuardNeitherAsksNorAnswers)
{
    // With Active off, the guard neither checks for another copy nor starts answering.
    guard->Active = false;
    EXPECT_FALSE(guard->CheckInstance(QString()));
    EXPECT_FALSE(guard->isAnswering());
}

int main(int argc, char **argv)
{
    // The worker-thread tests need a running QApplication on this thread to pump events.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
