// The update component's windows, offscreen, answered as a user would.
#include "htmldialog.h"
#include "logindialog.h"
#include "progressform.h"
#include "testserver.h"
#include "updatetextdialog.h"
#include "windowprompts.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Runs an action on the next modal dialog of type D once it is up.
template <typename D> void whenShown(std::function<void(D *)> action)
{
    // The timer is created on the heap and deletes itself after it fires the action, so it
    // outlives this function. It fires only while an event loop runs. That loop is the modal loop
    // of the dialog that the caller opens next, which is why whenShown must be called before the
    // blocking call, not after it.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        // Until the dialog is up, activeModalWidget is null or of another type, so the cast fails
        // and the timer keeps polling every 10 ms.
        if (auto *d = qobject_cast<D *>(QApplication::activeModalWidget())) {
            // The timer is stopped before the action runs, so the action runs once even if it
            // processes events or closes the dialog.
            timer->stop();
            timer->deleteLater();
            action(d);
        }
    });
    timer->start(10);
}

TEST(WindowPrompts, LoginDialogReturnsTheEntriesOrNothing)
{
    WindowPrompts prompts;
    QString caption;
    QSize size;
    int passwordCharacter = 0;
    // The lambda captures the locals by reference and fills them inside the dialog's loop. They
    // are read only after askLogin has returned.
    whenShown<LoginDialog>([&](LoginDialog *d) {
        caption = d->windowTitle();
        size = d->size();
        // The password character is asked of the Password field's own style, so the check sees
        // what that field masks typed characters with.
        passwordCharacter = d->Password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter,
                                                            nullptr, d->Password);
        QTest::keyClicks(d->UserName, "anna");
        QTest::keyClicks(d->Password, "s3cret");
        QTest::keyClick(d->Password, Qt::Key_Return); // OK is the default button
    });
    // askLogin blocks until the dialog closes. The action queued above answers the dialog from
    // inside that wait.
    const auto login = prompts.askLogin("Connect to 127.0.0.1");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->userName, "anna");
    EXPECT_EQ(login->password, "s3cret");
    EXPECT_EQ(caption, "Connect to 127.0.0.1");
    EXPECT_EQ(size, QSize(320, 189));
    EXPECT_EQ(passwordCharacter, '*');

    // Here a user name is typed and then Cancel is pressed, so nothing must come back even though
    // a field was filled.
    whenShown<LoginDialog>([](LoginDialog *d) {
        QTest::keyClicks(d->UserName, "anna");
        d->CancelButton->click();
    });
    EXPECT_FALSE(prompts.askLogin("Connect to 127.0.0.1"));
}

TEST(WindowPrompts, LicenceCountsOnlyWhenAcceptIsChecked)
{
    WindowPrompts prompts;
    UpdatePrompts::LicenceDialog licence;
    // A small RTF text with bold control words. The expected plain text "Terms apply." shows that
    // the control words are interpreted, not displayed.
    licence.text = "{\\rtf1 Terms \\b apply\\b0 .}";
    licence.rtf = true;
    licence.caption = "Licence";

    QString shown;
    bool startsRefused = false;
    whenShown<UpdateTextDialog>([&](UpdateTextDialog *d) {
        shown = d->Memo->toPlainText();
        // Records whether the refuse option is already selected when the box opens, then presses
        // OK without changing it.
        startsRefused = d->NotAcceptButton->isChecked();
        d->OkButton->click();
    });
    EXPECT_FALSE(prompts.showLicence(licence));
    EXPECT_TRUE(startsRefused);
    EXPECT_EQ(shown, "Terms apply.");

    // Accepting and then closing the box still counts as accepted.
    whenShown<UpdateTextDialog>([](UpdateTextDialog *d) {
        d->AcceptButton->click();
        d->close();
    });
    EXPECT_TRUE(prompts.showLicence(licence));
}

