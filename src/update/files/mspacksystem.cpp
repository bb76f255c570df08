/*
 * Fills the mspack_system function table with stdio-backed callbacks. Each mspack_file pointer is
 * really a FILE pointer cast back and forth. The message callback discards everything, so the
 * library prints nothing on its own.
 */
#include "mspacksystem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mspack.h>

namespace {

FILE *fileOf(mspack_file *file)
{
    return reinterpret_cast<FILE *>(file);
}

// Maps the library's four open modes to fopen modes; any other mode fails with a null file.
mspack_file *openFile(mspack_system *, const char *name, int mode)
{
    const char *how = nullptr;
    switch (mode) {
    case MSPACK_SYS_OPEN_READ:
        how = "rb";
        break;
    case MSPACK_SYS_OPEN_WRITE:
        how = "wb";
        break;
    case MSPACK_SYS_OPEN_UPDATE:
        how = "r+b";
        break;
    case MSPACK_SYS_OPEN_APPEND:
        how = "ab";
        break;
    default:
        return nullptr;
    }
    return reinterpret_cast<mspack_file *>(std::fopen(name, how));
}

void closeFile(mspack_file *file)
{
    if (file)
        std::fclose(fileOf(file));
}

int readFile(mspack_file *file, void *buffer, int bytes)
{
    if (bytes < 0)
        return -1;
    const size_t n = std::fread(buffer, 1, size_t(bytes), fileOf(file));
    // fread returns a short count at end of file. It is an error only when nothing was read and
    // the stream's error flag is set.
    return (n == 0 && std::ferror(fileOf(file))) ? -1 : int(n);
}

int writeFile(mspack_file *file, void *buffer, int bytes)
{
    if (bytes < 0)
        return -1;
    const size_t n = std::fwrite(buffer, 1, size_t(bytes), fileOf(file));
    // A partial write is reported as a failure, never as a short count.
    return n == size_t(bytes) ? int(n) : -1;
}

int seekFile(mspack_file *file, off_t offset, int mode)
{
    int whence = SEEK_SET;
    if (mode == MSPACK_SYS_SEEK_CUR)
        whence = SEEK_CUR;
    else if (mode == MSPACK_SYS_SEEK_END)
        whence = SEEK_END;
    else if (mode != MSPACK_SYS_SEEK_START)
        return -1;
    // fseeko and ftello take off_t, so offsets beyond 2 GiB pass through where off_t is 64 bits.
    return fseeko(fileOf(file), offset, whence) == 0 ? 0 : -1;
}

off_t tellFile(mspack_file *file)
{
    return ftello(fileOf(file));
}

void noMessage(mspack_file *, const char *, ...) {}

void *allocate(mspack_system *, size_t bytes)
{
    return std::malloc(bytes);
}

void release(void *pointer)
{
    std::free(pointer);
}

// The library passes the source first, so the arguments are swapped for memmove. memmove also
// allows the two ranges to overlap.
void copyBytes(void *source, void *destination, size_t bytes)
{
    std::memmove(destination, source, bytes);
}

// The member order must follow the library's struct declaration.
mspack_system quietSystem = {openFile,  closeFile, readFile, writeFile, seekFile, tellFile,
                             noMessage, allocate,  release,  copyBytes, nullptr};

} // namespace

mspack_system *quietMspackSystem()
{
    return &quietSystem;
}
