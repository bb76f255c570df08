// wusetup: puts the components of an update in place once the program has ended, then starts the
// program again. It has no window; everything it does goes to the update log when asked to.

#include "updater.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Updater updater;
    return updater.run(app.arguments().mid(1));
}
