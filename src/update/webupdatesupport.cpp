/*
 * Helpers shared by the update component. They convert paths, tidy folder and extension strings,
 * split downloaded text into lines, and identify a file by device and inode. httpOptions copies
 * the component's agent, proxy, certificate and timeout settings and installs whileWaiting, so
 * every wait in a transfer keeps the prompts responsive and checks for a cancel.
 */
#include "webupdatesupport.h"

#include "filesystempath.h"
#include "textfile.h"
#include "updateprompts.h"
#include "webupdate.h"

#include <QFile>

#include <sys/stat.h>

namespace WebUpdateSupport {

QString fs(const QString &path)
{
    return toFileSystemPath(path);
}

QString withTrailingBackslash(const QString &folder)
{
    // An empty folder stays empty rather than becoming "\". Either separator counts as a
    // terminator, so "C:/tmp/" is returned unchanged while "C:\tmp" becomes "C:\tmp\".
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('\\')) || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('\\');
}

QString upperExtension(const QString &name)
{
    // This takes the last dot, so "a.tar.gz" gives ".GZ". A dot in a folder name also counts when
    // the file name has none.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot).toUpper();
}

bool isRtf(const QByteArray &text)
{
    // Only the first five bytes are compared, without regard to case, so a leading byte-order mark
    // or space makes this false.
    return text.left(5).toLower() == "{\\rtf";
}

QStringList textLines(const QByteArray &text)
{
    return TextFile::splitLines(TextFile::decode(text));
}

std::optional<QStringList> optionalLines(const std::optional<QByteArray> &text)
{
    if (!text)
        return std::nullopt;
    return textLines(*text);
}

std::optional<std::pair<quint64, quint64>> fileIdentity(const QString &path)
{
    struct stat info {};
    // A path that stat cannot reach, such as a missing file, gives nullopt.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return std::make_pair(quint64(info.st_dev), quint64(info.st_ino));
}

std::function<bool()> whileWaiting(TWebUpdate &update)
{
    // The lambda holds the component by reference, so the function must not outlive that
    // TWebUpdate.
    return [&update] {
        if (update.prompts())
            update.prompts()->processEvents();
        // It starts from the component's own cancel state, which CheckProgressCancel may then set.
        // It returns true while the wait should go on.
        bool cancel = update.Cancelled();
        update.CheckProgressCancel(cancel);
        return !cancel;
    };
}

FetchOptions httpOptions(TWebUpdate &update)
{
    FetchOptions options;
    options.userAgent = update.Agent;
    options.proxy = update.Proxy;
    // Verification is on only for exactly ccEnable; any other CertCheck value turns it off.
    options.verifyCertificates = update.CertCheck == TWebUpdate::ccEnable;
    options.connectTimeoutMs = update.TimeOut;
    options.receiveTimeoutMs = update.ReceiveTimeOut;
    options.waiting = whileWaiting(update);
    return options;
}

} // namespace WebUpdateSupport
