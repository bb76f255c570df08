#pragma once

#include "packsource.h"

struct zip;

// A downloaded pack: a .atpack file, which is a zip archive of the pack's folder. Members are
// read as streams straight from the archive, so a reader that stops early inflates no more.
class PackArchive : public PackSource {
public:
    // Throws OrvexError "<archive>: <why>" when the file is not a readable zip archive.
    explicit PackArchive(QString file);
    ~PackArchive() override;
    PackArchive(const PackArchive &) = delete;
    PackArchive &operator=(const PackArchive &) = delete;

    QString path() const override { return m_file; }
    QString indexName() const override { return m_indexName; }
    QDateTime lastModified() const override;
    std::unique_ptr<QIODevice> openFile(const QString &relative) override;

private:
    QString m_file;
    QString m_indexName;
    zip *m_zip = nullptr;
};
