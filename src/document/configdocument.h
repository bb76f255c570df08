#pragma once

#include "configimport.h"
#include "configsession.h"
#include "outputoptions.h"
#include "styleavailability.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class SyntaxManager;
class TagList;

// What one regeneration gives the editor and error panes.
struct GeneratedText {
    QStringList lines;
    QString lexer;             // the lexer the run switched the pane to last; empty: none
    QStringList newErrorLines; // what the run added to the error pane
};

// What an import took and what it left.
struct ConfigImport {
    QString device; // the device the text went into; empty: its load failed and said why
    ConfigTextMatch match;
};

// Where an import goes. A front end that shows the device passes how it loads one (as picking it
// there does; false when nothing was loaded, the load having said why) and how it marks the
// chosen options; without them the document does both itself.
struct ImportRequest {
    QStringList catalogue; // the MCU box's entries, to spell a device the text names
    QString device;        // the device to import into; empty: the one the text names, else the
                           // loaded one
    std::function<bool(const QString &mcuName)> loadDevice;
    std::function<void(const QList<TreeNode *> &options)> chooseOnly;
};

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
    // The C lexer highlights the same new-style names in #pragma config lines.
    static inline const QString CLexerName = QStringLiteral("C");

    // `dataFolder` holds the device library ("PIC\..."); empty: the working directory.
    explicit ConfigDocument(const QString &dataFolder = QString(), QObject *parent = nullptr);

    const QString &dataFolder() const { return m_session.dataFolder(); }
    void setDataFolder(const QString &folder) { m_session.setDataFolder(folder); }
    // The installed packs' device folders, searched after the library (see ConfigSession).
    void setPackFolders(const QStringList &folders) { m_session.setPackFolders(folders); }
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
    // Loads `mcuName` in place of the loaded device. Throws OrvexError when nothing was loaded.
    void openDevice(const QString &mcuName);
    bool deviceExists(const QString &mcuName) const;
    // The library device a name typed by a user means, spelled as the library (or else the
    // `catalogue` of the MCU box) spells it: letter case, blanks and a "PIC" prefix do not count.
    // Empty when the library has no such device.
    QString deviceNamed(const QString &typed, const QStringList &catalogue) const;
    // The loaded device's name as the header lines write it; empty while none is loaded.
    QString loadedDevice() const;
    // Drops the device; the lexer's name lists are left with one empty entry each.
    void clear();

    // The MPASM lexer's configuration-name lists that follow the loaded device; null without a
    // lexer library.
    TagList *oldStyleNames() const;
    TagList *newStyleNames() const;

    // Imports configuration text and chooses exactly the options it names; the device it goes
    // into is loaded first when it is not the loaded one. Throws OrvexError, with nothing
    // changed, when the text names a device the library lacks, holds nothing configuration-like or
    // no device is given, named or loaded.
    ConfigImport importText(const QString &text, const ImportRequest &request = {});
    // A file's bytes: configuration text, or a firmware HEX file whose configuration words go into
    // the requested or loaded device. Also throws OrvexError for a damaged HEX file (nothing
    // changed) and for one that sets none of the device's words.
    ConfigImport importFile(const QByteArray &bytes, const ImportRequest &request = {});
    // Values already read, going into `request.device` (which must be given) as an import's do.
    ConfigImport importReading(const ConfigTextReading &reading, const ImportRequest &request);

    // The tree operations of ConfigSession, which regenerate.
    void chooseOption(TreeNode *option);
    void chooseOnly(const QList<TreeNode *> &options);
    // Removes the chosen mark from the selected node, if it carries one.
    void unselect();
    // Selects `node` and removes its chosen mark, if it carries one.
    void unselect(TreeNode *node);

    // The option controls. Each regenerates only when it changes something.
    // A device that has the new style keeps the C style across loads; one without it takes
    // the old style as the radios show.
    void setStyle(OutputStyle style);
    void setDialect(AssemblerDialect dialect);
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
    bool loadForImport(const QString &device, const ImportRequest &request);
    ConfigImport choose(const QString &device, const ConfigTextMatch &match,
                        const ImportRequest &request);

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
