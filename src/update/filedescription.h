#pragma once

#include <QList>
#include <QString>

// One file of an update, as a file<n> section of the control file describes it.
struct TFileDescription {
    bool Compressed = false;
    int NewCheckSum = -1;
    int NewSize = 0;
    QString URL;
    QString TargetDir;
    QString LocalVersion;
    QString NewVersion;
    QString Description;
    QString NewCustomVer;
    int FileSize = 0;
    QString NewDate;
    QString NewTime;
    bool Mandatory = false;
    bool Preselect = true;
    bool Hidden = false;
    bool Selected = false;
    // Optional SHA-256 digest of the download (64 hexadecimal digits); empty = not checked.
    QString Sha256;
};

// The files of an update and the one being downloaded.
struct TFileList {
    QList<TFileDescription> items;
    int FActiveItem = 0;

    qint64 TotalSize() const
    {
        qint64 sum = 0;
        for (const TFileDescription &d : items)
            sum += d.FileSize;
        return sum;
    }
    qint64 CompletedSize() const
    {
        qint64 sum = 0;
        for (int i = 0; i < FActiveItem && i < items.size(); ++i)
            sum += items[i].FileSize;
        return sum;
    }
};
