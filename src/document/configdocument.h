#pragma once

#include "configsession.h"
#include "outputoptions.h"
#include "styleavailability.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class SyntaxManager;

// What one regeneration gives the editor and error panes.
struct GeneratedText {
    QStringList lines;
    QString lexer;             // the lexer the run switched the pane to last; empty: none
    QStringList newErrorLines; // what the run added to the error pane
};

enum class OutputStyle { New, Old };

// The loaded device with the output options and the error pane: the rules of the option controls
// (Long Lines turns comments off, the comment column's range, regenerating only on a change) live
// here once, for the window and the command-line front end alike. Every regeneration is announced
// by `generated`.
class ConfigDocument : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxCommentColumn = 80;
    // The error pane's first line, there before any generation.
    static inline const QString ErrorPaneTitle = QStringLiteral("ErrorsMemo");
    // The MPASM lexer's rules whose word lists hold the loaded device's configuration names.
    static inline const QString OldStyleNamesRule = QStringLiteral("Config Bits");
    static inline const QString NewStyleNamesRule = QStringLiteral("NewStyle Config Bits");

    // `dataFolder` holds the device library ("PIC\..."); empty: the working directory.
    explicit ConfigDocument(const QString &dataFolder = QString(), QObject *parent = nullptr);

    const QString &dataFolder() const { return m_session.dataFolder(); }
    void setDataFolder(const QString &folder) { m_session.setDataFolder(folder); }
    // The lexer library whose MPASM configuration-name lists follow the loaded device.
    void setLexerLibrary(const SyntaxManager *library) { m_library = library; }

    ConfigSession &session() { return m_session; }
    const ConfigSession &session() const { return m_session; }
    const OutputOptions &options() const { return m_options; }
    bool commentColumnEnabled() const { return m_commentColumnEnabled; }
    // The editor pane's text as the last regeneration left it, and the pane's lexer.
    const QStringList &lines() const { return m_lines; }
    const QString &lexer() const { return m_lexer; }
    // The whole error pane, and the part the last regeneration added.
    const QStringList &errorLines() const { return m_errorLines; }
    QStringList lastErrorLines() const { return m_errorLines.mid(m_lastErrorStart); }

    // Loads the device named `mcuName` in place of nothing (clear() first to replace one), picks
    // the style it supports, regenerates and expands down to the options. False when nothing was
    // loaded; throws OrvexError on an open or level error.
    bool loadDevice(const QString &mcuName);
    bool deviceExists(const QString &mcuName) const;
    // Drops the device; the lexer's name lists are left with one empty entry each.
    void clear();

    // The tree operations of ConfigSession, which regenerate.
    void chooseOption(TreeNode *option);
    void chooseOnly(const QList<TreeNode *> &options);
    // Removes the chosen mark from the selected node, if it carries one.
    void unselect();

    // The option controls. Each regenerates only when it changes something.
    void setStyle(OutputStyle style);
    void setLongLines(bool longLines);
    void setHeaders(bool on);
    void setTessel3(bool on);
    void setVerifyMcu(bool on);
    void setComments(bool on);
    // Clamped to 0 ... MaxCommentColumn.
    void setCommentColumn(int column);
    // The MCU name the header lines use; the window's MCU box may show a name other than the
    // loaded device's. Does not regenerate.
    void setMcuName(const QString &name) { m_options.mcuName = name; }

    // Rebuilds the text from the tree and the options; nothing happens while no device is loaded.
    void regenerate();

signals:
    void generated(const GeneratedText &text);
    // After a load: which style radios the device allows and which one it picked.
    void styleAvailabilityChanged(const StyleAvailability &style);

private:
    void setOption(bool OutputOptions::*option, bool on);
    void addConfigNames(const ConfigNameLists &names);

    ConfigSession m_session;
    const SyntaxManager *m_library = nullptr;
    OutputOptions m_options;
    bool m_commentColumnEnabled = true;
    QStringList m_lines;
    QString m_lexer = QStringLiteral("Tessel");
    QStringList m_errorLines{ErrorPaneTitle};
    qsizetype m_lastErrorStart = 1;
    bool m_namesAdded = false;
};
