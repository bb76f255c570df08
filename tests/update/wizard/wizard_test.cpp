// The update wizard driven through its window, offscreen, against a loopback HTTP server: each
// case serves a control file and walks the pages as a user would, answering every page and box.
#include "testserver.h"
#include "webupdate.h"
#include "webupdatewizard.h"
#include "wuwiz.h"

#include "orvexerror.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

// Lets Google Test print QString values in failure messages as quoted text.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Gives a copy of an ELF file the version fields "fixed <version>" in its .orvex_version section.
bool writeVersionedFile(const QString &target, const QString &version, QString *error)
{
    // The temporary folder holds the section contents only until objcopy has read them. It is
    // removed when the function returns.
    QTemporaryDir dir;
    const QString section = dir.filePath(QStringLiteral("section"));
    QFile f(section);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Section text: a header line, a "fixed" line with the version, then translation, block and a
    // FileVersion entry, with the version written as Latin-1 bytes.
    f.write("ORVEXVERSION 1\nfixed " + version.toLatin1() +
            "\ntranslation 0409 04E4\nblock 040904E4\nFileVersion=" + version.toLatin1() + "\n");
    // Ends the text with one zero byte. The explicit length is needed because "\0" as a C string
    // has length zero and would write nothing.
    f.write("\0", 1);
    f.close();
    QProcess objcopy;
    // Copies /bin/true to target while adding the section, so the target is a real ELF file that
    // carries the version.
    objcopy.start(QStringLiteral("objcopy"),
                  {QStringLiteral("--add-section"), QStringLiteral(".orvex_version=") + section,
                   QStringLiteral("/bin/true"), target});
    // Waits up to 30 s. The error output is handed back so that the caller can show it when the
    // call fails.
    objcopy.waitForFinished(30000);
    *error = QString::fromLocal8Bit(objcopy.readAllStandardError());
    // Success requires both a normal exit and exit code 0. A crash or an objcopy that is missing
    // counts as a failure.
    return objcopy.exitStatus() == QProcess::NormalExit && objcopy.exitCode() == 0;
}

// What a user saw on the way through the wizard.
struct Walk {
    QStringList pages;     // in the order they were shown
    QString versionText;   // the version page's text when its button became usable
    QString versionButton; // and that button's caption
    QString whatsNewText;
    QString whatsNewMenu;    // the text box's context menu item
    QStringList components;  // "[x] text", "[ ] text"; "(locked)" for lines that cannot change
    QStringList afterClicks; // the same lines after every line's tick box was clicked once
    QStringList messages;    // texts of the message boxes, in order
    QString completionText;  // Label8 on the completion page
    QString completionButton;
    int totalProgressSeen = 0; // highest total bar position seen during the download
};

// Answers the wizard's pages from a timer, as a user with a mouse would. Clicks are queued so
// that the timer keeps running while a step processes events (message boxes, downloads).
class Driver : public QObject {
public:
    // The timer fires only inside the event loop that wizard.Execute runs. The clock starts here,
    // and the 60 s limit in step counts from this point.
    Driver(TWebUpdateWizard &wizard, Walk &walk) : m_wizard(wizard), m_walk(walk)
    {
        connect(&m_timer, &QTimer::timeout, this, &Driver::step);
        m_timer.start(15);
        m_clock.start();
    }
    // The options are set by the setUp function that run passes in, before Execute starts.
    bool clickEveryTickBox = false;
    bool cancelDuringDownload = false;
    bool viewWhatsNewInEditor = false;

private:
    // Clicks near the left edge, where radio buttons have their circle.
    static void click(QAbstractButton *button)
    {
        // With button as the context object, the queued call is dropped if the button is deleted
        // first. Queuing also lets step return before a click opens a nested loop.
        QMetaObject::invokeMethod(
            button,
            [button] {
                QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
            },
            Qt::QueuedConnection);
    }

    static QStringList lines(const QListWidget *list)
    {
        QStringList out;
        for (int row = 0; row < list->count(); ++row) {
            const QListWidgetItem *item = list->item(row);
            // Each line is "[x] " or "[ ] ", then the item text, then " (locked)" if the item is
            // disabled. For example, an unticked, disabled "Mandatory" item gives "[ ] Mandatory
            // (locked)".
            out << (item->checkState() == Qt::Checked ? QStringLiteral("[x] ")
                                                      : QStringLiteral("[ ] ")) +
                       item->text() +
                       (item->flags() & Qt::ItemIsEnabled ? QString()
                                                          : QStringLiteral(" (locked)"));
        }
        return out;
    }

