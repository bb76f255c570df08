/*
 * Test helpers that load a device's plain tree into a ConfigSession through a temporary data
 * folder, and run one text generation into fresh line and error lists.
 */
#include "generatetestsupport.h"

#include "testsupport.h"

#include <stdexcept>

void loadDevice(ConfigSession &session, const QString &mcu, const QByteArray &plainTree)
{
    TestSupport::DataDir data;
    data.writeTree(mcu, plainTree);
    session.setDataFolder(data.path());
    session.clear();
    // The data folder is reset before the result is checked, so the session never keeps a path to
    // the deleted folder, even when the load fails and this throws.
    const bool loaded = session.load(mcu);
    session.setDataFolder(QString()); // the folder goes away with `data`
    if (!loaded)
        throw std::runtime_error("device not loaded: " + mcu.toStdString());
}

void loadFixtureDevice(ConfigSession &session, const QString &mcu, const QString &name)
{
    loadDevice(session, mcu,
               TestSupport::readFixture(QStringLiteral("generate/trees/%1.txt").arg(name)));
}

GenerationResult generate(const ConfigSession &session, const OutputOptions &options)
{
    ListSink sink;
    GenerationResult result;
    // generateText fills the sink and appends to result.errors; the sink's lines and lexer are
    // copied out afterwards.
    generateText(session.tree(), options, sink, result.errors);
    result.lines = sink.lines;
    result.lexer = sink.lexer;
    return result;
}
