/*
 * Keeps one device session together with the output options and the error pane, and regenerates
 * the text whenever an option or the tree changes. The constructor points the session's callbacks
 * back at this object, so a load through the session regenerates, fills the lexer's name lists and
 * sets the style radios. Each import reads its input, settles the device, loads it through
 * loadForImport (the request's loader, else openDevice), matches the input against the tree and
 * then chooses the matched options. m_lastErrorStart marks where the last regeneration's error
 * lines begin.
 */
#include "configdocument.h"

#include "generator.h"
#include "orvexerror.h"
#include "outputsink.h"
#include "syntaxmanager.h"
#include "textfile.h"

namespace {

const SyntAnalyzer *mpasmLexer(const SyntaxManager *library)
{
    // The MPASM lexer is the one the library picks for an ".asm" file name; a null library gives
    // null.
    return library ? library->AnalyzerForFile(u"a.asm") : nullptr;
}

const SyntAnalyzer *cLexer(const SyntaxManager *library)
{
    return library ? library->FindAnalyzer(ConfigDocument::CLexerName) : nullptr;
}

[[noreturn]] void throwNoDevice()
{
    throw OrvexError(QStringLiteral("The text names no device. Choose the device first."));
}

[[noreturn]] void throwNoConfigText()
{
    throw OrvexError(QStringLiteral("No configuration text found."));
}

// Whether the text names a device other than `device`, which the match reports as not taken.
bool namesOtherDevice(const ConfigTextReading &reading, const QString &device)
{
    // Any mention whose normalized name differs from the device's counts, even when another
    // mention names the device itself.
    for (const DeviceMention &mention : reading.devices) {
        if (normalizedDeviceName(mention.name) != normalizedDeviceName(device))
            return true;
    }
    return false;
}

} // namespace

ConfigDocument::ConfigDocument(const QString &dataFolder, QObject *parent) : QObject(parent)
{
    m_session.setDataFolder(dataFolder);
    m_session.generate = [this] { regenerate(); };
    m_session.configNamesCopied = [this](const ConfigNameLists &names) { addConfigNames(names); };
    // A device without the new style forces the old style. One with it keeps C when C is the
    // current style and otherwise switches to New. The signal is emitted in every case.
    m_session.applyStyleAvailability = [this](const StyleAvailability &style) {
        if (!style.newChecked)
            setStyle(OutputStyle::Old);
        else if (m_options.style != OutputStyle::C)
            setStyle(OutputStyle::New);
        emit styleAvailabilityChanged(style);
    };
}

bool ConfigDocument::loadDevice(const QString &mcuName)
{
    // The name is stored before the load, so loadedDevice and the header lines use it once the
    // session holds the device.
    m_options.mcuName = mcuName;
    return m_session.load(mcuName);
}

void ConfigDocument::openDevice(const QString &mcuName)
{
    // The session is cleared first because loadDevice loads in place of nothing.
    clear();
    if (!loadDevice(mcuName))
        throw OrvexError(QStringLiteral("No device loaded for \"%1\".").arg(mcuName));
}

QString ConfigDocument::loadedDevice() const
{
    return m_session.isEmpty() ? QString() : m_options.mcuName;
}

TagList *ConfigDocument::oldStyleNames() const
{
    return FirstConditionTags(mpasmLexer(m_library), OldStyleNamesRule);
}

TagList *ConfigDocument::newStyleNames() const
{
    return FirstConditionTags(mpasmLexer(m_library), NewStyleNamesRule);
}

ConfigImport ConfigDocument::importText(const QString &text, const ImportRequest &request)
{
    const ConfigTextReading reading = readConfigText(text);
    QString device = request.device;
    // With no device in the request, the loaded device is used unless the text names a different
    // one.
    if (device.isEmpty()) {
        device = loadedDevice();
        const QString named = deviceNamedIn(reading, request.catalogue);
        if (!named.isEmpty() && normalizedDeviceName(named) != normalizedDeviceName(device)) {
            // Checked first: a text naming a device the library lacks says more than anything
            // else about it.
            if (!deviceExists(named))
                throw OrvexError(
                    QStringLiteral(
                        "The text names device \"%1\", which is not in the device library.")
                        .arg(reading.devices.first().name));
            device = named;
        }
    }
    // Text without configuration values still goes on when it names another device, so that the
    // match can report that device as not taken.
    if (!hasConfigText(reading) && !namesOtherDevice(reading, device))
        throwNoConfigText();
    if (device.isEmpty())
        throwNoDevice();
    // A front end's failed load yields an empty ConfigImport, whose empty device tells the caller
    // nothing was taken.
    if (!loadForImport(device, request))
        return {};
    return choose(device, matchConfigText(reading, m_session.tree(), device, m_session.words()),
                  request);
}

ConfigImport ConfigDocument::importReading(const ConfigTextReading &reading,
                                           const ImportRequest &request)
{
    if (request.device.isEmpty())
        throwNoDevice();
    if (!loadForImport(request.device, request))
        return {};
    return choose(request.device,
                  matchConfigText(reading, m_session.tree(), request.device, m_session.words()),
                  request);
}

ConfigImport ConfigDocument::importFile(const QByteArray &bytes, const ImportRequest &request)
{
    if (!looksLikeIntelHex(bytes))
        return importText(TextFile::decode(bytes), request);
    // Read before anything changes, so that a damaged file leaves the choices as they are. A
    // firmware file names no device.
    const IntelHex hex = IntelHex::read(bytes);
    const QString device = request.device.isEmpty() ? loadedDevice() : request.device;
    if (device.isEmpty())
        throwNoDevice();
    if (!loadForImport(device, request))
        return {};
    // The check comes after the load because the configuration words are the loaded device's.
    if (!holdsConfigWords(hex, m_session.words(), device))
        throwNoConfigText();
    return choose(device, matchIntelHex(hex, m_session.tree(), m_session.words(), device), request);
}

