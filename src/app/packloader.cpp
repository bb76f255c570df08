/*
 * Runs one pack scan at a time on a low-priority worker thread, sending progress and the result
 * back to this object through queued calls. A start during a scan keeps only the latest paths.
 * When the current scan ends, its result is dropped and the kept paths are scanned.
 */
#include "packloader.h"

#include <QThread>
#include <utility>

PackLoader::PackLoader(QObject *parent, Scan scan) : QObject(parent), m_scan(std::move(scan))
{
    // Without a scan function the default scanPacks is used.
    if (!m_scan) {
        m_scan = [](const QStringList &paths, const Progress &progress) {
            return scanPacks(paths, progress);
        };
    }
}

PackLoader::~PackLoader()
{
    if (m_thread) {
        // Blocks until a running scan returns.
        m_thread->wait();
        delete m_thread;
    }
}

void PackLoader::start(const QStringList &paths)
{
    // Replaces any paths already waiting.
    if (m_thread)
        m_pending = paths;
    else
        run(paths);
}

QStringList PackLoader::dataFolders() const
{
    QStringList folders;
    for (const PackInfo &pack : m_packs)
        folders.append(pack.dataFolder);
    return folders;
}

void PackLoader::run(const QStringList &paths)
{
    // The worker reaches this object only through queued calls, which Qt drops once it is gone.
    m_thread = QThread::create([this, paths, scan = m_scan] {
        const Progress report = [this](int done, int total, const QString &text) {
            QMetaObject::invokeMethod(
                this, [this, done, total, text] { emit progress(done, total, text); },
                Qt::QueuedConnection);
        };
        QList<PackInfo> packs = scan(paths, report);
        QMetaObject::invokeMethod(
            this, [this, packs = std::move(packs)] { scanEnded(packs); }, Qt::QueuedConnection);
    });
    m_thread->start(QThread::LowPriority);
}

void PackLoader::scanEnded(const QList<PackInfo> &packs)
{
    // The worker posted this as its last step, so the wait is short and the thread can then be
    // deleted.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    if (m_pending) {
        // The superseded scan's result is discarded; finished is emitted only for the latest
        // paths.
        run(*std::exchange(m_pending, std::nullopt));
        return;
    }
    m_packs = packs;
    emit finished();
}
