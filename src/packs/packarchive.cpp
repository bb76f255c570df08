/*
 * Opens a pack archive read-only with libzip and hands out its members as sequential read-only
 * devices that inflate as they are read. The index is the alphabetically first .pdsc member at the
 * archive's top level, and failures throw OrvexError naming the archive or member.
 */
#include "packarchive.h"

#include "orvexerror.h"

#include <QFile>
#include <QFileInfo>
#include <zip.h>

namespace {

// One member of the archive, inflated as it is read.
class ZipMemberDevice : public QIODevice {
public:
    // The device is opened read-only at once, so callers can read it straight away; it closes the
    // member in its destructor.
    explicit ZipMemberDevice(zip_file_t *member) : m_member(member)
    {
        QIODevice::open(QIODevice::ReadOnly);
    }
    ~ZipMemberDevice() override { zip_fclose(m_member); }
    ZipMemberDevice(const ZipMemberDevice &) = delete;
    ZipMemberDevice &operator=(const ZipMemberDevice &) = delete;

    // Sequential, since readData only reads forward from the member's current position.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // zip_fread gives the byte count read, 0 at the member's end, and a negative value on
        // error.
        const zip_int64_t n = zip_fread(m_member, data, zip_uint64_t(maxSize));
        if (n < 0) {
            // A damaged member: the stream ends here, and its reader says why.
            setProperty(PackStreamErrorProperty, QString::fromUtf8(zip_file_strerror(m_member)));
            return -1;
        }
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    zip_file_t *m_member;
};

// Turns a libzip error code into text through a temporary zip_error_t that is released afterwards.
QString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

} // namespace

PackArchive::PackArchive(QString file) : m_file(std::move(file))
{
    int code = 0;
    m_zip = zip_open(QFile::encodeName(m_file).constData(), ZIP_RDONLY, &code);
    if (!m_zip)
        throw OrvexError(QStringLiteral("%1: not a readable .atpack (zip) archive: %2")
                             .arg(m_file, zipErrorText(code)));
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    QStringList indexes;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *name = zip_get_name(m_zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        const QString member = name ? QString::fromUtf8(name) : QString();
        // Only names without '/' count, so .pdsc files in subfolders are never taken as the index.
        if (!member.contains(QLatin1Char('/')) &&
            member.endsWith(QLatin1String(".pdsc"), Qt::CaseInsensitive))
            indexes.append(member);
    }
    // Sorting makes the choice independent of the archive's order; with no .pdsc, the index name
    // stays empty.
    indexes.sort();
    if (!indexes.isEmpty())
        m_indexName = indexes.first();
}

PackArchive::~PackArchive()
{
    zip_discard(m_zip);
}

QDateTime PackArchive::lastModified() const
{
    return QFileInfo(m_file).lastModified();
}

std::unique_ptr<QIODevice> PackArchive::openFile(const QString &relative)
{
    const QString name = checkedName(relative);
    const QByteArray encoded = name.toUtf8();
    // The member is looked up by its exact name; a negative index means it is absent.
    zip_int64_t index = zip_name_locate(m_zip, encoded.constData(), ZIP_FL_ENC_GUESS);
    if (index < 0)
        throw OrvexError(QStringLiteral("%1: no such file in the archive").arg(displayPath(name)));
    zip_file_t *member = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
    if (!member)
        throw OrvexError(QStringLiteral("%1: cannot open: %2")
                             .arg(displayPath(name), QString::fromUtf8(zip_strerror(m_zip))));
    return std::make_unique<ZipMemberDevice>(member);
}