    // Each tick checks, in order: the 60 s limit, a pending message box, whether a new wizard
    // window has appeared, then at most one answer for the current page.
    void step()
    {
        // m_gaveUp makes this escape happen once. Later ticks carry on, so boxes that open while
        // the wizard closes are still answered.
        if (m_clock.elapsed() > 60000 && !m_gaveUp) {
            // A wizard that waits for something that never comes fails the case instead of
            // hanging the run.
            m_gaveUp = true;
            TWUWIZ *w = m_wizard.window();
            m_walk.messages << QStringLiteral("stuck on ") +
                                   (w ? w->PageControl1->currentWidget()->objectName()
                                      : QStringLiteral("a box"));
            // Any other modal window is closed before the wizard is rejected, so that Execute can
            // return.
            if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != w)
                modal->close();
            if (w)
                w->reject();
            return;
        }
        // Each box's text is recorded once. m_lastBox becomes null when its box is destroyed, so a
        // new box is never mistaken for the old one, even at the same address.
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            if (box != m_lastBox) {
                m_lastBox = box;
                m_walk.messages << box->text();
                // The box is accepted through a queued call, so it closes after step has returned
                // and not from inside this timer callback.
                QMetaObject::invokeMethod(box, &QMessageBox::accept, Qt::QueuedConnection);
            }
            return;
        }
        TWUWIZ *w = m_wizard.window();
        if (!w || !w->isVisible())
            return;
        // The first time a window is seen, its current page is recorded and signals are hooked up.
        // Later pages are recorded through currentChanged, which also clears m_acted so the new
        // page gets its answer.
        if (w != m_watched) {
            // Pages can pass faster than this timer; the page control reports each one.
            m_watched = w;
            m_walk.pages << w->PageControl1->currentWidget()->objectName();
            connect(w->PageControl1, &QStackedWidget::currentChanged, this, [this, w](int index) {
                m_walk.pages << w->PageControl1->widget(index)->objectName();
                m_acted = false;
            });
            connect(w->TotalProgress, &QProgressBar::valueChanged, this, [this](int value) {
                m_walk.totalProgressSeen = std::max(m_walk.totalProgressSeen, value);
            });
        }
        QWidget *page = w->PageControl1->currentWidget();
        // TabSheet6 (download page) is answered by nothing but an optional Cancel, and only once
        // FileLabel shows a name, meaning a download is under way. Otherwise the driver waits for
        // the wizard to move on by itself.
        if (page == w->TabSheet6) {
            if (cancelDuringDownload && !m_acted && !w->FileLabel->text().isEmpty()) {
                m_acted = true;
                click(w->CancelButton);
            }
            return;
        }
        // A page is answered only once; m_acted stays set until the page changes.
        if (m_acted)
            return;
        // Pages are answered only when their button is enabled, so the texts recorded are the ones
        // the page settled on.
        if (page == w->TabSheet2 && w->ControlButton->isEnabled()) {
            m_acted = true;
            m_walk.versionText = w->VersionInfoLabel->text();
            m_walk.versionButton = w->ControlButton->text();
            click(w->ControlButton);
        } else if (page == w->TabSheet3 && w->NewButton->isEnabled()) {
            m_acted = true;
            m_walk.whatsNewText = w->WhatsNewMemo->toPlainText();
            if (viewWhatsNewInEditor) {
                m_walk.whatsNewMenu = w->ViewinNotepad1->text();
                // Triggers the context-menu action directly, without opening the menu.
                w->ViewinNotepad1->trigger();
            }
            click(w->NewButton);
        } else if (page == w->TabSheet4) {
            m_acted = true;
            // Both clicks are queued in this order, so the accept option is selected before the
            // page's button is pressed.
            click(w->RAccept);
            click(w->EULAButton);
        } else if (page == w->TabSheet5 && w->FilesButton->isEnabled()) {
            m_acted = true;
            m_walk.components = lines(w->CheckListBox1);
            if (clickEveryTickBox) {
                QListWidget *list = w->CheckListBox1;
                // These clicks are immediate, not queued, so afterClicks reflects them. Positions
                // are in viewport coordinates, 10 px into each line.
                for (int row = 0; row < list->count(); ++row) {
                    const QRect r = list->visualItemRect(list->item(row));
                    // The tick box sits at the start of the line.
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                      QPoint(r.left() + 10, r.center().y()));
                }
                m_walk.afterClicks = lines(list);
            }
            click(w->FilesButton);
        } else if (page == w->TabSheet7 && w->RestartButton->isEnabled()) {
            m_acted = true;
            m_walk.completionText = w->Label8->text();
            m_walk.completionButton = w->RestartButton->text();
            click(w->RestartButton);
        }
    }

    TWebUpdateWizard &m_wizard;
    Walk &m_walk;
    QTimer m_timer;
    // Tracks the last recorded box; it resets to null when that box is deleted.
    QPointer<QMessageBox> m_lastBox;
    // Held weakly, so a window from a later Execute is seen as new even if the old one was
    // destroyed.
    QPointer<TWUWIZ> m_watched;
    QElapsedTimer m_clock;
    bool m_gaveUp = false;
    // Set when the current page has been answered; cleared by currentChanged.
    bool m_acted = false;
};

