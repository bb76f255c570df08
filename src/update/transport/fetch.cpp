/*
 * Runs one blocking download by hand-driving libcurl. fetchUrl checks the URL and scheme, then
 * loops with one pass per URL. Each pass builds a fresh easy handle and a Transfer that the
 * header, body and progress callbacks share, then runs it through perform's multi-handle wait
 * loop. Afterwards the flags the callbacks set, the HTTP status and the curl code are turned into
 * one FetchError. Redirects are not left to libcurl: a 3xx with a Location starts another pass on
 * the resolved URL after its scheme is checked. A refused FTP start folder starts another pass
 * without the CWD.
 */
#include "fetch.h"

#include <QElapsedTimer>
#include <QUrl>

#include "curllibrary.h"

#include <memory>

namespace {

// Frees handles through the CurlLibrary function table so unique_ptr can own them; the slist and
// multi deleters below follow the same pattern.
struct CurlDeleter {
    const CurlLibrary *api;
    void operator()(CURL *curl) const { api->easy_cleanup(curl); }
};
struct SlistDeleter {
    const CurlLibrary *api;
    void operator()(curl_slist *list) const { api->slist_free_all(list); }
};
struct MultiDeleter {
    const CurlLibrary *api;
    void operator()(CURLM *multi) const { api->multi_cleanup(multi); }
};

// After the announced length has arrived, a server that keeps the connection open despite
// "Connection: close" is given this long to show that nothing more follows.
constexpr qint64 completeGraceMs = 1000;

// Compares against lower-case names, so the caller lowers the scheme first, as fetchUrl does.
bool isAllowedScheme(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("ftp") || scheme == QLatin1String("file");
}

bool isHttpScheme(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool sameServer(const QUrl &a, const QUrl &b)
{
    return a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == QLatin1String("https") ? 443 : 80) ==
               b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

// "Basic " + Base64 of user:password, each character's low byte.
QByteArray basicAuthorization(const QString &user, const QString &password)
{
    const QString pair = user + QLatin1Char(':') + password;
    QByteArray bytes;
    bytes.reserve(pair.size());
    // Only the low byte of each UTF-16 unit is kept, so U+0141 becomes 0x41 ('A').
    for (const QChar c : pair)
        bytes.append(char(c.unicode() & 0xFF));
    // Returns the whole header line for addHeader; user "a" and password "b" give "a:b", Base64
    // "YTpi".
    return "Authorization: Basic " + bytes.toBase64();
}

// One request: the state its callbacks share.
struct Transfer {
    // The raw pointers are borrowed from fetchUrl's pass and live for as long as perform runs.
    const CurlLibrary *api = nullptr;
    CURL *curl = nullptr;
    DownloadSink *sink = nullptr;
    const FetchOptions *options = nullptr;
    bool http = false;
    bool bodyStarted = false;
    // -1 means no length is known. Each HTTP status line resets it, so a redirect's or an interim
    // response's length never applies to the final body.
    qint64 announced = -1;
    // Bytes accepted by the sink. It starts from result.received, so the count carries across
    // passes.
    qint64 received = 0;
    QByteArray location;
    QByteArray lastFtpReply; // the FTP server's last error reply, e.g. "550 No such file"
    // sinceData runs from the start of the pass and restarts only on body data. stallWindow and
    // stallWindowStart hold the current stall window and the value of received when that window
    // began.
    QElapsedTimer sinceData;
    QElapsedTimer stallWindow;
    qint64 stallWindowStart = 0;

    // Each flag records why a callback made libcurl abort. libcurl then reports only a generic
    // write or callback code, so fetchUrl reads these flags first.
    bool stoppedForStatus = false;
    bool cancelled = false;
    bool overlong = false;
    bool tooLarge = false;
    bool sinkFailed = false;
    bool receiveTimedOut = false;
    bool stalled = false;
    bool completeEarly = false;
};

// Reports every byte as consumed, so parsing a header never aborts the transfer.
size_t onHeader(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    // trimmed() drops the CRLF and any padding, so the prefix tests below see the name first.
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    // FTP replies come through here; a 4xx or 5xx one says best why a transfer failed.
    if (!t->http && line.size() > 4 && (line[0] == '4' || line[0] == '5') && line[1] >= '0' &&
        line[1] <= '9')
        t->lastFtpReply = line;
    if (line.startsWith("HTTP/")) {
        t->announced = -1; // a new response (after a redirect or an interim one)
        t->location.clear();
    } else if (line.size() > 9 && line.left(9).compare("location:", Qt::CaseInsensitive) == 0) {
        t->location = line.mid(9).trimmed();
    } else if (line.size() > 15 &&
               line.left(15).compare("content-length:", Qt::CaseInsensitive) == 0) {
        bool ok = false;
        // A value that fails to parse or is negative leaves announced unchanged, which is -1 after
        // the status line.
        const qint64 length = line.mid(15).trimmed().toLongLong(&ok);
        if (ok && length >= 0)
            t->announced = length;
    }
    return size * count;
}

// libcurl calls this with body data. If it returns less than total, libcurl aborts with a write
// error, and the flag set just before that explains the abort. The first call decides, from the
// status, whether the body may reach the sink at all.
size_t onBody(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t total = size * count;
    if (!t->bodyStarted) {
        t->bodyStarted = true;
        long status = 0;
        t->api->easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
        // Error pages and redirect bodies never reach the sink.
        if (t->http && status >= 300) {
            t->stoppedForStatus = true;
            return 0;
        }
        // For ftp and file the length comes from libcurl's own info rather than from onHeader;
        // libcurl gives -1 when it does not know it.
        if (!t->http) {
            curl_off_t length = -1;
            t->api->easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            t->announced = length >= 0 ? qint64(length) : -1;
        }
    }
    // Every call restarts sinceData, so the receive time-out and the completion grace are both
    // measured from the last body bytes.
    t->sinceData.restart();
    size_t done = 0;
    while (done < total) {
        // The data is cut into pieces of at most fetchBlockSize, so the sink and the progress
        // callback never see more than 4096 bytes at once.
        qint64 block = qMin<qint64>(qint64(total - done), fetchBlockSize);
        // Example: with 10000 announced, 8192 received and 4096 arriving, the piece is cut to 1808
        // and overlong is set. Those 1808 bytes are still written, then the call returns 0.
        if (t->announced >= 0 && t->received + block > t->announced) {
            block = t->announced - t->received;
            t->overlong = true;
        } else if (t->announced < 0 && t->received + block > t->options->maxUnannouncedBytes) {
            t->tooLarge = true;
            return 0;
        }
        // A piece of 0 happens when received already equals announced and more data arrives;
        // nothing is written and the overlong return follows.
        if (block > 0) {
            if (!t->sink->write(data + done, block)) {
                t->sinkFailed = true;
                return 0;
            }
            t->received += block;
            done += size_t(block);
            // Progress sees received after this piece has been counted, and announced as -1 when
            // no length is known.
            if (t->options->progress && !t->options->progress(t->received, t->announced)) {
                t->cancelled = true;
                return 0;
            }
        }
        // Once the allowed remainder is written, returning 0 ends the transfer instead of silently
        // dropping the rest.
        if (t->overlong)
            return 0;
    }
    return total;
}

// libcurl's transfer-info callback, which ignores libcurl's counters and uses Transfer's.
// Returning 1 aborts with CURLE_ABORTED_BY_CALLBACK. Cancel, the receive time-out, the stall guard
// and early completion are checked in that order.
int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto *t = static_cast<Transfer *>(user);
    if (t->options->cancelFlag && t->options->cancelFlag->load()) {
        t->cancelled = true;
        return 1;
    }
    // sinceData only restarts on body data, so time spent connecting or reading headers also
    // counts toward this limit.
    if (t->options->receiveTimeoutMs > 0 && t->sinceData.elapsed() > t->options->receiveTimeoutMs) {
        t->receiveTimedOut = true;
        return 1;
    }
    if (t->options->receiveTimeoutMs <= 0) {
        // Fewer than one byte per second over a whole window counts as a dead transfer.
        const qint64 window = qint64(qMax(1, t->options->stallSeconds));
        // With stallSeconds 60 the window is 60 s: if fewer than 60 bytes arrived in it, the
        // transfer is stalled; otherwise a new window starts at the current count. Zero or a
        // negative stallSeconds gives a 1 s window.
        if (t->stallWindow.elapsed() >= window * 1000) {
            if (t->received - t->stallWindowStart < window) {
                t->stalled = true;
                return 1;
            }
            t->stallWindow.restart();
            t->stallWindowStart = t->received;
        }
    }
    // Applies only to HTTP with the whole announced body received and no data for more than
    // completeGraceMs. fetchUrl accepts this abort as success.
    if (t->http && t->announced >= 0 && t->received == t->announced && t->bodyStarted &&
        t->sinceData.elapsed() > completeGraceMs) {
        t->completeEarly = true;
        return 1;
    }
    return 0;
}

// Maps libcurl codes to coarse FetchError classes. Any code not listed, including write and
// callback aborts, becomes Transfer; fetchUrl handles those through the Transfer flags before it
// gets here.
FetchError errorFor(CURLcode code)
{
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
        return FetchError::UnsupportedScheme;
    case CURLE_URL_MALFORMAT:
        return FetchError::BadUrl;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_PORT_FAILED:
        return FetchError::Connect;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return FetchError::Certificate;
    case CURLE_LOGIN_DENIED:
        return FetchError::Login;
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_FILE_COULDNT_READ_FILE:
        return FetchError::NotFound;
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_ACCEPT_TIMEOUT:
        return FetchError::TimedOut;
    case CURLE_PARTIAL_FILE:
        return FetchError::ShortBody;
    default:
        return FetchError::Transfer;
    }
}

