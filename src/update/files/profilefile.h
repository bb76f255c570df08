#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// An INI ("profile") file read as Windows reads one: section and key names compare without regard
// to case, the first of two equal names wins, blanks around names and values are dropped and one
// pair of matching quotes around a value is removed. Lines outside a section, comment lines (';')
// and lines without '=' hold nothing.
class ProfileFile {
public:
    ProfileFile() = default;
    // Text without a byte-order mark is Windows-1252.
    static ProfileFile fromBytes(const QByteArray &bytes);
    // A file that cannot be read is an empty profile, as every key then has its default.
    static ProfileFile fromFile(const QString &path);

    bool hasSection(const QString &section) const;
    bool hasKey(const QString &section, const QString &key) const;
    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue = {}) const;
    // A decimal integer (sign allowed) that fits 32 bits; anything else gives the default.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    // True only for the integer 1.
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;

    // The decimal rule of readInteger, for callers that parse values of their own.
    static bool parseInteger(const QString &text, int *value);

private:
    QHash<QString, QHash<QString, QString>> m_sections;
};