// The cases below are filled in positionally in field order. The last three fields have defaults
// and appear only in cases that need them.
struct WizardCase {
    const char *name;
    // Control file; $SERVER is the server's base URL, $APP the program folder, $LOCAL a file
    // carrying version 2.2.5.1, $MISSING a file that does not exist.
    QString control;
    QStringList pages;
    QString versionText;
    QString versionButton;
    QStringList components;
    QStringList messages;
    QString completionText;
    QString completionButton;
    QStringList placed;    // files expected in the program folder afterwards
    QStringList notPlaced; // and files that must not be there
    QStringList afterClicks = {};
    bool clickEveryTickBox = false;
    QString controlPath = QStringLiteral("/files/Orvex.INF");
};

void PrintTo(const WizardCase &c, std::ostream *os)
{
    *os << c.name;
}

// An empty string, used as the expected completion text.
const QString restartInfoCleared; // the completion page empties its text without a restart

// For example, fileSection(2, "url=...\n") gives "[file2]\nurl=...\n".
QString fileSection(int n, const QString &keys)
{
    return QStringLiteral("[file%1]\n").arg(n) + keys;
}

// The filesize of 4 matches the 4-byte one.txt that SetUp writes.
const QString payload1 = fileSection(1, "url=$SERVER/files/one.txt\ntargetdir=$APP\ndescr=Device "
                                        "library\nfilesize=4\n");

