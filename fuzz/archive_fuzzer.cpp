// Unpacks arbitrary bytes as a downloaded archive (cabinet or SZDD, by content) into a folder
// inside a fresh parent, and stops when anything appears beside that folder.
#include "archive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QTemporaryDir parent;
    const QString archive = parent.filePath(QStringLiteral("update.ex_"));
    {
        QFile file(archive);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }
    const QString target = parent.filePath(QStringLiteral("target"));
    QDir().mkpath(target);
    (void)unpackArchive(archive, target);
    const QStringList beside =
        QDir(parent.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (beside != QStringList{QStringLiteral("target"), QStringLiteral("update.ex_")})
        std::abort(); // something was written outside the target folder
    return 0;
}
