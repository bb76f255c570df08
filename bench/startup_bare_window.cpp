// The reference for bench/startup_bench.py: the least a Qt program with a text editor does before
// its window appears.
#include <QApplication>
#include <QMainWindow>
#include <QPlainTextEdit>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QPlainTextEdit);
    window.resize(900, 600);
    window.show();
    return app.exec();
}
