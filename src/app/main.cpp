#include "Unit1.h"
#include "deferrediconstyle.h"
#include "singleinstance.h"
#include "startuptrace.h"

#include <QApplication>
#include <QDirIterator>
#include <QIcon>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <fontconfig/fontconfig.h>
#include <thread>

namespace {

const char helpText[] =
    "Usage: orvex [TEXT]\n"
    "Generate the configuration-bit source text for PIC microcontrollers.\n"
    "\n"
    "Orvex reads its device library, PIC/DEVICES.txt and one PIC/PIC<mcu>.cfgtree per device,\n"
    "from its working directory; the installed orvex command starts it in its program folder.\n"
    "The devices of the device packs in ~/.mchp_packs, ~/.mchp-packs, the IDE's packs folders,\n"
    "the paths of ORVEX_PACKS (separated by ':') and those added in Help > Device Packs join it.\n"
    "Its settings live in $XDG_CONFIG_HOME/Tarnwell/Orvex/user.reg.\n"
    "\n"
    "One copy runs per user: another start hands TEXT to the running copy, which comes to\n"
    "the front, and ends.\n"
    "\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n";

// Answered before the application object exists: they need no display and never reach a running
// copy. Any other first argument is the instance text.
bool answeredFromCommandLine(int argc, char *argv[])
{
    if (argc < 2)
        return false;
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(helpText, stdout);
        return true;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::fputs("orvex (Orvex) " ORVEX_VERSION "\n", stdout);
        return true;
    }
    return false;
}

QIcon applicationIcon()
{
    QIcon icon;
    QDirIterator sizes(QStringLiteral(":/icons"), QDir::Files, QDirIterator::Subdirectories);
    while (sizes.hasNext())
        icon.addFile(sizes.next());
    return icon;
}

} // namespace

int main(int argc, char *argv[])
{
    if (answeredFromCommandLine(argc, argv))
        return std::fflush(stdout) == 0 ? 0 : 1;

    StartupTrace::mark("main");
    // The font configuration (dozens of XML files and the font caches) is read the first time
    // anything asks for a font, which the form does first thing; read here on a thread of its
    // own, it overlaps the application's connection to the display instead of holding back the
    // window. Fontconfig is thread-safe, and the second caller of FcInit() finds it done.
    std::thread fontConfiguration([] { FcInit(); });
    QApplication app(argc, argv);
    StartupTrace::mark("application");
    QApplication::setApplicationName(QStringLiteral("Orvex"));
    // No display name of its own: Qt would append it to every caption ("About — Orvex"); the
    // display name still reads "Orvex", falling back to the application name.
    QApplication::setDesktopFileName(QStringLiteral(ORVEX_APP_ID));
    QApplication::setStyle(new DeferredIconStyle);

    fontConfiguration.join();
    StartupTrace::mark("font configuration");
    TForm1 form;
    StartupTrace::mark("main window created");
    // A running copy that takes the hand-over ends this one before any window appears.
    if (form.CFGSingleInstance1->CheckInstance(
            TecSingleInstance::instanceTextFromArguments(QApplication::arguments())))
        return 0;
    StartupTrace::mark("instance check");
    form.FormCreate();
    StartupTrace::mark("FormCreate");
    form.show();
    StartupTrace::mark("show");
    // Given to the window once it has been painted: decoding every size of the icon would hold back
    // the first paint, which does not need it.
    form.afterFirstPaint([] {
        QApplication::setWindowIcon(applicationIcon());
        StartupTrace::mark("icon");
    });
    QTimer::singleShot(0, [] { StartupTrace::mark("event loop"); });
    return app.exec();
}
