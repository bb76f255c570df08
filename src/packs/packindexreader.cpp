/*
 * Streams a pack index in one pass with QXmlStreamReader, counting element depth by hand. It takes
 * vendor and name only as direct children of the root package, takes the highest release version
 * from anywhere in the file, and records the first pic file named inside each device element.
 * readHeader and read both go through run; the only difference is that header mode stops at the
 * devices element once a version is known. compareVersions orders dotted versions, both for
 * choosing the release here and for callers elsewhere.
 */
#include "packindexreader.h"

#include <QIODevice>
#include <QXmlStreamReader>

PackIndexReader::PackIndexReader(QIODevice &file, QString displayPath)
    : m_file(file), m_displayPath(std::move(displayPath))
{
}

PackIndex PackIndexReader::readHeader()
{
    return run(true);
}

PackIndex PackIndexReader::read()
{
    return run(false);
}

PackIndex PackIndexReader::run(bool headerOnly)
{
    PackIndex index;
    QXmlStreamReader xml(&m_file);
    // A lambda, so the position reported is where the reader stands when the fault is found.
    const auto where = [&] {
        return QStringLiteral("%1:%2:%3: ")
            .arg(m_displayPath)
            .arg(xml.lineNumber())
            .arg(xml.columnNumber());
    };
    // The device whose element is open, and whether its file was named yet.
    QString device;
    bool deviceHasFile = false;
    int depth = 0;
    // Stays -1 until the root is accepted; depth is never 0 at a start element, so the vendor and
    // name tests cannot match before then.
    int packageDepth = -1;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            // Clearing the device means pic elements after its end are not credited to it.
            if (xml.name() == u"device")
                device.clear();
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        const QStringView name = xml.name();
        if (depth == 1) {
            if (name != u"package") {
                index.error = where() + QStringLiteral("not a pack index (its root is \"%1\")")
                                            .arg(xml.qualifiedName());
                return index;
            }
            packageDepth = depth;
        } else if (depth == packageDepth + 1 && name == u"vendor") {
            index.vendor = xml.readElementText().trimmed();
            // readElementText consumes the end element, so the EndElement branch never sees it and
            // the depth is undone here.
            --depth;
        } else if (depth == packageDepth + 1 && name == u"name") {
            index.name = xml.readElementText().trimmed();
            --depth;
        } else if (name == u"release") {
            const QString version =
                xml.attributes().value(QLatin1String("version")).toString().trimmed();
            // Releases may come in any order: "1.9.3" followed by "1.10.0" leaves "1.10.0".
            if (!version.isEmpty() &&
                (index.version.isEmpty() || compareVersions(version, index.version) > 0))
                index.version = version;
        } else if (name == u"devices") {
            // Stops only when a release came first; otherwise it reads on, in case a release
            // follows the device list.
            if (headerOnly && !index.version.isEmpty())
                return index;
        } else if (name == u"device") {
            device = xml.attributes().value(QLatin1String("Dname")).toString().trimmed();
            deviceHasFile = false;
        } else if (name == u"pic" && !device.isEmpty() && !deviceHasFile) {
            // Debug headers come as "ac-as-pic" elements and stay out.
            const QString file = xml.attributes().value(QLatin1String("name")).toString().trimmed();
            if (!file.isEmpty()) {
                // The position is that of the pic start element, kept for messages that point back
                // into the index.
                index.devices.append({device, file, xml.lineNumber(), xml.columnNumber()});
                deviceHasFile = true;
            }
        }
    }
    if (xml.hasError())
        index.error = where() + xml.errorString();
    return index;
}

int compareVersions(const QString &a, const QString &b)
{
    const QStringList pa = a.split(QLatin1Char('.'));
    const QStringList pb = b.split(QLatin1Char('.'));
    // The shorter version is padded with "0", so "1.2" equals "1.2.0".
    for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const QString x = i < pa.size() ? pa[i] : QStringLiteral("0");
        const QString y = i < pb.size() ? pb[i] : QStringLiteral("0");
        bool okX = false;
        bool okY = false;
        const qulonglong nx = x.toULongLong(&okX);
        const qulonglong ny = y.toULongLong(&okY);
        // A number sorts below a part that is none, so that the order stays transitive
        // ("9" < "10" < "1a" < "9a").
        const int c = okX && okY ? (nx < ny ? -1 : nx > ny ? 1 : 0)
                      : okX != okY ? (okX ? -1 : 1)
                                   : x.compare(y);
        // The first part that differs decides; equal parts move on to the next.
        if (c != 0)
            return c < 0 ? -1 : 1;
    }
    return 0;
}
