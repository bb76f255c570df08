// Feeds arbitrary bytes, as a pack's device file (edc/<DEVICE>.PIC), through the streaming reader
// of its configuration part, and what it accepts through the words and tree writers and back
// through the program's readers of those files.
#include "configtreefile.h"
#include "configwords.h"
#include "devicelibrary.h"
#include "orvexerror.h"
#include "picconfigreader.h"
#include "treenode.h"

#include <QBuffer>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    std::optional<PackDevice> device;
    try {
        device =
            PicConfigReader(buffer, QStringLiteral("edc/PIC16F1.PIC")).read(QStringLiteral("16F1"));
    } catch (const OrvexError &) {
        return 0;
    }
    if (!device)
        return 0;
    // What the reader accepts is written into the cache: the program must read it back.
    const QString words = DeviceLibrary::wordsFileText(device->config.name, device->words);
    const ConfigWords reread = ConfigWords::parse(words);
    if (reread.text() != device->words.text())
        std::abort();
    for (int w = 0; w < reread.words().size(); ++w)
        reread.decode(w, reread.encode({})[w]);
    Tree tree;
    parseConfigTreeText(DeviceLibrary::configTreeText(device->config), tree);
    return 0;
}
