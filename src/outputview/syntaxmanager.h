#pragma once

#include "syntanalyzer.h"

#include <QObject>
#include <QStringView>
#include <future>
#include <memory>
#include <vector>

// The lexer library (TSyntaxManager): the BASIC lexer "Tessel", the MPASM lexer "MPASM" and the C
// lexer "C".
// Each lexer is compiled when it is first asked for: the window starts with its own copy of the
// BASIC lexer and needs the library's only once a device is loaded.
class SyntaxManager : public QObject {
    Q_OBJECT
public:
    explicit SyntaxManager(QObject *parent = nullptr);
    ~SyntaxManager() override;

    int count() const { return int(m_lexers.size()); }
    SyntAnalyzer *analyzer(int index) const;

    // The first lexer whose name equals `name` with ASCII letters in any case, or none.
    SyntAnalyzer *FindAnalyzer(QStringView name) const;
    // The first lexer that is not internal and lists the file name's extension.
    SyntAnalyzer *AnalyzerForFile(QStringView fileName) const;

    // The standalone copy of the BASIC lexer the pane shows the start-up banner with; its
    // sub-lexer rules use this library's MPASM lexer.
    std::unique_ptr<SyntAnalyzer> createStartUpLexer(QObject *parent = nullptr) const;

private:
    struct Entry {
        QStringView name; // the definition's LexerName
        LexerDefinition (*define)();
        std::unique_ptr<LexerDefinition> definition; // made for the file extensions alone
        std::unique_ptr<SyntAnalyzer> lexer;
    };
    const LexerDefinition &definition(int index) const;

    mutable std::vector<Entry> m_lexers;
};

// A library and the start-up lexer made from it, with the library's MPASM lexer compiled.
struct StartUpLexers {
    std::unique_ptr<SyntaxManager> library;
    std::unique_ptr<SyntAnalyzer> startUp;
};

// Makes them on a thread of their own, to be taken on the calling thread, which they then belong
// to: the window compiles them while it builds its widgets instead of after.
std::future<StartUpLexers> makeStartUpLexersInBackground();

// The tag list of condition 0 of the lexer's block rule with that display name, or none.
TagList *FirstConditionTags(const SyntAnalyzer *lexer, const QString &ruleName);

// The word list of that rule (its condition 0) becomes exactly `words`, or gains them; either way
// its listeners hear one change. False when the lexer has no such rule.
bool setRuleWords(const SyntAnalyzer *lexer, const QString &ruleName, const QStringList &words);
bool addRuleWords(const SyntAnalyzer *lexer, const QString &ruleName, const QStringList &words);
