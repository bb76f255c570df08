#include "updatefixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace UpdateFixtures {

namespace {

bool run(const QString &program, const QStringList &arguments, const QString &folder = {})
{
    QProcess process;
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

} // namespace

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeVersionedProgram(const QString &path, const QString &version)
{
    QTemporaryDir dir;
    const QString section = dir.filePath("section");
    if (!writeFile(section, "ORVEXVERSION 1\nfixed " + version.toLatin1() + "\n"))
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    return run("objcopy", {"--add-section", ".orvex_version=" + section, "/bin/true", path});
}

bool makeCabinet(const QString &cabinet, const QString &folder, const QStringList &members)
{
    return run("gcab", QStringList{"-c", cabinet} + members, folder);
}

bool makeKeyPair(const QString &privatePem, const QString &publicPem)
{
    return run("openssl", {"genpkey", "-algorithm", "ed25519", "-out", privatePem}) &&
           run("openssl", {"pkey", "-in", privatePem, "-pubout", "-out", publicPem});
}

bool signFile(const QString &privatePem, const QString &file, const QString &signature)
{
    return run("openssl", {"pkeyutl", "-sign", "-inkey", privatePem, "-rawin", "-in", file, "-out",
                           signature});
}

bool verifySignature(const QString &publicPem, const QString &file, const QString &signature)
{
    return run("openssl", {"pkeyutl", "-verify", "-pubin", "-inkey", publicPem, "-rawin", "-in",
                           file, "-sigfile", signature});
}

QString makeSzdd(const QString &file)
{
    if (!run("mscompress", {file}))
        return {};
    // Some versions replace the last character by '_', others append it.
    if (QFileInfo::exists(file + '_'))
        return file + '_';
    QString compressed = file;
    compressed.chop(1);
    compressed += '_';
    return QFileInfo::exists(compressed) ? compressed : QString();
}

} // namespace UpdateFixtures
