#include "generateoptions.h"

#include "clicommands.h"
#include "configdocument.h"
#include "treenode.h"

#include <QRegularExpression>
#include <limits>

namespace {

bool onOff(const QString &option, const QString &value)
{
    if (value == QLatin1String("on"))
        return true;
    if (value == QLatin1String("off"))
        return false;
    throw UsageError{QStringLiteral("%1 takes on or off").arg(option)};
}

// Any integer; the document clamps it to the column range as the spin box does.
int parseColumn(const QString &text)
{
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    if (!integer.match(text).hasMatch())
        throw UsageError{QStringLiteral("--column takes an integer")};
    constexpr int lowest = std::numeric_limits<int>::min();
    constexpr int highest = std::numeric_limits<int>::max();
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok) // beyond 64 bits
        return text.startsWith(QLatin1Char('-')) ? lowest : highest;
    return static_cast<int>(qBound(qlonglong(lowest), value, qlonglong(highest)));
}

// SETTING=OPTION, split at the first "=".
std::pair<QString, QString> settingAndOption(const QString &option, const QString &value)
{
    const qsizetype eq = value.indexOf(QLatin1Char('='));
    if (eq < 0)
        throw UsageError{QStringLiteral("%1 takes SETTING=OPTION").arg(option)};
    return {value.left(eq), value.mid(eq + 1)};
}

// The first option named `option` of the first setting named `setting`, in pre-order.
TreeNode *findOption(const Tree &tree, const QString &setting, const QString &option)
{
    TreeNode *settingNode = nullptr;
    tree.forEach([&](TreeNode *n) {
        if (n->level() == 2 && n->text == setting)
            settingNode = n;
        return settingNode == nullptr;
    });
    if (!settingNode) {
        printErr(QStringLiteral("No setting \"%1\".").arg(setting));
        return nullptr;
    }
    for (int i = 0; i < settingNode->childCount(); ++i) {
        if (settingNode->child(i)->text == option)
            return settingNode->child(i);
    }
    printErr(QStringLiteral("No option \"%1\" in setting \"%2\".").arg(option, setting));
    return nullptr;
}

const QStringList valueOptions{
    QStringLiteral("--style"),   QStringLiteral("--lines"),  QStringLiteral("--headers"),
    QStringLiteral("--tessel3"), QStringLiteral("--verify"), QStringLiteral("--comments"),
    QStringLiteral("--column"),  QStringLiteral("--choose"), QStringLiteral("--unselect"),
};

void checkValue(const QString &option, const QString &value)
{
    if (option == QLatin1String("--style")) {
        if (value != QLatin1String("new") && value != QLatin1String("old"))
            throw UsageError{QStringLiteral("--style takes new or old")};
    } else if (option == QLatin1String("--lines")) {
        if (value != QLatin1String("one") && value != QLatin1String("long"))
            throw UsageError{QStringLiteral("--lines takes one or long")};
    } else if (option == QLatin1String("--column")) {
        parseColumn(value);
    } else if (option == QLatin1String("--choose") || option == QLatin1String("--unselect")) {
        settingAndOption(option, value);
    } else {
        onOff(option, value);
    }
}

} // namespace

bool GenerateOptions::take(const QStringList &args, qsizetype &i)
{
    const QString &arg = args[i];
    if (arg == QLatin1String("--errors")) {
        m_printErrors = true;
    } else if (arg == QLatin1String("--show-lexer")) {
        m_showLexer = true;
    } else if (valueOptions.contains(arg)) {
        if (i + 1 >= args.size())
            throw UsageError{QStringLiteral("%1 needs a value").arg(arg)};
        m_actions.push_back({arg, args[++i]});
        checkValue(arg, args[i]);
    } else {
        return false;
    }
    return true;
}

QString GenerateOptions::takeMcuCommandLine(const QStringList &args, const QString &command)
{
    QString mcu;
    bool haveMcu = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (take(args, i))
            continue;
        if (arg.startsWith(QLatin1String("--")))
            throw UsageError{QStringLiteral("unknown %1 option \"%2\"").arg(command, arg)};
        if (haveMcu)
            throw UsageError{QStringLiteral("%1 takes one MCU name").arg(command)};
        mcu = arg;
        haveMcu = true;
    }
    if (!haveMcu)
        throw UsageError{QStringLiteral("%1 needs an MCU name").arg(command)};
    return mcu;
}

bool GenerateOptions::apply(ConfigDocument &document) const
{
    for (const Action &a : m_actions) {
        if (!applyOne(a, document))
            return false;
    }
    return true;
}

bool GenerateOptions::applyOne(const Action &a, ConfigDocument &document) const
{
    if (a.option == QLatin1String("--style")) {
        document.setStyle(a.value == QLatin1String("old") ? OutputStyle::Old : OutputStyle::New);
    } else if (a.option == QLatin1String("--lines")) {
        document.setLongLines(a.value == QLatin1String("long"));
    } else if (a.option == QLatin1String("--headers")) {
        document.setHeaders(onOff(a.option, a.value));
    } else if (a.option == QLatin1String("--tessel3")) {
        document.setTessel3(onOff(a.option, a.value));
    } else if (a.option == QLatin1String("--verify")) {
        document.setVerifyMcu(onOff(a.option, a.value));
    } else if (a.option == QLatin1String("--comments")) {
        document.setComments(onOff(a.option, a.value));
    } else if (a.option == QLatin1String("--column")) {
        document.setCommentColumn(parseColumn(a.value));
    } else {
        const auto [setting, option] = settingAndOption(a.option, a.value);
        TreeNode *node = findOption(document.session().tree(), setting, option);
        if (!node)
            return false;
        if (a.option == QLatin1String("--choose")) {
            document.chooseOption(node);
        } else {
            document.session().setSelectedNode(node);
            document.unselect();
        }
    }
    return true;
}

void GenerateOptions::print(const ConfigDocument &document) const
{
    for (const QString &line : document.lines())
        printOut(line);
    if (m_printErrors) {
        for (const QString &line : document.lastErrorLines())
            printErr(line);
    }
    if (m_showLexer)
        printErr(QStringLiteral("lexer\t") + document.lexer());
}
