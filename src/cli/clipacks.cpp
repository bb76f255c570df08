#include "clipacks.h"

#include "clicommands.h"

#include <QElapsedTimer>
#include <optional>

namespace {

// A cache check takes milliseconds and says nothing; only a read slow enough to be noticed
// reports, and then no more than a few lines a second.
constexpr qint64 QuietMs = 1000;
constexpr qint64 ReportEveryMs = 250;

} // namespace

const QList<PackInfo> &cliPacks()
{
    static std::optional<QList<PackInfo>> packs;
    if (!packs) {
        QElapsedTimer clock;
        clock.start();
        qint64 lastReport = -ReportEveryMs;
        const auto progress = [&](int done, int total, const QString &text) {
            const qint64 now = clock.elapsed();
            if (now < QuietMs || (now - lastReport < ReportEveryMs && done < total))
                return;
            lastReport = now;
            QString line = QStringLiteral("Device packs: %1 of %2").arg(done).arg(total);
            if (!text.isEmpty())
                line += QStringLiteral(": ") + text;
            printErr(line);
        };
        packs = scanPacks(defaultPackSearchPaths() + cliPackPaths(), progress);
    }
    return *packs;
}

QStringList cliPackFolders()
{
    QStringList folders;
    for (const PackInfo &pack : cliPacks())
        folders.append(pack.dataFolder);
    return folders;
}