// In the licence case, clicking every tick box turns "Ticked" off and "Optional" on and leaves the
// locked line unchanged, so only two.txt is placed. In control_file_missing, the URL asks for
// Missing.INF, which is never written.
const WizardCase wizardCases[] = {
    {"no_update",
     "[update]\nnewversion=1.0.0.0\nlocalversion=$LOCAL\n",
     {"TabSheet2"},
     "No new version available.",
     "Exit",
     {},
     {},
     {},
     {},
     {},
     {}},
    {"version_update_without_application_components",
     "[update]\nnewversion=2.3.0.0\nlocalversion=$LOCAL\ndescr=Faster start\n[files]\ncount=1\n" +
         payload1,
     {"TabSheet2", "TabSheet5", "TabSheet6", "TabSheet7"},
     "New version found :\nCurrent version : 2.2.5.1\nNew version : 2.3.0.0\n\nFaster start",
     "Get update",
     {"[x] Device library"},
     {},
     restartInfoCleared,
     "Exit",
     {"one.txt"},
     {}},
    {"date_update_with_unknown_installed_date",
     "[update]\ndate=15/03/2026\ntime=10:30\nlocalversion=$MISSING\ndescr=March release\n"
     "[files]\ncount=1\n" +
         payload1,
     {"TabSheet2", "TabSheet5", "TabSheet6", "TabSheet7"},
     "New version found :\n\nNew version : 15/03/2026 10:30\n\nMarch release",
     "Get update",
     {"[x] Device library"},
     {},
     restartInfoCleared,
     "Exit",
     {"one.txt"},
     {}},
    {"empty_description_on_the_direct_path",
     "[update]\nunconditional=1\n[files]\ncount=1\n[file1]\nurl=$SERVER/files/one.txt\n"
     "targetdir=$APP\n",
     {"TabSheet2", "TabSheet5", "TabSheet6", "TabSheet7"},
     "New version available.",
     "Get update",
     {"[x] Application"},
     {},
     restartInfoCleared,
     "Exit",
     {"one.txt"},
     {}},
    {"empty_description_after_whats_new",
     "[update]\nunconditional=1\n[whatsnew]\nfile=$SERVER/files/whatsnew.txt\n[files]\ncount=1\n"
     "[file1]\nurl=$SERVER/files/one.txt\ntargetdir=$APP\n",
     {"TabSheet2", "TabSheet3", "TabSheet5", "TabSheet6", "TabSheet7"},
     "New version available.",
     "Get update",
     {"[x] "},
     {},
     restartInfoCleared,
     "Exit",
     {"one.txt"},
     {}},
    {"licence_preselect_and_locked_mandatory_line",
     "[update]\nunconditional=1\n[eula]\nfile=$SERVER/files/eula.txt\n[files]\ncount=3\n" +
         fileSection(1, "url=$SERVER/files/one.txt\ntargetdir=$APP\ndescr=Ticked\n") +
         fileSection(2,
                     "url=$SERVER/files/two.txt\ntargetdir=$APP\ndescr=Optional\npreselect=0\n") +
         fileSection(3, "url=$SERVER/files/three.txt\ntargetdir=$APP\ndescr=Mandatory\n"
                        "preselect=0\nmandatory=1\n"),
     {"TabSheet2", "TabSheet4", "TabSheet5", "TabSheet6", "TabSheet7"},
     "New version available.",
     "Get update",
     {"[x] Ticked", "[ ] Optional", "[ ] Mandatory (locked)"},
     {},
     restartInfoCleared,
     "Exit",
     {"two.txt"},
     {"one.txt", "three.txt"},
     {"[ ] Ticked", "[x] Optional", "[ ] Mandatory (locked)"},
     true},
    {"all_files_hidden",
     "[update]\nunconditional=1\n[files]\ncount=2\n" +
         fileSection(1, "url=$SERVER/files/one.txt\ntargetdir=$APP\nhidden=1\n") +
         fileSection(2, "url=$SERVER/files/two.txt\ntargetdir=$APP\nhidden=1\n"),
     {"TabSheet2", "TabSheet6", "TabSheet7"},
     "New version available.",
     "Get update",
     {},
     {},
     restartInfoCleared,
     "Exit",
     {"one.txt", "two.txt"},
     {}},
    {"failed_download",
     "[update]\nunconditional=1\n[files]\ncount=1\n" +
         fileSection(1, "url=$SERVER/status/404\ntargetdir=$APP\ndescr=Gone\n"),
     {"TabSheet2", "TabSheet5", "TabSheet6"},
     "New version available.",
     "Get update",
     {"[x] Gone"},
     {"Failed to download updates"},
     {},
     {},
     {},
     {"404"}},
    {"no_file_left",
     "[update]\nunconditional=1\n[files]\ncount=1\n" +
         fileSection(1, "url=$SERVER/files/one.txt\ntargetdir=$APP\nnewversion=1.0.0.0\n"
                        "localversion=$LOCAL\n"),
     {"TabSheet2"},
     "New version available.",
     "Get update",
     {},
     {"No files found for update"},
     {},
     {},
     {},
     {"one.txt"}},
    {"control_file_missing",
     {},
     {"TabSheet2"},
     "Could not connect to update server or\nNo update found on server ...",
     "Exit",
     {},
     {},
     {},
     {},
     {},
     {},
     {},
     false,
     "/files/Missing.INF"},
};

class WizardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Creates the folders first; the server root, the program folder and TMPDIR all point into
        // them.
        ASSERT_TRUE(root.isValid());
        for (const char *d : {"server", "app", "tmp"})
            QDir(root.path()).mkpath(QLatin1String(d));
        // Downloads land in the system temporary folder; this run gets its own.
        qputenv("TMPDIR", tmp().toLocal8Bit());
        server = std::make_unique<TestServer>(TestServer::Http, QStringList{"--root", serverDir()});
        ASSERT_TRUE(server->start()) << qPrintable(server->errorString());
        // QByteArray(name).left(4) gives "one.", "two." and "thre", 4 bytes each, which matches
        // filesize=4 in the control files.
        for (const char *name : {"one.txt", "two.txt", "three.txt"})
            write(serverDir() + u'/' + QLatin1String(name), QByteArray(name).left(4));
        write(serverDir() + "/whatsnew.txt", "Faster start\r\nFewer clicks\r\n");
        write(serverDir() + "/eula.txt", "Use at your own risk.\r\n");
        QString error;
        ASSERT_TRUE(writeVersionedFile(local(), QStringLiteral("2.2.5.1"), &error))
            << qPrintable(error);

        // Each test then sets update.URL. Execute fails without WebUpdate, as a later test shows.
        wizard.WebUpdate = &update;
        wizard.AutoStart = true;
        wizard.Caption = QStringLiteral("Check for Updates");
    }

    QString serverDir() const { return root.filePath(QStringLiteral("server")); }
    QString app() const { return root.filePath(QStringLiteral("app")); }
    QString tmp() const { return root.filePath(QStringLiteral("tmp")); }
    QString local() const { return root.filePath(QStringLiteral("local.bin")); }

    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        // ASSERT inside a void helper returns only from write. The calling test still fails, but
        // it does not stop there.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // The placeholders are replaced before writing. The file is always written as Orvex.INF; the
    // URL decides whether it is fetched.
    void serveControl(QString text)
    {
        text.replace(QLatin1String("$SERVER"), server->baseUrl());
        text.replace(QLatin1String("$APP"), app());
        text.replace(QLatin1String("$LOCAL"), local());
        text.replace(QLatin1String("$MISSING"), root.filePath(QStringLiteral("missing.bin")));
        write(serverDir() + "/Orvex.INF", text.toUtf8());
    }

    Walk run(const std::function<void(Driver &)> &setUp = {})
    {
        Walk walk;
        // The Driver lives on this stack frame while Execute(false) blocks, and its timer answers
        // the pages from inside Execute's loop.
        Driver driver(wizard, walk);
        if (setUp)
            setUp(driver);
        wizard.Execute(false);
        return walk;
    }

    // Members are destroyed in reverse order, so the wizard, the component and the server go
    // before the temporary folder is removed.
    QTemporaryDir root;
    std::unique_ptr<TestServer> server;
    TWebUpdate update;
    TWebUpdateWizard wizard;
};

class WizardPages : public WizardTest, public ::testing::WithParamInterface<WizardCase> {};

TEST_P(WizardPages, ShowsEachOutcomeOnItsPage)
{
    const WizardCase &c = GetParam();
    serveControl(c.control);
    update.URL = server->url(c.controlPath);

    const Walk walk = run([&](Driver &d) { d.clickEveryTickBox = c.clickEveryTickBox; });

    EXPECT_EQ(walk.pages, c.pages);
    EXPECT_EQ(walk.versionText, c.versionText);
    EXPECT_EQ(walk.versionButton, c.versionButton);
    EXPECT_EQ(walk.components, c.components);
    EXPECT_EQ(walk.afterClicks, c.afterClicks);
    EXPECT_EQ(walk.messages, c.messages);
    EXPECT_EQ(walk.completionText, c.completionText);
    EXPECT_EQ(walk.completionButton, c.completionButton);
    for (const QString &name : c.placed)
        EXPECT_TRUE(QFile::exists(app() + u'/' + name)) << qPrintable(name);
    for (const QString &name : c.notPlaced)
        EXPECT_FALSE(QFile::exists(app() + u'/' + name)) << qPrintable(name);
    // After Execute, window() is null, so the wizard window did not outlive the session.
    EXPECT_EQ(wizard.window(), nullptr);
    // The session is closed, which removes the downloaded control file.
    EXPECT_FALSE(QFile::exists(tmp() + "/Orvex.INF"));
}

