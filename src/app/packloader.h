#pragma once

#include "packlibrary.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

class QThread;

// Finds the installed packs on a worker thread, so that neither the window's first paint nor a
// first read of a large pack waits for it. The results and the progress arrive on the thread the
// loader lives on.
class PackLoader : public QObject {
    Q_OBJECT
public:
    using Progress = std::function<void(int done, int total, const QString &text)>;
    using Scan = std::function<QList<PackInfo>(const QStringList &paths, const Progress &progress)>;

    // `scan` runs on the worker thread; by default scanPacks() into the user's cache.
    explicit PackLoader(QObject *parent = nullptr, Scan scan = {});
    // Waits for a running scan, whose thread must not outlive it; a first read of many packs can
    // take seconds, and ending the program then waits for it.
    ~PackLoader() override;

    // Scans `paths`. A call while a scan runs takes effect when that one ends; only the latest
    // paths are scanned then.
    void start(const QStringList &paths);
    bool isScanning() const { return m_thread != nullptr; }
    // The packs of the last scan that finished.
    const QList<PackInfo> &packs() const { return m_packs; }
    // Their device folders, in order.
    QStringList dataFolders() const;

signals:
    void progress(int done, int total, const QString &text);
    void finished();

private:
    void run(const QStringList &paths);
    void scanEnded(const QList<PackInfo> &packs);

    Scan m_scan;
    QThread *m_thread = nullptr;
    std::optional<QStringList> m_pending;
    QList<PackInfo> m_packs;
};
