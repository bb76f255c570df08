/*
 * Resolves the {NAME} path macros of the control file. SpecialFolders::system supplies each
 * folder, macroFolder picks one by name, normaliseMacroFolder shapes it, and expandPrefixes
 * substitutes every macro in a text through a caller-given converter such as convertPrefix.
 */
#include "pathmacros.h"

#include "orvexerror.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

SpecialFolders SpecialFolders::system()
{
    SpecialFolders f;
    f.win = QStringLiteral("/");
    f.sys = QStringLiteral("/usr/lib");
    // Without an application object, the program's folder is unknown and the current folder stands
    // in for it.
    f.app =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    f.doc = !docs.isEmpty() && QFileInfo(docs).isDir() ? docs : QDir::tempPath();
    // The variable may be unset, which leaves pf empty. Like any empty folder, it is then expanded
    // to "." by normaliseMacroFolder.
    f.pf = qEnvironmentVariable("ProgramFiles");
    f.lad = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return f;
}

QString normaliseMacroFolder(const QString &folder)
{
    // A macro without a folder becomes the current folder.
    if (folder.isEmpty())
        return QStringLiteral(".");
    QString result = folder;
    if (!result.endsWith(QLatin1Char('\\')) && !result.endsWith(QLatin1Char('/')))
        result += QLatin1Char('\\');
    // A drive letter or a leading '/' makes the path rooted: only a bare root keeps its separator.
    const bool drive = result.size() >= 4 && result[1] == QLatin1Char(':');
    const bool rooted = result.size() >= 2 && result[0] == QLatin1Char('/');
    if (drive || rooted)
        result.chop(1);
    else
        result += QLatin1Char('.');
    return result;
}

std::optional<QString> macroFolder(const QString &upperName, const SpecialFolders &folders)
{
    if (upperName == QLatin1String("WIN"))
        return folders.win;
    if (upperName == QLatin1String("SYS"))
        return folders.sys;
    if (upperName == QLatin1String("APP"))
        return folders.app;
    if (upperName == QLatin1String("TMP"))
        return folders.tmp;
    if (upperName == QLatin1String("DOC"))
        return folders.doc;
    if (upperName == QLatin1String("PF"))
        return folders.pf;
    if (upperName == QLatin1String("LAD")) {
        if (folders.lad.isEmpty())
            throw OrvexError(
                QStringLiteral("Could not find Local Application Data folder location."));
        return folders.lad;
    }
    return std::nullopt;
}

QString convertPrefix(const QString &name, const SpecialFolders &folders)
{
    // An unknown name, or a known one with an empty folder, yields "." through
    // normaliseMacroFolder.
    return normaliseMacroFolder(macroFolder(name.toUpper(), folders).value_or(QString()));
}

QString expandPrefixes(const QString &text, const std::function<QString(const QString &)> &convert)
{
    QString result = text;
    qsizetype open = -1;
    qsizetype i = 0;
    // Each replacement is scanned again; a folder that names itself would never end.
    int replacements = 0;
    while (i < result.size()) {
        const QChar c = result[i];
        // A '{' seen while one is already open is kept as part of the name, so "{A{B}" asks
        // convert for "A{B".
        if (c == QLatin1Char('{') && open < 0) {
            open = i;
        } else if (c == QLatin1Char('}') && open >= 0) {
            const QString inserted = convert(result.mid(open + 1, i - open - 1).toUpper());
            // Once 1000 replacements are made, every later macro is left as written instead of
            // being expanded.
            if (!inserted.isEmpty() && ++replacements <= 1000) {
                result.replace(open, i - open + 1, inserted);
                // Scanning resumes at the start of the inserted text, so a folder holding its own
                // macro is expanded again.
                i = open;
                open = -1;
                continue;
            }
            // A name that converts to empty is left in the text, and the scan continues after its
            // '}'.
            open = -1;
        }
        ++i;
    }
    return result;
}
