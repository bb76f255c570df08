// The updater killed at random moments while it replaces a file: the target must always be the
// whole old file or the whole new one.

#include "updatertestsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <iostream>
#include <random>

namespace {

QByteArray pattern(char seed, int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(seed + i % 251);
    return bytes;
}

TEST(WusetupKill, TargetIsAlwaysWholeOldOrWholeNew)
{
    constexpr int runs = 200;
    constexpr int parallel = 4;
    const QByteArray oldBytes = pattern('a', 4 << 20);
    const QByteArray newBytes = pattern('n', 4 << 20);
    const qint64 pid = endedProcessId();

    auto prepare = [&](const UpdaterSandbox &box) {
        UpdaterSandbox::writeFile(box.programDir() + "/big.bin", oldBytes);
        UpdaterSandbox::writeFile(box.downloadDir() + "/big.bin_NEW", newBytes);
    };
    auto args = [&](const UpdaterSandbox &box) {
        return QStringList{QString::number(pid), "X", "null", " ", box.downloadDir(), "big.bin_NEW"};
    };

    // One undisturbed run tells how long a whole run takes on this machine.
    UpdaterSandbox probe;
    prepare(probe);
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(probe.runUpdater(args(probe)), 0);
    const qint64 whole = timer.elapsed();
    ASSERT_EQ(UpdaterSandbox::readFile(probe.programDir() + "/big.bin"), newBytes);

    // Kills spread over the end of the pause and the replacement itself.
    std::mt19937 random(20261212);
    std::uniform_int_distribution<qint64> moment(std::max<qint64>(0, whole - 200), whole);
    int sawOld = 0;
    int sawNew = 0;
    for (int done = 0; done < runs; done += parallel) {
        std::vector<std::unique_ptr<UpdaterSandbox>> boxes;
        std::vector<std::unique_ptr<QProcess>> updaters;
        std::vector<qint64> killAt;
        for (int i = 0; i < parallel; ++i) {
            boxes.push_back(std::make_unique<UpdaterSandbox>());
            prepare(*boxes.back());
            auto updater = std::make_unique<QProcess>();
            updater->setWorkingDirectory(boxes.back()->programDir());
            updater->setProcessEnvironment(boxes.back()->environment());
            updater->start(WUSETUP_PATH, args(*boxes.back()));
            ASSERT_TRUE(updater->waitForStarted());
            updaters.push_back(std::move(updater));
            killAt.push_back(moment(random));
        }
        timer.restart();
        for (int i = 0; i < parallel; ++i) {
            const qint64 wait = killAt[i] - timer.elapsed();
            if (wait > 0)
                QThread::msleep(static_cast<unsigned long>(wait));
            updaters[i]->kill();
        }
        for (int i = 0; i < parallel; ++i) {
            updaters[i]->waitForFinished();
            const QByteArray target = UpdaterSandbox::readFile(boxes[i]->programDir() + "/big.bin");
            if (target == oldBytes)
                ++sawOld;
            else if (target == newBytes)
                ++sawNew;
            else
                FAIL() << "run " << done + i << ": the target is neither the old nor the new file (" << target.size()
                       << " bytes)";
        }
    }
    std::cout << "killed " << runs << " runs: old file " << sawOld << ", new file " << sawNew << "\n";
}

} // namespace
