#include "configdocument.h"

#include "configimport.h"
#include "generator.h"
#include "outputsink.h"
#include "syntaxmanager.h"

namespace {

const SyntAnalyzer *mpasmLexer(const SyntaxManager *library)
{
    return library ? library->AnalyzerForFile(u"a.asm") : nullptr;
}

} // namespace

ConfigDocument::ConfigDocument(const QString &dataFolder, QObject *parent) : QObject(parent)
{
    m_session.setDataFolder(dataFolder);
    m_session.generate = [this] { regenerate(); };
    m_session.configNamesCopied = [this](const ConfigNameLists &names) { addConfigNames(names); };
    m_session.applyStyleAvailability = [this](const StyleAvailability &style) {
        setStyle(style.newChecked ? OutputStyle::New : OutputStyle::Old);
        emit styleAvailabilityChanged(style);
    };
}

bool ConfigDocument::loadDevice(const QString &mcuName)
{
    m_options.mcuName = mcuName;
    return m_session.load(mcuName);
}

bool ConfigDocument::deviceExists(const QString &mcuName) const
{
    return deviceTreeExists(mcuName, dataFolder());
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
    }
}

void ConfigDocument::addConfigNames(const ConfigNameLists &names)
{
    const SyntAnalyzer *mpasm = mpasmLexer(m_library);
    addRuleWords(mpasm, OldStyleNamesRule, names.configBits);
    addRuleWords(mpasm, NewStyleNamesRule, names.newConfigBits);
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

void ConfigDocument::setStyle(OutputStyle style)
{
    setOption(&OutputOptions::oldStyle, style == OutputStyle::Old);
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
    m_commentColumnEnabled = on;
    regenerate();
}

void ConfigDocument::setCommentColumn(int column)
{
    column = qBound(0, column, MaxCommentColumn);
    if (m_options.commentColumn == column)
        return;
    m_options.commentColumn = column;
    regenerate();
}

void ConfigDocument::setOption(bool OutputOptions::*option, bool on)
{
    if (m_options.*option == on)
        return;
    m_options.*option = on;
    regenerate();
}

void ConfigDocument::regenerate()
{
    m_lastErrorStart = m_errorLines.size();
    if (m_session.isEmpty())
        return;
    LineListSink run;
    generateText(m_session.tree(), m_options, run, m_errorLines);
    m_lines = run.lines;
    if (!run.lexer.isEmpty())
        m_lexer = run.lexer;
    emit generated({run.lines, run.lexer, lastErrorLines()});
}
