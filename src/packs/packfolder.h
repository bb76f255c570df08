#pragma once

#include "packsource.h"

// An installed pack: a folder holding the index and the device files.
class PackFolder : public PackSource {
public:
    explicit PackFolder(QString root);

    QString path() const override { return m_root; }
    QString indexName() const override { return m_indexName; }
    QDateTime lastModified() const override;
    std::unique_ptr<QIODevice> openFile(const QString &relative) override;

private:
    QString m_root;
    QString m_indexName;
};