// Uses each case's name as the name of its test.
INSTANTIATE_TEST_SUITE_P(Cases, WizardPages, ::testing::ValuesIn(wizardCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(WizardTest, WhatsNewTextOpensInTheDesktopEditor)
{
    // A stand-in for the desktop's opener records what it was asked to open.
    QDir(root.path()).mkpath("bin");
    const QString opened = root.filePath("opened.txt");
    // The script writes its arguments to a .part file and then renames it, so once opened.txt
    // exists its contents are complete.
    write(root.filePath("bin/xdg-open"), "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + opened.toUtf8() +
                                             ".part'\nmv '" + opened.toUtf8() + ".part' '" +
                                             opened.toUtf8() + "'\n");
    QFile::setPermissions(root.filePath("bin/xdg-open"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // The bin folder goes first on PATH so this script is found before any system opener. The old
    // PATH comes back once run returns.
    qputenv("PATH", root.filePath("bin").toLocal8Bit() + ':' + path);

    serveControl("[update]\nunconditional=1\n[whatsnew]\nfile=$SERVER/files/whatsnew.txt\n"
                 "[files]\ncount=1\n" +
                 payload1);
    update.URL = server->url("/files/Orvex.INF");
    const Walk walk = run([](Driver &d) { d.viewWhatsNewInEditor = true; });
    qputenv("PATH", path);

    EXPECT_EQ(walk.whatsNewText, "Faster start\nFewer clicks\n");
    EXPECT_EQ(walk.whatsNewMenu, "View in Notepad");
    // The opener may run after Execute has returned, so this waits up to 10 s for the file to
    // appear.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(opened); }, 10000));
    QFile args(opened);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // The wizard saved the text in the temporary folder with LF line ends, although the server
    // sent CRLF.
    EXPECT_EQ(args.readAll(), (tmp() + "/whatsnew.txt\n").toUtf8());
    QFile saved(tmp() + "/whatsnew.txt");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "Faster start\nFewer clicks\n");
}

TEST_F(WizardTest, CancelStopsASlowDownloadAndClosesTheWizard)
{
    // 400 blocks a tenth of a second apart: far longer than any test run if not stopped.
    serveControl("[update]\nunconditional=1\n[files]\ncount=1\n" +
                 fileSection(1, "url=$SERVER/slow?chunks=400&size=4096&interval=0.1\n"
                                "targetdir=$APP\ndescr=Slow\nfilesize=1638400\n"));
    update.URL = server->url("/files/Orvex.INF");

    const Walk walk = run([](Driver &d) { d.cancelDuringDownload = true; });

    EXPECT_EQ(walk.pages, (QStringList{"TabSheet2", "TabSheet5", "TabSheet6"}));
    // A position above zero shows that the download had started before Cancel was pressed.
    EXPECT_GT(walk.totalProgressSeen, 0);
    EXPECT_EQ(walk.messages, QStringList{"Failed to download updates"});
    EXPECT_EQ(wizard.window(), nullptr);
    EXPECT_EQ(QDir(app()).entryList(QDir::Files), QStringList());
    // Nothing half-downloaded is left behind.
    EXPECT_EQ(QDir(tmp()).entryList(QDir::Files), QStringList());
}

// A server that accepts the control-file request and never answers: closing the wizard must end
// the request at once, not when the transfer gives up a minute later.
TEST_F(WizardTest, CloseAndEscEndARequestTheServerNeverAnswers)
{
    const struct Case {
        const char *name;
        TWebUpdate::TWebUpdateType type;
        bool escape; // else the window's Close
    } cases[] = {
        {"http, Esc", TWebUpdate::httpUpdate, true},
        {"http, Close", TWebUpdate::httpUpdate, false},
        {"ftp, Esc", TWebUpdate::ftpUpdate, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTcpServer silent;
        ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
        QList<QTcpSocket *> requests;
        // Accepted sockets are kept but never written to, so each request waits forever.
        QObject::connect(&silent, &QTcpServer::newConnection, [&] {
            while (QTcpSocket *s = silent.nextPendingConnection())
                requests << s;
        });
        TWebUpdate hung;
        hung.UpdateType = c.type;
        hung.URL = QStringLiteral("http://127.0.0.1:%1/Orvex.INF").arg(silent.serverPort());
        // For FTP the host and port point at the silent server, and URL holds only the file name.
        if (c.type == TWebUpdate::ftpUpdate) {
            hung.Host = QStringLiteral("127.0.0.1");
            hung.Port = silent.serverPort();
            hung.URL = QStringLiteral("Orvex.INF");
        }
        // Restored once Execute returns, so the next case and later code use the normal component
        // again.
        wizard.WebUpdate = &hung;

        QTimer user;
        bool pressed = false;
        QObject::connect(&user, &QTimer::timeout, [&] {
            TWUWIZ *w = wizard.window();
            // The key press waits until the server has taken a connection, so the close lands
            // while a request is open.
            if (pressed || !w || !w->isVisible() || requests.isEmpty())
                return;
            pressed = true;
            if (c.escape)
                QTest::keyClick(w, Qt::Key_Escape);
            else
                w->close();
        });
        user.start(20);
        QElapsedTimer clock;
        clock.start();
        wizard.Execute(false);
        const qint64 elapsed = clock.elapsed();
        wizard.WebUpdate = &update;

        EXPECT_TRUE(pressed);
        EXPECT_EQ(wizard.window(), nullptr);
        // The transfer would give up by itself after 60 s.
        EXPECT_LT(elapsed, 5000);
        ASSERT_FALSE(requests.isEmpty());
        // The client side must drop its connection. qWaitFor processes events, so the server
        // sockets can notice the disconnect within 2 s.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return std::all_of(requests.begin(), requests.end(), [](const QTcpSocket *s) {
                    return s->state() == QAbstractSocket::UnconnectedState;
                });
            },
            2000))
            << "a request is still open";
        // The accepted sockets are deleted here at the end of each case.
        qDeleteAll(requests);
    }
}