// The cancel flag is read on every call. waiting() runs at most once per fetchWaitSliceMs, and the
// timer restarts before the call, so the spacing is measured from one call's start to the next.
bool cancelRequested(const FetchOptions &options, QElapsedTimer &sinceWaiting)
{
    if (options.cancelFlag && options.cancelFlag->load())
        return true;
    if (!options.waiting || sinceWaiting.elapsed() < fetchWaitSliceMs)
        return false;
    sinceWaiting.restart();
    return !options.waiting();
}

// The transfer in short waits: libcurl's own progress callback can be a second apart while a
// server sends nothing, which is too slow for a cancel from a window.
CURLcode perform(CURL *h, Transfer &t)
{
    const CurlLibrary *api = t.api;
    // A private multi handle carries only this easy handle, so multi_poll can wait on its sockets
    // with a bounded time-out.
    std::unique_ptr<CURLM, MultiDeleter> multi(api->multi_init(), MultiDeleter{api});
    // A setup failure is reported as CURLE_OUT_OF_MEMORY, which errorFor turns into Transfer.
    if (!multi || api->multi_add_handle(multi.get(), h) != CURLM_OK)
        return CURLE_OUT_OF_MEMORY;
    QElapsedTimer sinceWaiting;
    sinceWaiting.start();
    CURLcode code = CURLE_OK;
    for (;;) {
        int running = 0;
        const CURLMcode step = api->multi_perform(multi.get(), &running);
        if (step != CURLM_OK) {
            code = step == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_FAILED_INIT;
            break;
        }
        bool done = false;
        int queued = 0;
        // Drains every queued message; only the DONE message for this handle carries the result.
        while (const CURLMsg *message = api->multi_info_read(multi.get(), &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == h) {
                code = message->data.result;
                done = true;
            }
        }
        // If nothing is running and no DONE message came, code stays CURLE_OK.
        if (done || running == 0)
            break;
        // This check sits between steps, so a cancel takes effect within about one wait slice even
        // when libcurl calls no callback.
        if (cancelRequested(*t.options, sinceWaiting)) {
            t.cancelled = true;
            code = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        // Returns early on socket activity, otherwise after fetchWaitSliceMs.
        if (api->multi_poll(multi.get(), nullptr, 0, fetchWaitSliceMs, nullptr) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
    }
    // The easy handle is detached before MultiDeleter frees the multi handle, and it stays alive
    // for fetchUrl's easy_getinfo calls.
    api->multi_remove_handle(multi.get(), h);
    return code;
}

// One pass's outcome: the curl code, its text, the status code and the absolute redirect target,
// if any.
struct Attempt {
    CURLcode code = CURLE_OK;
    QString curlText;
    long status = 0;
    QString redirectUrl;
};

} // namespace

// Checks the URL once, then loops; every pass ends in a return or a continue. failWith returns a
// copy of result with the error set, so the status, counts and final URL from the last pass stay
// in failure results.
FetchResult fetchUrl(const QString &url, DownloadSink &sink, const FetchOptions &options)
{
    FetchResult result;
    auto failWith = [&result](FetchError error, const QString &text) {
        result.error = error;
        result.errorText = text;
        return result;
    };

    const QUrl original(url);
    // A URL without a scheme, such as "example.org/file", is relative and is refused as BadUrl
    // rather than taken as a path.
    if (!original.isValid() || original.scheme().isEmpty() || original.isRelative())
        return failWith(FetchError::BadUrl, QStringLiteral("Not a valid URL: %1").arg(url));
    const QString scheme = original.scheme().toLower();
    if (!isAllowedScheme(scheme))
        return failWith(
            FetchError::UnsupportedScheme,
            QStringLiteral("The scheme \"%1\" is not supported").arg(original.scheme()));

    QString loadError;
    // When no library is returned, the text instance() left in loadError becomes the error.
    const CurlLibrary *api = CurlLibrary::instance(&loadError);
    if (!api)
        return failWith(FetchError::Transfer, loadError);
    QUrl current = original;
    // The fully encoded form is what libcurl is given and what finalUrl reports.
    QString currentText = original.toString(QUrl::FullyEncoded);
    int redirects = 0;
    // The start folder applies only when the first URL is ftp. Redirects only lead to http or
    // https, so it is never used after one.
    bool useStartFolder = scheme == QLatin1String("ftp") && !options.ftpStartFolder.isEmpty();
    for (;;) {
        const QString currentScheme = current.scheme().toLower();
        const bool http = isHttpScheme(currentScheme);
        // A fresh easy handle for each pass, so no option or header from an earlier URL carries
        // over.
        std::unique_ptr<CURL, CurlDeleter> curl(api->easy_init(), CurlDeleter{api});
        if (!curl)
            return failWith(FetchError::Transfer, QStringLiteral("Cannot start a transfer"));
        CURL *h = curl.get();
        Transfer t;
        t.api = api;
        t.curl = h;
        t.sink = &sink;
        t.options = &options;
        t.http = http;
        // The count carries on from the previous pass, and the first stall window is measured from
        // it.
        t.received = result.received;
        t.sinceData.start();
        t.stallWindow.start();
        t.stallWindowStart = t.received;

        // libcurl writes its detailed message here during perform, so the buffer lives until the
        // text is read afterwards.
        char errorBuffer[CURL_ERROR_SIZE] = {};
        const QByteArray urlBytes = currentText.toUtf8();
        api->easy_setopt(h, CURLOPT_URL, urlBytes.constData());
        // libcurl is limited to the same four schemes that isAllowedScheme accepts.
        api->easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https,ftp,file");
        // Redirects are followed by this loop instead, so each hop's scheme and credentials can be
        // checked.
        api->easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
        // Stops libcurl from using signals, for example for DNS time-outs.
        api->easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        api->easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
        api->easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
        api->easy_setopt(h, CURLOPT_HEADERDATA, &t);
        api->easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
        api->easy_setopt(h, CURLOPT_WRITEDATA, &t);
        // Turns on the transfer-info callback; without it onProgress would never run.
        api->easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        api->easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
        api->easy_setopt(h, CURLOPT_XFERINFODATA, &t);
        if (options.connectTimeoutMs > 0)
            api->easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(options.connectTimeoutMs));
        const QByteArray agent = options.userAgent.toUtf8();
        if (!agent.isEmpty())
            api->easy_setopt(h, CURLOPT_USERAGENT, agent.constData());
        const QByteArray proxy = options.proxy.toUtf8();
        const QByteArray proxyUser = options.proxyUser.toUtf8();
        const QByteArray proxyPassword = options.proxyPassword.toUtf8();
        // An empty proxy sets nothing, so libcurl's default behaviour applies.
        if (!proxy.isEmpty())
            api->easy_setopt(h, CURLOPT_PROXY, proxy.constData());
        if (!proxyUser.isEmpty()) {
            api->easy_setopt(h, CURLOPT_PROXYUSERNAME, proxyUser.constData());
            api->easy_setopt(h, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
        }
        if (!options.verifyCertificates) {
            api->easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 0L);
            api->easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 0L);
        }

        // The header list is owned for the whole pass and freed only after perform.
        std::unique_ptr<curl_slist, SlistDeleter> headers(nullptr, SlistDeleter{api});
        auto addHeader = [&headers, api](const QByteArray &line) {
            // slist_append returns the list's head, which the unique_ptr takes back.
            headers.reset(api->slist_append(headers.release(), line.constData()));
        };
        const QByteArray user = options.user.toUtf8();
        const QByteArray password = options.password.toUtf8();
        QByteArray quote;
        std::unique_ptr<curl_slist, SlistDeleter> quotes(nullptr, SlistDeleter{api});
        if (http) {
            // Fixes HTTP/1.1, where "Connection: close" makes the connection's end the end of the
            // body.
            api->easy_setopt(h, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
            addHeader("Cache-Control: no-cache");
            addHeader("Pragma: no-cache");
            // The body ends where the server closes, so a body longer than announced shows.
            addHeader("Connection: close");
            // libcurl reads on to the close instead of stopping at Content-Length; onBody enforces
            // the announced length itself.
            api->easy_setopt(h, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
            // Credentials go only to the server they were given for.
            if ((!options.user.isEmpty() || !options.password.isEmpty()) &&
                sameServer(current, original))
                addHeader(basicAuthorization(options.user, options.password));
            // Setting POSTFIELDS makes the request a POST. libcurl does not copy that data, so the
            // body has to live in options for the whole call.
            if (options.postBody) {
                addHeader("Content-Type: " + options.postContentType);
                api->easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                                 curl_off_t(options.postBody->size()));
                api->easy_setopt(h, CURLOPT_POSTFIELDS, options.postBody->constData());
            }
            // The list is handed to libcurl only after the last append, since an append can change
            // its head.
            api->easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
        } else if (currentScheme == QLatin1String("ftp")) {
            // Both values are needed for a login; otherwise libcurl logs in anonymously.
            if (!options.user.isEmpty() && !options.password.isEmpty()) {
                api->easy_setopt(h, CURLOPT_USERNAME, user.constData());
                api->easy_setopt(h, CURLOPT_PASSWORD, password.constData());
            }
            // A null value keeps passive mode; "-" asks for an active connection on the default
            // address.
            api->easy_setopt(h, CURLOPT_FTPPORT, options.ftpPassive ? nullptr : "-");
            if (useStartFolder) {
                // CURLOPT_QUOTE sends this CWD after login and before the transfer. quote and
                // quotes stay alive until perform returns.
                quote = "CWD " + options.ftpStartFolder.toUtf8();
                quotes.reset(api->slist_append(nullptr, quote.constData()));
                api->easy_setopt(h, CURLOPT_QUOTE, quotes.get());
            }
        }

        Attempt attempt;
        attempt.code = perform(h, t);
        // Prefers the detailed text from errorBuffer, else libcurl's generic text for the code.
        attempt.curlText =
            QString::fromUtf8(errorBuffer[0] ? errorBuffer : api->easy_strerror(attempt.code));
        api->easy_getinfo(h, CURLINFO_RESPONSE_CODE, &attempt.status);
        // Read from the header, since the transfer stops before a redirect's body.
        if (http && !t.location.isEmpty())
            attempt.redirectUrl =
                current.resolved(QUrl(QString::fromUtf8(t.location))).toString(QUrl::FullyEncoded);
        // These fields are refreshed on every pass, so any return reports the last pass.
        result.status = attempt.status;
        result.received = t.received;
        result.contentLength = t.announced;
        result.finalUrl = currentText;

        // CURLE_QUOTE_ERROR here means the CWD was refused. The pass runs again without it, once,
        // since useStartFolder is now false, and the redirect count is untouched.
        if (useStartFolder && attempt.code == CURLE_QUOTE_ERROR) {
            // A missing start folder is reported, and the file is looked for where the login lands.
            result.ftpStartFolderFailed = true;
            useStartFolder = false;
            continue;
        }
        // The flags are checked before the curl code, since an abort from a callback carries only
        // a generic code.
        if (t.cancelled)
            return failWith(FetchError::Cancelled, QStringLiteral("The download was cancelled"));
        if (t.sinkFailed)
            return failWith(FetchError::Sink, sink.errorString());
        if (t.receiveTimedOut)
            return failWith(
                FetchError::TimedOut,
                QStringLiteral("No data arrived for %1 ms").arg(options.receiveTimeoutMs));
        if (t.stalled)
            return failWith(FetchError::TimedOut,
                            QStringLiteral("Fewer than 1 byte per second arrived for %1 s")
                                .arg(qMax(1, options.stallSeconds)));
        if (t.overlong)
            return failWith(FetchError::OverlongBody,
                            QStringLiteral("The server sent more than the announced %1 bytes")
                                .arg(t.announced));
        if (t.tooLarge)
            return failWith(
                FetchError::TooLarge,
                QStringLiteral("The download exceeds %1 bytes without an announced length")
                    .arg(options.maxUnannouncedBytes));

        // A 3xx response without a Location is not followed; it ends up as HttpStatus below.
        if (http && attempt.status >= 300 && attempt.status < 400 &&
            !attempt.redirectUrl.isEmpty()) {
            // With maxRedirects 5, the sixth redirect fails.
            if (++redirects > options.maxRedirects)
                return failWith(FetchError::Redirect,
                                QStringLiteral("More than %1 redirects").arg(options.maxRedirects));
            const QUrl next(attempt.redirectUrl);
            const QString nextScheme = next.scheme().toLower();
            // Only http and https targets are accepted, so a redirect to ftp or file fails here.
            if (!next.isValid() || !isHttpScheme(nextScheme))
                return failWith(
                    FetchError::Redirect,
                    QStringLiteral("Redirect to a refused address: %1").arg(attempt.redirectUrl));
            // Going from http to https is allowed; only a step down is refused.
            if (currentScheme == QLatin1String("https") && nextScheme == QLatin1String("http"))
                return failWith(FetchError::Redirect,
                                QStringLiteral("Redirect from https to http refused: %1")
                                    .arg(attempt.redirectUrl));
            current = next;
            currentText = attempt.redirectUrl;
            continue;
        }
        // Also covers a 3xx response that has no Location.
        if (http && attempt.status >= 300)
            return failWith(FetchError::HttpStatus,
                            QStringLiteral("HTTP status %1").arg(attempt.status));

        // With the whole announced body in hand, a server that ends the connection abruptly (or
        // not at all) has still delivered it.
        const bool complete = t.announced >= 0 && t.received == t.announced;
        // Example: 1000 announced and 1000 received, then the server resets the connection
        // (CURLE_RECV_ERROR) or holds it open until the grace abort; both count as success.
        if (attempt.code != CURLE_OK &&
            !(http && complete && (t.completeEarly || attempt.code == CURLE_RECV_ERROR)))
            return failWith(errorFor(attempt.code), t.lastFtpReply.isEmpty()
                                                        ? attempt.curlText
                                                        : QString::fromUtf8(t.lastFtpReply));
        // Because the content length is ignored, a clean close after 600 of 1000 bytes returns
        // CURLE_OK; this check makes it ShortBody.
        if (t.announced >= 0 && t.received < t.announced)
            return failWith(
                FetchError::ShortBody,
                QStringLiteral("Received %1 of %2 bytes").arg(t.received).arg(t.announced));
        return result;
    }
}
