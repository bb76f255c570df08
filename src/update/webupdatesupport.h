#pragma once

#include "fetch.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class TWebUpdate;

// Small helpers shared by the update component's source files; not part of its interface.
namespace WebUpdateSupport {

// A control file, what's-new text or licence is a few kilobytes; a larger one is not read.
constexpr qint64 maxTextFileSize = 16 * 1024 * 1024;

// The component's paths use '\'; the file system sees '/'.
QString fs(const QString &path);
QString withTrailingBackslash(const QString &folder);
// ".CAB" for "x.cab"; empty without a dot.
QString upperExtension(const QString &name);

bool isRtf(const QByteArray &text);
QStringList textLines(const QByteArray &text);
std::optional<QStringList> optionalLines(const std::optional<QByteArray> &text);

// Device and inode: which file a path names right now.
std::optional<std::pair<quint64, quint64>> fileIdentity(const QString &path);

// While a transfer waits for its server the windows keep working, so a cancel also stops a
// server that accepts and never answers.
std::function<bool()> whileWaiting(TWebUpdate &update);

// The options every HTTP transfer of the component starts from: its agent, proxy, certificate
// check and time limits, waiting as whileWaiting() does.
FetchOptions httpOptions(TWebUpdate &update);

} // namespace WebUpdateSupport
