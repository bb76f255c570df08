// The updater killed at random moments while it replaces a file: the target must always be the
// whole old file or the whole new one.

#include "updatertestsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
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
    constexpr int parallel = 10;
    const QByteArray oldBytes = pattern('a', 8 << 20);
    const QByteArray newBytes = pattern('n', 8 << 20);
    const qint64 pid = endedProcessId();

    auto prepare = [&](const UpdaterSandbox &box) {
        UpdaterSandbox::writeFile(box.programDir() + "/big.bin", oldBytes);
        UpdaterSandbox::writeFile(box.downloadDir() + "/big.bin_NEW", newBytes);
    };
    auto args = [&](const UpdaterSandbox &box) {
        return QStringList{QString::number(pid), "X",          "null", " ",
                           box.downloadDir(),    "big.bin_NEW"};
    };

    // One undisturbed run tells how long a whole run takes on this machine.
    UpdaterSandbox probe;
    prepare(probe);
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(probe.runUpdater(args(probe)), 0);
    const qint64 whole = timer.elapsed();
    ASSERT_EQ(UpdaterSandbox::readFile(probe.programDir() + "/big.bin"), newBytes);

    // Kills spread around the moment of the replacement; that moment drifts with the load, so it
    // follows the outcomes: all old means too early, all new too late.
    std::mt19937 random(20261212);
    qint64 centre = whole;
    int sawOld = 0;
    int sawNew = 0;
    int midReplacement = 0;
    for (int done = 0; done < runs; done += parallel) {
        std::vector<std::unique_ptr<UpdaterSandbox>> boxes;
        for (int i = 0; i < parallel; ++i) {
            boxes.push_back(std::make_unique<UpdaterSandbox>());
            prepare(*boxes.back());
        }
        // Each updater is killed its own random time after its start.
        std::vector<std::unique_ptr<QProcess>> updaters;
        std::vector<std::pair<qint64, int>> schedule;
        timer.restart();
        for (int i = 0; i < parallel; ++i) {
            auto updater = std::make_unique<QProcess>();
            updater->setWorkingDirectory(boxes[i]->programDir());
            updater->setProcessEnvironment(boxes[i]->environment());
            const qint64 started = timer.elapsed();
            updater->start(WUSETUP_PATH, args(*boxes[i]));
            ASSERT_TRUE(updater->waitForStarted());
            updaters.push_back(std::move(updater));
            std::uniform_int_distribution<qint64> moment(std::max<qint64>(0, centre - 60),
                                                         centre + 60);
            schedule.emplace_back(started + moment(random), i);
        }
        std::sort(schedule.begin(), schedule.end());
        for (const auto &[at, i] : schedule) {
            const qint64 wait = at - timer.elapsed();
            if (wait > 0)
                QThread::msleep(static_cast<unsigned long>(wait));
            updaters[i]->kill();
        }
        int roundOld = 0;
        int roundNew = 0;
        for (int i = 0; i < parallel; ++i) {
            updaters[i]->waitForFinished();
            const QByteArray target = UpdaterSandbox::readFile(boxes[i]->programDir() + "/big.bin");
            // A temporary file left beside the target shows the kill came during the replacement.
            if (QDir(boxes[i]->programDir()).entryList(QDir::Files).size() > 1)
                ++midReplacement;
            if (target == oldBytes)
                ++roundOld;
            else if (target == newBytes)
                ++roundNew;
            else
                FAIL() << "run " << done + i << ": the target is neither the old nor the new file ("
                       << target.size() << " bytes)";
        }
        sawOld += roundOld;
        sawNew += roundNew;
        centre += 20 * (roundOld - roundNew) / parallel;
    }
    std::cout << "killed " << runs << " runs: old file " << sawOld << ", new file " << sawNew
              << ", " << midReplacement << " of them during the replacement\n";
}

} // namespace
