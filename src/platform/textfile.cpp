/*
 * Reads the program's plain-text data files. readBytes opens a path through toFileSystemPath,
 * decode picks an encoding from a leading mark and cuts the text at its first NUL, and splitLines
 * breaks it at any line ending; readLines chains the three. encodeUtf8 goes the other way, turning
 * stray surrogate halves into U+FFFD before encoding.
 */
#include "textfile.h"

#include "filesystempath.h"

#include <QFile>
#include <QStringDecoder>

namespace TextFile {

QString decode(const QByteArray &bytes)
{
    QStringDecoder::Encoding encoding = QStringDecoder::System;
    qsizetype skip = 0;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        encoding = QStringDecoder::Utf8;
        skip = 3;
    } else if (bytes.startsWith("\xFF\xFE")) {
        encoding = QStringDecoder::Utf16LE;
        skip = 2;
    } else if (bytes.startsWith("\xFE\xFF")) {
        encoding = QStringDecoder::Utf16BE;
        skip = 2;
    }

    // The mark is sliced off, so it never reaches the text as a character.
    const QByteArrayView body = QByteArrayView(bytes).sliced(skip);
    QString text;
    if (skip == 0) {
        // No mark: 8-bit text in the Windows code page of the data files.
        QStringDecoder cp1252("windows-1252");
        text = cp1252.isValid() ? cp1252.decode(body) : QString::fromLatin1(body);
    } else {
        QStringDecoder decoder(encoding);
        text = decoder.decode(body);
    }

    // The NUL is looked for in the decoded text, so the zero bytes inside UTF-16 characters do not
    // cut it; only a NUL character does.
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    return text;
}

QStringList splitLines(QStringView text)
{
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.sliced(start, i - start).toString());
            // CR LF counts as one break: "a\r\nb\n" gives "a", "b", while "a\n\nb" gives "a", "",
            // "b".
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    if (start < n)
        lines.append(text.sliced(start).toString());
    return lines;
}

QByteArray encodeUtf8(QStringView text)
{
    QString whole;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        // The text is copied only at the first lone half; when there is none, `whole` stays null
        // and `text` is encoded as it is, so "A" followed by a high half with nothing after it
        // gives "A" and U+FFFD.
        if (whole.isNull())
            whole = text.toString();
        whole[i] = QChar::ReplacementCharacter;
    }
    return whole.isNull() ? text.toUtf8() : whole.toUtf8();
}

QByteArray readBytes(const QString &path, const QString &folder)
{
    QFile file(toFileSystemPath(path, folder));
    if (!file.open(QIODevice::ReadOnly))
        throwCannotOpenFile(path, file.errorString(), folder);
    return file.readAll();
}

QStringList readLines(const QString &path, const QString &folder)
{
    return splitLines(decode(readBytes(path, folder)));
}

} // namespace TextFile
