// orvex-cli: the headless front end. Loads the device data as the window does and prints the
// results in line formats other tools read.

#include "clicommands.h"
#include "generateoptions.h"
#include "textfile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

// Filled in by the global options before a command runs, and read through cliDataFolder() and
// cliPackPaths(). A repeated --data replaces the folder; each --packs appends a path.
QString dataFolder;
QStringList packPaths;

// Where the descriptions of the usage text start, and the column their lines end by.
constexpr qsizetype UsageColumn = 30;
// Help lines are broken so none is longer than this. Continuation lines start at UsageColumn,
// under the descriptions.
constexpr qsizetype UsageWidth = 96;

// generate's line: its options as the option table lists them, broken between options.
QString generateUsage()
{
    QString usage = QStringLiteral("generate MCU [OPTIONS]      print the generated text for MCU (");
    // The 2 counts the two-space indent that usageText() puts before each command's line.
    qsizetype lineLength = 2 + usage.size();
    const QStringList options = GenerateOptions::usage();
    for (qsizetype i = 0; i < options.size(); ++i) {
        // Each entry carries its separator, a comma or the closing parenthesis on the last, so the
        // width check includes it.
        const QString entry = options[i] + (i + 1 < options.size() ? u',' : u')');
        if (i > 0) {
            // The 1 is the joining space. For example, at length 90 an 8-character entry would
            // reach 99, past 96, so it starts a new line at column 30 with no space.
            if (lineLength + 1 + entry.size() > UsageWidth) {
                usage += QLatin1Char('\n') + QString(UsageColumn, QLatin1Char(' '));
                lineLength = UsageColumn;
            } else {
                usage += QLatin1Char(' ');
                ++lineLength;
            }
        }
        usage += entry;
        lineLength += entry.size();
    }
    return usage;
}

// The options before the command, each taking one path.
struct GlobalOption {
    const char *name;
    const char *needs;   // what the usage error says the option lacks
    const char *missing; // the error for a path that is not there, %1 the path
    bool (*take)(const QFileInfo &path);
};

// Each take records the absolute path before testing it. main stops when a take returns false, so
// a path that is not there is never used.
const GlobalOption globalOptions[] = {
    {"--data", "a folder", "No folder \"%1\".",
     [](const QFileInfo &path) {
         dataFolder = path.absoluteFilePath();
         return path.isDir();
     }},
    {"--packs", "a folder or a .atpack file", "No folder or pack file \"%1\".",
     [](const QFileInfo &path) {
         packPaths.append(path.absoluteFilePath());
         return path.exists();
     }},
};

// A null usage tells usageText() to build generate's line from the option table. Every other text
// is printed as given, its continuation lines already indented to the usage column.
const CliCommand commands[] = {
    {"devices", "devices                     print the MCU box's entries", runDevices},
    {"tree", "tree MCU                    print the visible configuration tree of MCU", runTree},
    {"scramble", "scramble IN OUT             scramble a configuration tree text", runScramble},
    {"unscramble", "unscramble IN OUT           unscramble a configuration tree file", runUnscramble},
    {"generate", nullptr, runGenerate},
    {"import", "import [--device MCU] FILE [OPTIONS]\n"
     "                              choose the settings FILE's configuration text names and print\n"
     "                              the text generated then (generate's OPTIONS); unmatched items\n"
     "                              go to stderr as LINE, TEXT, REASON",
     runImport},
    {"migrate", "migrate --to MCU [--from MCU] [FILE] [OPTIONS]\n"
     "                              carry the choices of FILE's configuration text (stdin when\n"
     "                              FILE is - or absent), or of --from MCU with --choose options,\n"
     "                              to MCU by setting and option name and print MCU's text\n"
     "                              (generate's OPTIONS); stderr lists carried OLD NEW, missing\n"
     "                              OLD REASON and unset SETTING",
     runMigrate},
    {"words", "words MCU [OPTIONS]         print each configuration word as NAME, ADDRESS, VALUE, MASK\n"
     "                              after generate's --choose/--unselect OPTIONS\n"
     "  words [--device MCU] FILE   the same for the configuration text or HEX file FILE, in the\n"
     "                              device it names (a HEX file: --device); unmatched items go to\n"
     "                              stderr as import reports them",
     runWords},
    {"check", "check MCU [--choose SETTING=OPTION]... [--unselect SETTING=OPTION]...\n"
     "  check [--device MCU] FILE   print the advice on MCU's choices, or on the configuration\n"
     "                              text or HEX file FILE: SEVERITY, SETTING, OPTION, SENTENCE;\n"
     "                              exit 1 when an illegal combination is chosen, 2 for bad\n"
     "                              input (unread items go to stderr as unread, LINE, TEXT,\n"
     "                              REASON)",
     runCheck},
    {"diff", "diff [--device MCU] A B     compare two configurations, each a configuration text or\n"
     "                              HEX file: SETTING, A's OPTION, B's OPTION per setting that\n"
     "                              differs, then NAME, ADDRESS, A, B per word whose implemented\n"
     "                              bits differ; exit 0 same, 1 different, 2 bad input\n"
     "  diff --device MCU [--choose SETTING=OPTION]... [--unselect SETTING=OPTION]... FILE\n"
     "                              the same for MCU's choices (A) and FILE (B)",
     runDiff},
    {"lex", "lex [--lexer NAME] [--device MCU] [--count] FILE\n"
     "                              print the tokens, ranges and range styles of FILE", runLex},
    {"version", "version FILE                print the version fields a program file carries", runVersion},
    {"update", "update check|run [OPTIONS]  check for an update or apply it (--url URL, --app-dir DIR,\n"
     "                              --temp DIR, --docs DIR, --key PUBLIC.pem; run: --answer yes|no,\n"
     "                              --no-restart)\n"
     "  update sign --key PRIVATE.pem FILE\n"
     "                              write FILE.sig, FILE's Ed25519 signature",
     runUpdate},
};

