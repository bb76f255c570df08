// Feeds arbitrary text to the update component's small parsers: versions (which must survive a
// print and parse round trip), release dates and path macros (whose expansion must end).
#include "fileversion.h"
#include "pathmacros.h"
#include "updatedate.h"

#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QStringList parts = text.split(QLatin1Char('\n'));

    const FileVersion version = ParseVersion(parts.value(0));
    if (version.present()) {
        const FileVersion again = ParseVersion(FormatVersion(version));
        if (again.high != version.high || again.low != version.low)
            std::abort();
    }

    const QString separator = parts.value(4);
    (void)ParseUpdateDate(parts.value(1), parts.value(2), parts.value(3),
                          separator.isEmpty() ? QChar(u'/') : separator.front(), QLatin1Char(':'));

    // Folders that contain macros themselves are scanned again; the expansion must still end.
    SpecialFolders folders;
    folders.app = parts.value(5);
    folders.doc = QStringLiteral("{APP}x");
    folders.tmp = QStringLiteral("{TMP}");
    folders.lad = QStringLiteral("/lad");
    (void)expandPrefixes(parts.value(6, text), [&](const QString &name) {
        if (name == QLatin1String("LAD") || name == QLatin1String("WIN") || name == QLatin1String("SYS")
            || name == QLatin1String("APP") || name == QLatin1String("TMP") || name == QLatin1String("DOC")
            || name == QLatin1String("PF"))
            return convertPrefix(name, folders);
        return QStringLiteral(".");
    });
    return 0;
}
