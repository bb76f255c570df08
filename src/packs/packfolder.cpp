/*
 * Serves a pack installed as a folder: the constructor picks the index file once, lastModified
 * takes its time from that index, and openFile reads any file below the root after checkedName has
 * screened the name.
 */
#include "packfolder.h"

#include "orvexerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

PackFolder::PackFolder(QString root) : m_root(std::move(root))
{
    // With several .pdsc files at the root, the first by name wins; with none, the index name
    // stays empty.
    const QStringList indexes =
        QDir(m_root).entryList({QStringLiteral("*.pdsc")}, QDir::Files, QDir::Name);
    if (!indexes.isEmpty())
        m_indexName = indexes.first();
}

QDateTime PackFolder::lastModified() const
{
    // With no index, "." resolves to the root, so the folder's own time is used.
    return QFileInfo(
               QDir(m_root).filePath(m_indexName.isEmpty() ? QStringLiteral(".") : m_indexName))
        .lastModified();
}

std::unique_ptr<QIODevice> PackFolder::openFile(const QString &relative)
{
    const QString name = checkedName(relative);
    auto file = std::make_unique<QFile>(QDir(m_root).filePath(name));
    if (!file->open(QIODevice::ReadOnly))
        throw OrvexError(
            QStringLiteral("%1: cannot open: %2").arg(displayPath(name), file->errorString()));
    return file;
}