TEST_F(WizardTest, ExecuteNeedsAComponentAndRestoresTheHandlers)
{
    TWebUpdateWizard alone;
    try {
        // A wizard with no WebUpdate component throws OrvexError as soon as Execute is called.
        alone.Execute(false);
        FAIL() << "no exception";
    } catch (const OrvexError &e) {
        EXPECT_EQ(e.message(), "No WebUpdate component assigned");
    }

    QStringList calls;
    // These handlers are set before run. Calling them afterwards must reach these lambdas, which
    // shows that Execute put back the handlers it had replaced.
    update.OnFileProgress = [&](const QString &, qint64, qint64) { calls << "progress"; };
    update.OnProgressCancel = [&](bool &) { calls << "cancel"; };
    serveControl("[update]\nnewversion=1.0.0.0\nlocalversion=$LOCAL\n");
    update.URL = server->url("/files/Orvex.INF");
    run();
    ASSERT_TRUE(update.OnFileProgress && update.OnProgressCancel);
    bool cancel = false;
    update.OnFileProgress({}, 0, 0);
    update.OnProgressCancel(cancel);
    EXPECT_EQ(calls, (QStringList{"progress", "cancel"}));
}

TEST(WizardWindow, DefaultTextsFitTheirPlaces)
{
    TWUWIZ w;
    // Uses the font of a default wizard so that the measured sizes match what the wizard shows.
    w.setFont(TWebUpdateWizard().Font);
    TWebUpdateWizard::InitLanguage(&w, nullptr);
    EXPECT_EQ(w.size(), QSize(474, 284));
    EXPECT_EQ(w.PageControl1->geometry(), QRect(136, 8, 329, 265));
    const QRect pageArea(QPoint(0, 0), w.PageControl1->size());
    for (int i = 0; i < w.PageControl1->count(); ++i) {
        QWidget *page = w.PageControl1->widget(i);
        for (QWidget *child : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            const std::string where =
                (page->objectName() + u'.' + child->objectName()).toStdString();
            // Every direct child must lie within the page area.
            EXPECT_TRUE(pageArea.contains(child->geometry())) << where;
            if (auto *label = qobject_cast<QLabel *>(child)) {
                // A wrapping label must fit the height its text needs at its width; any other
                // label must fit its one-line width.
                if (label->wordWrap())
                    EXPECT_LE(label->heightForWidth(label->width()), label->height()) << where;
                else
                    EXPECT_LE(label->sizeHint().width(), label->width()) << where;
            } else if (auto *button = qobject_cast<QAbstractButton *>(child)) {
                EXPECT_LE(button->sizeHint().width(), button->width()) << where;
            }
        }
    }
    // All seven buttons share one place: x 224, y 224, 91×25, so their right edge is 314.
    for (QPushButton *b : {w.StartButton, w.ControlButton, w.NewButton, w.EULAButton, w.FilesButton,
                           w.CancelButton, w.RestartButton})
        EXPECT_EQ(b->geometry(), QRect(224, 224, 91, 25)) << b->objectName().toStdString();

    // A caption wider than the button widens it to the left.
    w.ControlButton->setText(QStringLiteral("Download the update now"));
    w.FitButton(w.ControlButton);
    // The right edge stays at 314 (224 + 91 − 1), and the width grows to at least the text width
    // plus 16.
    EXPECT_EQ(w.ControlButton->geometry().right(), 224 + 91 - 1);
    EXPECT_GE(w.ControlButton->width(),
              w.ControlButton->fontMetrics().horizontalAdvance(w.ControlButton->text()) + 16);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Fixes the default locale so that locale-dependent texts match the expected strings on any
    // machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
