// Feeds arbitrary bytes to the update control-file reader; the file list must follow the count.
#include "controlfile.h"
#include "profilefile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const ControlFile control = ControlFile::read(ProfileFile::fromBytes(bytes), QStringLiteral("DE"));
    const int expected = control.fileCount < 0 ? 0 : qMin(control.fileCount, ControlFile::maxFiles);
    if (control.files.size() != expected)
        std::abort();
    return 0;
}