QString usageText()
{
    QString text = QStringLiteral(
        "Usage: orvex-cli [--data DIR] [--packs PATH]... COMMAND [ARGS]\n\n"
        "  --data DIR                  read the device library from DIR (where\n"
        "                              PIC\\DEVICES.txt is); FILE arguments stay\n"
        "                              relative to the current folder\n"
        "  --packs PATH                read device packs from PATH too (a folder of\n"
        "                              packs, one pack's folder or a .atpack file),\n"
        "                              after ~/.mchp_packs, ~/.mchp-packs, the IDE's\n"
        "                              packs folders and ORVEX_PACKS; repeatable\n"
        "  --version                   print the version and exit\n\n"
        "Commands:\n");
    for (const CliCommand &c : commands)
        text += QStringLiteral("  ") + (c.usage ? QLatin1String(c.usage) : generateUsage()) +
                QLatin1Char('\n');
    return text;
}

int usage(const QString &message)
{
    if (!message.isEmpty())
        printErr(QStringLiteral("orvex-cli: ") + message);
    // The error path writes the usage text to stderr and returns ExitUsage. --help writes it to
    // stdout and exits with ExitOk.
    std::fputs(usageText().toUtf8().constData(), stderr);
    return ExitUsage;
}

} // namespace

const QString &cliDataFolder()
{
    return dataFolder;
}

const QStringList &cliPackPaths()
{
    return packPaths;
}

void printOut(const QString &line)
{
    // The line is encoded and written as raw bytes with one '\n'. printOut does not flush.
    const QByteArray bytes = TextFile::encodeUtf8(line) + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
}

void printErr(const QString &line)
{
    // stdout is flushed first, so when both streams go to one terminal or file, an error appears
    // after the output printed before it.
    std::fflush(stdout);
    const QByteArray bytes = TextFile::encodeUtf8(line) + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);

    // --help or -h anywhere, even after a command, wins over everything else.
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::fputs(usageText().toUtf8().constData(), stdout);
        return ExitOk;
    }
    // --version counts only as the first argument. After a global option it is not matched, ends
    // that loop and is reported as an unknown command.
    if (!args.isEmpty() && args.first() == QStringLiteral("--version")) {
        std::fputs("orvex-cli (Orvex) " ORVEX_VERSION "\n", stdout);
        return ExitOk;
    }
    // Global options are taken only from the front, in any order and as often as given. The first
    // argument that is not one ends the loop and is taken as the command.
    while (!args.isEmpty()) {
        const GlobalOption *option = std::find_if(
            std::begin(globalOptions), std::end(globalOptions),
            [&](const GlobalOption &o) { return args.first() == QLatin1String(o.name); });
        if (option == std::end(globalOptions))
            break;
        // A missing path is a usage error with the usage text. A path that is not there (below)
        // exits with ExitFailure and only the message.
        if (args.size() < 2)
            return usage(
                QStringLiteral("%1 needs %2").arg(args.first(), QLatin1String(option->needs)));
        const QFileInfo path(args[1]);
        if (!option->take(path)) {
            printErr(QString::fromLatin1(option->missing).arg(args[1]));
            return ExitFailure;
        }
        args = args.mid(2);
    }
    if (args.isEmpty())
        return usage(QStringLiteral("no command given"));

    const QString name = args.takeFirst();
    for (const CliCommand &c : commands) {
        if (name == QLatin1String(c.name)) {
            // Only UsageError is caught here; a command's other failures come back as its exit
            // code.
            try {
                return c.run(args);
            } catch (const UsageError &e) {
                return usage(e.message);
            }
        }
    }
    return usage(QStringLiteral("unknown command \"%1\"").arg(name));
}
