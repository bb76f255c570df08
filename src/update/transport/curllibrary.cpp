/*
 * Loads libcurl at run time: open() maps a library and fills each function pointer of CurlLibrary
 * by symbol name, and instance() does that once per process for the system library and then runs
 * its global initialisation.
 */
#include "curllibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace {

// The soname of Debian's libcurl4 (OpenSSL), the package the program depends on.
constexpr char systemLibrary[] = "libcurl.so.4";

template <typename Function>
bool resolve(void *handle, const char *name, Function &function, QString *errorText)
{
    void *address = ::dlsym(handle, name);
    if (!address) {
        *errorText =
            QStringLiteral("%1 is missing from the download library").arg(QLatin1String(name));
        return false;
    }
    // dlsym gives a data pointer; the cast turns it into the field's function pointer type.
    function = reinterpret_cast<Function>(address);
    return true;
}

} // namespace

std::unique_ptr<CurlLibrary> CurlLibrary::open(const char *fileName, QString *errorText)
{
    // RTLD_NOW resolves the library's own symbols at load, so a broken library fails here rather
    // than during a transfer; RTLD_LOCAL keeps its symbols from serving libraries loaded later.
    void *handle = ::dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        *errorText =
            QStringLiteral("The download library %1 cannot be loaded: %2")
                .arg(QString::fromLocal8Bit(fileName), QString::fromLocal8Bit(::dlerror()));
        return nullptr;
    }
    auto library = std::make_unique<CurlLibrary>();
    // The && chain stops at the first missing function, leaving its name in errorText.
    const bool complete =
        resolve(handle, "curl_global_init", library->global_init, errorText) &&
        resolve(handle, "curl_easy_init", library->easy_init, errorText) &&
        resolve(handle, "curl_easy_setopt", library->easy_setopt, errorText) &&
        resolve(handle, "curl_easy_getinfo", library->easy_getinfo, errorText) &&
        resolve(handle, "curl_easy_cleanup", library->easy_cleanup, errorText) &&
        resolve(handle, "curl_easy_strerror", library->easy_strerror, errorText) &&
        resolve(handle, "curl_slist_append", library->slist_append, errorText) &&
        resolve(handle, "curl_slist_free_all", library->slist_free_all, errorText) &&
        resolve(handle, "curl_multi_init", library->multi_init, errorText) &&
        resolve(handle, "curl_multi_add_handle", library->multi_add_handle, errorText) &&
        resolve(handle, "curl_multi_remove_handle", library->multi_remove_handle, errorText) &&
        resolve(handle, "curl_multi_perform", library->multi_perform, errorText) &&
        resolve(handle, "curl_multi_info_read", library->multi_info_read, errorText) &&
        resolve(handle, "curl_multi_poll", library->multi_poll, errorText) &&
        resolve(handle, "curl_multi_cleanup", library->multi_cleanup, errorText);
    if (!complete) {
        ::dlclose(handle);
        return nullptr;
    }
    return library; // never closed: libcurl keeps global state and threads of its own
}

const CurlLibrary *CurlLibrary::instance(QString *errorText)
{
    static std::once_flag once;
    static std::unique_ptr<CurlLibrary> library;
    static QString failure;
    // call_once runs the load and initialisation once even when threads ask together; a failure
    // stays in failure and is handed to every later caller.
    std::call_once(once, [] {
        library = open(systemLibrary, &failure);
        if (library && library->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            failure = QStringLiteral("The download library %1 cannot be initialised")
                          .arg(QLatin1String(systemLibrary));
            // A library that fails to initialise is dropped but stays loaded, as the table is
            // freed without dlclose.
            library.reset();
        }
    });
    if (!library)
        *errorText = failure;
    return library.get();
}
