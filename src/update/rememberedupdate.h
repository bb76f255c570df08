#pragma once

#include <QDateTime>
#include <QString>

// What the update component keeps between runs under one registry key: the date of the last
// update (values LastDate and LastTime) and the control-file address an update redirected to
// (LastURL).
class RememberedUpdate {
public:
    RememberedUpdate(QString registryFile, QString keyPath);

    // The stored date plus the stored time; 1 January 1980 for a date that is missing or does
    // not parse.
    QDateTime lastDate() const;
    // Stores the date, and the time unless it is midnight.
    void setLastDate(const QDateTime &date);
    QString lastUrl() const;
    void setLastUrl(const QString &url);

private:
    QString value(const QString &name) const;
    void setValue(const QString &name, const QString &value);

    QString m_file;
    QString m_key;
};
