// Replaces a file over and over with whole runs of 'a' or 'b', for the test that kills it midway.
#include "filereplace.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const QString target = QString::fromLocal8Bit(argv[1]);
    const qsizetype size = std::atoll(argv[2]);
    for (long i = 0;; ++i) {
        if (!replaceFileContents(target, QByteArray(size, i % 2 ? 'b' : 'a')))
            return 1;
        if (i == 0) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}
