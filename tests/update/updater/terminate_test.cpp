// The program's end after the hand-over: with windows, it closes them as File > Exit does, so
// their close handlers (which save the settings) run, and the event loop ends.

#include "webupdate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class Window : public QWidget {
public:
    int closes = 0;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        ++closes;
        QWidget::closeEvent(event);
    }
};

class EndingUpdate : public TWebUpdate {
public:
    using TWebUpdate::TerminateApplication;
};

TEST(TerminateApplication, ClosesTheWindowsAndEndsTheEventLoop)
{
    int argc = 1;
    char name[] = "terminate_test";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    Window window;
    window.show();
    EndingUpdate update;
    QTimer::singleShot(0, &app, [&update] { update.TerminateApplication(); });
    // Without the end this would run until the guard below fires.
    bool guardFired = false;
    QTimer::singleShot(10000, &app, [&] {
        guardFired = true;
        app.exit(1);
    });
    EXPECT_EQ(app.exec(), 0);
    EXPECT_FALSE(guardFired);
    EXPECT_EQ(window.closes, 1);
}

} // namespace
