// The pack loader's worker thread: what reaches the window, and when.
#include "packloader.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

namespace {

// A scan that reports one step from its own thread, then waits until the test lets it end, and
// finds one pack named after the first path.
struct HeldScan {
    QSemaphore release;
    std::atomic<int> runs{0};
    std::atomic<bool> offMainThread{true};
    PackLoader::Scan scan()
    {
        return [this](const QStringList &paths, const PackLoader::Progress &progress) {
            ++runs;
            if (QThread::currentThread() == QCoreApplication::instance()->thread())
                offMainThread = false;
            progress(1, 2, paths.value(0));
            release.acquire();
            PackInfo pack;
            pack.name = paths.value(0);
            pack.dataFolder = QStringLiteral("/cache/") + paths.value(0);
            return QList<PackInfo>{pack};
        };
    }
};

TEST(PackLoader, ResultsAndProgressArriveOnTheLoadersThread)
{
    HeldScan held;
    PackLoader loader(nullptr, held.scan());
    QSignalSpy progress(&loader, &PackLoader::progress);
    QSignalSpy finished(&loader, &PackLoader::finished);
    loader.start({QStringLiteral("a")});
    EXPECT_TRUE(loader.isScanning());
    ASSERT_TRUE(progress.wait(5000));
    EXPECT_EQ(progress.first().value(2).toString(), QStringLiteral("a"));
    held.release.release();
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_TRUE(held.offMainThread);
    EXPECT_FALSE(loader.isScanning());
    EXPECT_EQ(loader.dataFolders(), QStringList{QStringLiteral("/cache/a")});
}

TEST(PackLoader, AStartDuringAScanRunsAfterItAndOnlyTheLatestCounts)
{
    HeldScan held;
    PackLoader loader(nullptr, held.scan());
    QSignalSpy finished(&loader, &PackLoader::finished);
    loader.start({QStringLiteral("a")});
    loader.start({QStringLiteral("b")});
    loader.start({QStringLiteral("c")});
    held.release.release(2);
    ASSERT_TRUE(finished.wait(5000));
    // "b" was replaced before it started; "a"'s outdated result never showed.
    EXPECT_EQ(held.runs, 2);
    EXPECT_EQ(finished.size(), 1);
    ASSERT_EQ(loader.packs().size(), 1);
    EXPECT_EQ(loader.packs().first().name, QStringLiteral("c"));
}

TEST(PackLoader, DestroyedWhileScanningWaitsForTheScan)
{
    HeldScan held;
    {
        PackLoader loader(nullptr, held.scan());
        loader.start({QStringLiteral("a")});
        held.release.release();
    }
    EXPECT_EQ(held.runs, 1);
    // What the worker posted went with the loader.
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
