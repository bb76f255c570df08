#pragma once

#include <QString>

#include <curl/curl.h>

#include <memory>

// libcurl, opened on the first transfer instead of being linked: the program starts without
// loading it and the TLS and compression libraries it pulls in, and a machine without it still
// runs everything but the download.
struct CurlLibrary {
    CURLcode (*global_init)(long flags);
    CURL *(*easy_init)();
    CURLcode (*easy_setopt)(CURL *curl, CURLoption option, ...);
    CURLcode (*easy_getinfo)(CURL *curl, CURLINFO info, ...);
    void (*easy_cleanup)(CURL *curl);
    const char *(*easy_strerror)(CURLcode code);
    curl_slist *(*slist_append)(curl_slist *list, const char *text);
    void (*slist_free_all)(curl_slist *list);
    CURLM *(*multi_init)();
    CURLMcode (*multi_add_handle)(CURLM *multi, CURL *curl);
    CURLMcode (*multi_remove_handle)(CURLM *multi, CURL *curl);
    CURLMcode (*multi_perform)(CURLM *multi, int *running);
    CURLMsg *(*multi_info_read)(CURLM *multi, int *queued);
    CURLMcode (*multi_poll)(CURLM *multi, curl_waitfd extra[], unsigned int count, int timeoutMs,
                            int *ready);
    CURLMcode (*multi_cleanup)(CURLM *multi);

    // Opens the named library and finds every function above; null, with the reason in
    // errorText, when the library or one of them is missing. The library stays loaded.
    static std::unique_ptr<CurlLibrary> open(const char *fileName, QString *errorText);

    // The system's libcurl, opened and initialised once for the whole process; null when it
    // cannot be, with the reason in errorText.
    static const CurlLibrary *instance(QString *errorText);
};
