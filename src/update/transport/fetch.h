#pragma once

#include "downloadsink.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

// One blocking download of a URL into a sink, over http, https, ftp or file; nothing else. The
// transport knows nothing of what it fetches: callers build the URL and decide what a result means.

enum class FetchError {
    None,
    BadUrl,            // not a URL at all
    UnsupportedScheme, // a scheme other than http, https, ftp, file
    Connect,           // host not found, connection refused, proxy failure
    Certificate,       // the server's certificate or the TLS handshake was refused
    Login,             // FTP login refused
    NotFound,          // FTP or file: no such file
    HttpStatus,        // a final HTTP status of 300 or more (see FetchResult::status)
    Redirect,          // too many redirects, or one to a refused scheme or from https to http
    TimedOut,          // connect or receive time-out, or the stall guard
    ShortBody,         // fewer bytes than announced
    OverlongBody,      // more bytes than announced: cut at the announced length
    TooLarge,          // no length announced and more than FetchOptions::maxUnannouncedBytes
    Cancelled,         // the progress callback or the cancel flag said stop
    Sink,              // the sink refused a block (see its errorString)
    Transfer,          // any other failure on the way
};

struct FetchOptions {
    QString userAgent;
    // Server credentials: HTTP Basic when either is set; FTP login when both are, else anonymous.
    QString user;
    QString password;
    QString proxy; // empty: the environment's proxy settings
    QString proxyUser;
    QString proxyPassword;
    bool verifyCertificates = true;
    int connectTimeoutMs = 0; // 0: the library's default
    // Above 0: give up when no byte arrives for this long. 0: give up when fewer than 1 byte per
    // second arrives for stallSeconds.
    int receiveTimeoutMs = 0;
    int stallSeconds = 60;
    qint64 maxUnannouncedBytes = qint64(1) << 30;
    int maxRedirects = 5;
    bool ftpPassive = false;
    QString ftpStartFolder; // changed into after login; the URL's path is then relative to it
    // HTTP only: when set, the request is a POST with this body and content type.
    std::optional<QByteArray> postBody;
    QByteArray postContentType = "application/x-www-form-urlencoded";
    // Called after every block of at most 4096 bytes: bytes so far, announced length (-1: none).
    // Returning false cancels.
    std::function<bool(qint64 received, qint64 total)> progress;
    // Read while waiting for data too, so a cancel takes effect on a silent server.
    const std::atomic_bool *cancelFlag = nullptr;
    // Called every fetchWaitSliceMs for as long as the transfer lasts, also while the server
    // sends nothing, so a window can handle its events and stop a hung request. Returning false
    // cancels.
    std::function<bool()> waiting;
};

struct FetchResult {
    FetchError error = FetchError::None;
    QString errorText;
    long status = 0;                   // last HTTP status or FTP reply code
    qint64 contentLength = -1;         // as announced; -1 when none was
    qint64 received = 0;               // bytes handed to the sink
    QString finalUrl;                  // after redirects
    bool ftpStartFolderFailed = false; // the start folder could not be entered; fetched without it
    bool ok() const { return error == FetchError::None; }
};

FetchResult fetchUrl(const QString &url, DownloadSink &sink, const FetchOptions &options = {});

// The blocks the progress callback sees.
constexpr qsizetype fetchBlockSize = 4096;
// How often FetchOptions::waiting and the cancel flag are looked at.
constexpr int fetchWaitSliceMs = 50;
