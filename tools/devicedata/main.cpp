// orvex-devicedata: builds the device library (PIC/DEVICES.txt and one scrambled
// PIC/PIC<mcu>.cfgtree per device) from gputils' device headers.

#include "deviceheader.h"
#include "devicelibrary.h"
#include "devicewords.h"
#include "gpasmtable.h"
#include "headerconfig.h"
#include "orvexerror.h"
#include "textfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <cstdio>

namespace {

// Every message, the final count included, goes to standard error behind the tool name.
void warn(const QString &text)
{
    std::fprintf(stderr, "orvex-devicedata: %s\n", text.toUtf8().constData());
}

int usage(const QString &message)
{
    if (!message.isEmpty())
        warn(message);
    std::fputs("Usage: orvex-devicedata --headers DIR --out DIR [--gpasm PATH] [--verbose]\n"
               "  Reads every p*.inc device header in the headers folder and writes\n"
               "  OUT/PIC/DEVICES.txt, OUT/PIC/PIC<mcu>.cfgtree and OUT/PIC/PIC<mcu>.words. Chip "
               "defaults, and the\n"
               "  words of headers that list CONFIG settings without option symbols, come from\n"
               "  gpasm's processor table (gpasm from the PATH unless --gpasm names one).\n",
               stderr);
    // Usage errors, --help included, exit with 2, apart from the 1 that run failures use.
    return 2;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // QSaveFile replaces the target only on commit, so a failed write leaves any earlier file as
    // it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        warn(QStringLiteral("cannot write \"%1\": %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

// The words file beside the tree; a device whose words cannot be placed keeps its tree alone.
void writeWords(const DeviceConfig &device, const DeviceHeader &header, const QString &table,
                const QString &picDir)
{
    // Any OrvexError from placing, formatting or reparsing the words costs only this device its
    // words file, since its tree is already written.
    try {
        const QString text = DeviceLibrary::wordsFileText(
            device.name, deviceWords(device, header, GpasmTable::words(table)));
        // The parse result itself is discarded; only a throw matters here. A failed writeFile is
        // warned about but does not stop the run.
        ConfigWords::parse(text); // what the program could not read is not written
        writeFile(
            QDir(picDir).filePath(QLatin1String("PIC") + device.name + QLatin1String(".words")),
            DeviceLibrary::encode(text));
    } catch (const OrvexError &e) {
        warn(QStringLiteral("%1: no words file: %2").arg(device.name, e.message()));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString headersDir;
    QString outDir;
    QString gpasm;
    bool verbose = false;
    // An option that takes a value needs one after it. A trailing "--out" with nothing after it
    // falls through to the unexpected-argument usage.
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--headers") && i + 1 < args.size())
            headersDir = args[++i];
        else if (args[i] == QLatin1String("--out") && i + 1 < args.size())
            outDir = args[++i];
        else if (args[i] == QLatin1String("--gpasm") && i + 1 < args.size())
            gpasm = args[++i];
        else if (args[i] == QLatin1String("--verbose"))
            verbose = true;
        else if (args[i] == QLatin1String("--help") || args[i] == QLatin1String("-h"))
            return usage({});
        else
            return usage(QStringLiteral("unexpected argument \"%1\"").arg(args[i]));
    }
    if (headersDir.isEmpty() || outDir.isEmpty())
        return usage(QStringLiteral("--headers and --out are both needed"));

    const QDir headers(headersDir);
    if (!headers.exists()) {
        warn(QStringLiteral("no headers folder \"%1\"").arg(headersDir));
        return 1;
    }
    const QString picDir = QDir(outDir).filePath(QStringLiteral("PIC"));
    // mkpath creates OUT and OUT/PIC as needed and also succeeds when they already exist.
    if (!QDir().mkpath(picDir)) {
        warn(QStringLiteral("cannot create \"%1\"").arg(picDir));
        return 1;
    }

    // gpasm's processor table gives the chip defaults, the words of headers that list settings
    // without symbols, and the fields CONFIG accepts; without it the headers alone are used.
    if (gpasm.isEmpty())
        gpasm = QStandardPaths::findExecutable(QStringLiteral("gpasm"));
    // With an empty listing, deviceListing gives every header an empty text, so pruning and
    // defaults change nothing.
    const QString gpasmListing = gpasm.isEmpty() ? QString() : GpasmTable::query(gpasm);
    if (gpasmListing.isEmpty())
        warn(QStringLiteral("%1; without its processor table every chip default is the erased "
                            "state (all bits set), fields gpasm does not accept are kept, and "
                            "headers that list CONFIG settings without option symbols are skipped")
                 .arg(gpasm.isEmpty() ? QStringLiteral("no gpasm on the PATH (give --gpasm PATH)")
                                      : QStringLiteral("cannot run \"%1\"").arg(gpasm)));

    QStringList written;
    int skipped = 0;
    // Headers are read in name order, so when two give the same device name the first is written
    // and the later one is skipped.
    const QStringList files =
        headers.entryList({QStringLiteral("p*.inc")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString &fileName : files) {
        try {
            QFile file(headers.filePath(fileName));
            if (!file.open(QIODevice::ReadOnly))
                throw OrvexError(file.errorString());
            const DeviceHeader header = readDeviceHeader(TextFile::decode(file.readAll()));
            // Only a header with a settings list and no symbol groups is built from the table.
            // Without a listing it goes to buildDeviceConfig, which throws for it.
            const bool listOnly = header.groups.isEmpty() && !header.listedSettings.isEmpty();
            const QString table = GpasmTable::deviceListing(gpasmListing, header.deviceName);
            DeviceConfig device = listOnly && !gpasmListing.isEmpty()
                                      ? GpasmTable::buildFromTable(header, table)
                                      : buildDeviceConfig(header);
            // Pruning must precede the defaults and the empty check, since it can remove every
            // register.
            GpasmTable::dropUnknownSettings(device, table);
            GpasmTable::applyDefaults(device, table);
            if (device.registers.isEmpty())
                throw OrvexError(QStringLiteral("gpasm knows none of its settings"));
            if (written.contains(device.name))
                throw OrvexError(QStringLiteral("a second header for %1").arg(device.name));
            if (verbose) {
                for (const QString &note : device.notes)
                    warn(QStringLiteral("%1: %2").arg(fileName, note));
            }
            // A failed tree write ends the whole run with code 1 and no catalogue, unlike an error
            // in a single header.
            if (!writeFile(QDir(picDir).filePath(QLatin1String("PIC") + device.name +
                                                 QLatin1String(".cfgtree")),
                           DeviceLibrary::treeFileBytes(device)))
                return 1;
            written.append(device.name);
            // The device is recorded before its words are attempted, so the catalogue lists it
            // even without a words file.
            writeWords(device, header, table, picDir);
        } catch (const OrvexError &e) {
            warn(QStringLiteral("skipped %1: %2").arg(fileName, e.message()));
            ++skipped;
        }
    }
    // The catalogue lists only devices whose trees were written, in header-name order.
    if (!writeFile(QDir(picDir).filePath(QStringLiteral("DEVICES.txt")),
                   DeviceLibrary::encode(DeviceLibrary::catalogueText(written))))
        return 1;
    warn(QStringLiteral("%1 devices written, %2 skipped").arg(written.size()).arg(skipped));
    // The run exits with 1 when no device was written, even though an empty catalogue was.
    return written.isEmpty() ? 1 : 0;
}
