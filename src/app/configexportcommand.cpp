/*
 * Exports the editor pane's lines to a file. exportToFile proposes a file name made of the loaded
 * device and an extension chosen by the document's lexer, then hands the picked path to exportTo.
 * exportTo writes through QSaveFile, so the target changes only when the commit succeeds, with the
 * bytes from encode. A failed open or commit becomes an OrvexError naming the absolute path and
 * Qt's reason.
 */
#include "configexportcommand.h"

#include "Unit1.h"
#include "configdocument.h"
#include "orvexerror.h"
#include "recentfolder.h"
#include "syntaxmemo.h"
#include "textfile.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

const QString Title = QStringLiteral("Export Configuration");
const QString AssemblerFilter = QStringLiteral("Assembler source (*.asm *.inc)");
const QString BasicFilter = QStringLiteral("BASIC program (*.bas)");
const QString CFilter = QStringLiteral("C source (*.c *.h)");

// Marked noreturn so each failing branch in exportTo ends here.
[[noreturn]] void throwCannotWrite(const QString &path, const QString &reason)
{
    throw OrvexError(QStringLiteral("Cannot create file \"%1\". %2")
                         .arg(QFileInfo(path).absoluteFilePath(), reason));
}

} // namespace

QString ConfigExportCommand::fileFilters()
{
    return AssemblerFilter + QStringLiteral(";;") + BasicFilter + QStringLiteral(";;") + CFilter +
           QStringLiteral(";;Text files (*.txt);;All files (*)");
}

QString ConfigExportCommand::suffixFor(const QString &lexer)
{
    // Lexer names compare case-insensitively; any lexer other than the assembler's and C's, an
    // empty one included, gets "bas".
    if (lexer.compare(QLatin1String("MPASM"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("asm");
    if (lexer.compare(ConfigDocument::CLexerName, Qt::CaseInsensitive) == 0)
        return QStringLiteral("c");
    return QStringLiteral("bas");
}

QByteArray ConfigExportCommand::encode(const QStringList &lines)
{
    QString text;
    // Each line, the last included, ends with a newline.
    for (const QString &line : lines)
        text += line + QLatin1Char('\n');
    // A character the code page lacks comes back as another one.
    QStringEncoder codePage("windows-1252");
    QByteArray bytes = codePage.encode(text);
    // A round trip that returns the same text proves every character exists in the code page;
    // otherwise the text goes out as UTF-8 behind the bytes EF BB BF.
    if (QStringDecoder("windows-1252").decode(bytes) == text)
        return bytes;
    return "\xEF\xBB\xBF" + TextFile::encodeUtf8(text);
}

void ConfigExportCommand::exportToFile()
{
    const QString suffix = suffixFor(m_form.document().lexer());
    const QString device = m_form.document().loadedDevice();
    const QString folder = RecentFolder::get();
    QFileDialog dialog(&m_form, Title,
                       device.isEmpty() ? folder : QDir(folder).filePath(device + '.' + suffix),
                       fileFilters());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    // The preselected filter matches the proposed extension.
    dialog.selectNameFilter(suffix == QLatin1String("asm") ? AssemblerFilter
                            : suffix == QLatin1String("c") ? CFilter
                                                           : BasicFilter);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    exportTo(path);
    // exportTo throws on failure, so the folder is remembered only after a successful write.
    RecentFolder::remember(path);
}

void ConfigExportCommand::exportTo(const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throwCannotWrite(path, file.errorString());
    file.write(encode(m_form.SyntaxMemo1->lines()));
    if (!file.commit())
        throwCannotWrite(path, file.errorString());
}
