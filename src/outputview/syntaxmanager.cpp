/*
 * Keeps a fixed list of built-in lexers, each created on first request. definition() builds and
 * caches only the definition. analyzer() takes that cached definition, or builds a new one, to
 * create the SyntAnalyzer, then resolves its sub-lexers by name through FindAnalyzer(). Lookups by
 * name or file extension walk the list in order. Free functions build the library and its start-up
 * lexer on another thread, and fill the word list of the first condition of a block rule.
 */
#include "syntaxmanager.h"

#include "asciicase.h"
#include "taglist.h"

#include <QThread>

SyntaxManager::SyntaxManager(QObject *parent) : QObject(parent)
{
    // The order matters: lookups by name and by extension return the first entry that matches.
    m_lexers.push_back({u"Tessel", TesselLexerDefinition, nullptr, nullptr});
    m_lexers.push_back({u"MPASM", MpasmLexerDefinition, nullptr, nullptr});
    m_lexers.push_back({u"C", CLexerDefinition, nullptr, nullptr});
}

SyntaxManager::~SyntaxManager() = default;

SyntAnalyzer *SyntaxManager::analyzer(int index) const
{
    // Entries are created on demand even through const calls. The index is not checked.
    Entry &entry = m_lexers[size_t(index)];
    if (!entry.lexer) {
        // A cached definition is moved in and then dropped, so definition() reads it from the
        // lexer from then on.
        LexerDefinition definition = entry.definition ? std::move(*entry.definition) : entry.define();
        entry.definition.reset();
        // Its child as well, so that moving the library to another thread takes the lexers along.
        entry.lexer = std::make_unique<SyntAnalyzer>(std::move(definition), SyntAnalyzer::Resolver(),
                                                     const_cast<SyntaxManager *>(this));
        // Resolved once the lexer is in place, so that two lexers naming each other meet.
        entry.lexer->resolveSubLexers([this](const QString &name) { return FindAnalyzer(name); });
    }
    return entry.lexer.get();
}

const LexerDefinition &SyntaxManager::definition(int index) const
{
    Entry &entry = m_lexers[size_t(index)];
    if (entry.lexer)
        return entry.lexer->definition();
    if (!entry.definition)
        entry.definition = std::make_unique<LexerDefinition>(entry.define());
    return *entry.definition;
}

SyntAnalyzer *SyntaxManager::FindAnalyzer(QStringView name) const
{
    for (int i = 0; i < count(); ++i) {
        if (equalsAsciiNoCase(m_lexers[size_t(i)].name, name))
            return analyzer(i);
    }
    return nullptr;
}

SyntAnalyzer *SyntaxManager::AnalyzerForFile(QStringView fileName) const
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // "main.c" gives "c". A name with no dot gives an empty extension, which no listed extension
    // equals.
    const QStringView ext = dot < 0 ? QStringView() : fileName.mid(dot + 1);
    for (int i = 0; i < count(); ++i) {
        const LexerDefinition &def = definition(i);
        // Internal definitions and definitions without extensions are never picked by file name.
        // Only the definitions are built here; lexers are created only for a match.
        if (def.Internal || def.Extentions.isEmpty())
            continue;
        const QStringList exts = def.Extentions.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &e : exts) {
            if (e.compare(ext, Qt::CaseInsensitive) == 0)
                return analyzer(i);
        }
    }
    return nullptr;
}

std::unique_ptr<SyntAnalyzer> SyntaxManager::createStartUpLexer(QObject *parent) const
{
    // Unlike analyzer(), this lexer gets the name resolver at construction.
    return std::make_unique<SyntAnalyzer>(StartUpLexerDefinition(),
                                          [this](const QString &name) { return FindAnalyzer(name); }, parent);
}

std::future<StartUpLexers> makeStartUpLexersInBackground()
{
    QThread *caller = QThread::currentThread();
    // The objects are made on a new thread and moved back to the calling thread before they are
    // returned, because QObjects belong to the thread that created them and only that thread may
    // move them.
    return std::async(std::launch::async, [caller] {
        StartUpLexers made;
        made.library = std::make_unique<SyntaxManager>();
        made.startUp = made.library->createStartUpLexer();
        made.library->moveToThread(caller);
        made.startUp->moveToThread(caller);
        return made;
    });
}

TagList *FirstConditionTags(const SyntAnalyzer *lexer, const QString &ruleName)
{
    if (!lexer)
        return nullptr;
    const BlockRule *rule = lexer->findBlockRule(ruleName);
    // This gives null when there is no lexer, no such block rule, or a rule without conditions;
    // only the first condition's tags are used.
    if (!rule || rule->conditions.empty())
        return nullptr;
    return rule->conditions.front()->tags;
}

namespace {

bool fillRuleWords(const SyntAnalyzer *lexer, const QString &ruleName, const QStringList &words,
                   bool replace)
{
    TagList *tags = FirstConditionTags(lexer, ruleName);
    if (!tags)
        return false;
    // The changes are bracketed by beginUpdate() and endUpdate(). Replacing clears the old words
    // first, while adding keeps them.
    tags->beginUpdate();
    if (replace)
        tags->clear();
    for (const QString &word : words)
        tags->add(word);
    tags->endUpdate();
    return true;
}

} // namespace

bool setRuleWords(const SyntAnalyzer *lexer, const QString &ruleName, const QStringList &words)
{
    return fillRuleWords(lexer, ruleName, words, true);
}

bool addRuleWords(const SyntAnalyzer *lexer, const QString &ruleName, const QStringList &words)
{
    return fillRuleWords(lexer, ruleName, words, false);
}