TEST(WindowPrompts, WhatsNewCancelRefuses)
{
    WindowPrompts prompts;
    UpdatePrompts::WhatsNewDialog whatsNew;
    // The text has CRLF line ends and one byte outside ASCII. The expected text below has LF ends
    // and "Café".
    whatsNew.text = "Line one\r\nCaf\xe9\r\n";
    QString shown;
    QRect ok, cancel, memo;
    whenShown<UpdateTextDialog>([&](UpdateTextDialog *d) {
        shown = d->Memo->toPlainText();
        // Geometries are read while the dialog is shown, when its layout has placed the widgets.
        ok = d->OkButton->geometry();
        cancel = d->CancelButton->geometry();
        memo = d->Memo->geometry();
        d->CancelButton->click();
    });
    EXPECT_FALSE(prompts.showWhatsNew(whatsNew));
    EXPECT_EQ(shown, "Line one\nCafé\n");
    // Cancel is right-aligned with the text, OK ends 10 pixels left of it.
    EXPECT_EQ(cancel.right(), memo.right());
    // right() is inclusive, so right()+1 is the first pixel after OK. For example, if OK's right
    // edge is 229, Cancel must start at 240.
    EXPECT_EQ(ok.right() + 1 + 10, cancel.left());

    whenShown<UpdateTextDialog>([](UpdateTextDialog *d) { d->OkButton->click(); });
    EXPECT_TRUE(prompts.showWhatsNew(whatsNew));
}

TEST(WindowPrompts, HtmlPageLoadsNothingFromElsewhere)
{
    QTemporaryDir dir;
    const QString page = dir.filePath("notice.html");
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The page points a stylesheet and an image at port 9 on the loopback host and has a script
    // that writes text. None of these may show up in the browser's content.
    f.write("<html><head><title>Notice</title>"
            "<link rel=stylesheet href=\"http://127.0.0.1:9/style.css\">"
            "<script>document.write('scripted')</script></head>"
            "<body><p>Read this.</p><img src=\"http://127.0.0.1:9/track.png\"></body></html>");
    f.close();

    HtmlDialog dialog(page);
    dialog.show(); // laying the page out asks for its images
    // Lets the loading requests that showing the page triggers run before the content is checked.
    QApplication::processEvents();
    EXPECT_EQ(dialog.windowTitle(), "Notice");
    EXPECT_TRUE(dialog.Browser->toPlainText().contains("Read this."));
    EXPECT_FALSE(dialog.Browser->toPlainText().contains("scripted"));
    // Every URL the browser declined must be one of the page's own loopback references. The size
    // is streamed in the message to help when the image is not listed.
    for (const QUrl &url : dialog.Browser->refusedResources)
        EXPECT_EQ(url.host(), "127.0.0.1") << url.toString().toStdString();
    EXPECT_TRUE(dialog.Browser->refusedResources.contains(QUrl("http://127.0.0.1:9/track.png")))
        << dialog.Browser->refusedResources.size();

    // A path that does not exist gives an error text in the browser instead of an empty page.
    HtmlDialog missing(dir.filePath("gone.html"));
    EXPECT_TRUE(missing.Browser->toPlainText().startsWith("The page could not be loaded."));

    // The same page from a web server.
    TestServer http(TestServer::Http, {"--root", dir.path()});
    ASSERT_TRUE(http.start()) << qPrintable(http.errorString());
    HtmlDialog served(http.url("/files/notice.html"));
    EXPECT_EQ(served.windowTitle(), "Notice");
    EXPECT_TRUE(served.Browser->toPlainText().contains("Read this."));
}

TEST(WindowPrompts, ProgressWindowFollowsTheDownload)
{
    WindowPrompts prompts;
    // The form must be opened before updateProgress is called, and it is checked for null before
    // it is used.
    prompts.openProgress();
    ASSERT_TRUE(prompts.progressForm());
    EXPECT_TRUE(prompts.progressForm()->isVisible());
    // 3000 of 12000 is a quarter, so value×4 equals the maximum whatever scale the bar uses
    // internally.
    prompts.updateProgress("Downloading...", "orvex_NEW", 3000, 12000);
    EXPECT_EQ(prompts.progressForm()->FLabel->text(), "orvex_NEW");
    EXPECT_EQ(prompts.progressForm()->FProgressBar->value() * 4,
              prompts.progressForm()->FProgressBar->maximum());
    // Sizes beyond a bar's int range are shown in proportion.
    prompts.updateProgress("Downloading...", "big", 3LL << 32, 6LL << 32);
    const QProgressBar *bar = prompts.progressForm()->FProgressBar;
    EXPECT_EQ(bar->value() * 2, bar->maximum());
    prompts.closeProgress();
    // After closing, progressForm still returns the form, which is now hidden.
    EXPECT_FALSE(prompts.progressForm()->isVisible());
}

} // namespace

int main(int argc, char *argv[])
{
    // The QApplication must exist before any test creates a widget.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