bool ConfigDocument::loadForImport(const QString &device, const ImportRequest &request)
{
    // A device that is already loaded is not reloaded; only choose then replaces its choices.
    if (!m_session.isEmpty() && device == loadedDevice())
        return true;
    if (request.loadDevice)
        return request.loadDevice(device);
    openDevice(device);
    return true;
}

ConfigImport ConfigDocument::choose(const QString &device, const ConfigTextMatch &match,
                                    const ImportRequest &request)
{
    QList<TreeNode *> options;
    // The implied choices follow the matched ones, and both are marked chosen.
    for (const MatchedChoice &choice : match.choices + match.implied)
        options.append(choice.option);
    if (request.chooseOnly)
        request.chooseOnly(options);
    else
        chooseOnly(options);
    return {device, match};
}

bool ConfigDocument::deviceExists(const QString &mcuName) const
{
    return m_session.deviceFolder(mcuName).has_value();
}

void ConfigDocument::clear()
{
    m_session.clear();
    // The lists are reset only once a device has filled them; until then they keep the names the
    // lexer starts with.
    if (m_namesAdded) {
        const SyntAnalyzer *mpasm = mpasmLexer(m_library);
        setRuleWords(mpasm, OldStyleNamesRule, {QString()});
        setRuleWords(mpasm, NewStyleNamesRule, {QString()});
        setRuleWords(cLexer(m_library), NewStyleNamesRule, {QString()});
    }
}

void ConfigDocument::addConfigNames(const ConfigNameLists &names)
{
    const SyntAnalyzer *mpasm = mpasmLexer(m_library);
    addRuleWords(mpasm, OldStyleNamesRule, names.configBits);
    addRuleWords(mpasm, NewStyleNamesRule, names.newConfigBits);
    addRuleWords(cLexer(m_library), NewStyleNamesRule, names.newConfigBits);
    // Once set, this flag makes every later clear reset the lists.
    m_namesAdded = true;
}

void ConfigDocument::chooseOption(TreeNode *option)
{
    m_session.ChooseOption(option);
}

void ConfigDocument::chooseOnly(const QList<TreeNode *> &options)
{
    m_session.chooseOnly(options);
}

void ConfigDocument::unselect()
{
    m_session.unselectSelected();
}

void ConfigDocument::unselect(TreeNode *node)
{
    // The session unselects only the selected node, so `node` is selected first and stays selected
    // afterwards.
    m_session.setSelectedNode(node);
    m_session.unselectSelected();
}

void ConfigDocument::setStyle(OutputStyle style)
{
    if (m_options.style == style)
        return;
    m_options.style = style;
    regenerate();
}

void ConfigDocument::setDialect(AssemblerDialect dialect)
{
    if (m_options.dialect == dialect)
        return;
    m_options.dialect = dialect;
    regenerate();
}

void ConfigDocument::setLongLines(bool longLines)
{
    if (m_options.longLines == longLines)
        return;
    m_options.longLines = longLines;
    // Long lines have no room for comments: the box and the column are off until "1 per Line".
    m_options.commentsEnabled = !longLines;
    m_commentColumnEnabled = !longLines;
    regenerate();
}

void ConfigDocument::setHeaders(bool on)
{
    setOption(&OutputOptions::headers, on);
}

void ConfigDocument::setTessel3(bool on)
{
    setOption(&OutputOptions::tessel3, on);
}

void ConfigDocument::setVerifyMcu(bool on)
{
    setOption(&OutputOptions::verifyMcu, on);
}

void ConfigDocument::setComments(bool on)
{
    if (m_options.comments == on)
        return;
    m_options.comments = on;
    // The comment column control is enabled exactly while comments are on.
    m_commentColumnEnabled = on;
    regenerate();
}

void ConfigDocument::setCommentColumn(int column)
{
    // Clamping comes before the comparison, so 95 becomes 80 and -3 becomes 0; a clamped value
    // equal to the current one does not regenerate.
    column = qBound(0, column, MaxCommentColumn);
    if (m_options.commentColumn == column)
        return;
    m_options.commentColumn = column;
    regenerate();
}

void ConfigDocument::setOption(bool OutputOptions::*option, bool on)
{
    // The pointer to member lets each boolean option share the same compare, store and regenerate
    // steps.
    if (m_options.*option == on)
        return;
    m_options.*option = on;
    regenerate();
}

void ConfigDocument::regenerate()
{
    // This is set before the empty check, so a call with no device loaded leaves lastErrorLines
    // empty.
    m_lastErrorStart = m_errorLines.size();
    if (m_session.isEmpty())
        return;
    LineListSink run;
    generateText(m_session.tree(), m_options, run, m_errorLines);
    m_lines = run.lines;
    // A run that switched no lexer keeps the previous one.
    if (!run.lexer.isEmpty())
        m_lexer = run.lexer;
    emit generated({run.lines, run.lexer, lastErrorLines()});
}

QString ConfigDocument::deviceNamed(const QString &typed, const QStringList &catalogue) const
{
    const QString name = typed.trimmed();
    // An exact library name wins. After that, the first catalogue entry with the same normalized
    // name that the library has. Last, the normalized name itself.
    if (deviceExists(name))
        return name;
    const QString wanted = normalizedDeviceName(name);
    // A name that normalizes to nothing is not looked up further.
    if (wanted.isEmpty())
        return {};
    for (const QString &entry : catalogue) {
        if (!entry.isEmpty() && normalizedDeviceName(entry) == wanted && deviceExists(entry))
            return entry;
    }
    return deviceExists(wanted) ? wanted : QString();
}
