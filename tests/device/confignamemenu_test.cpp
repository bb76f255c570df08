// The config-name pop-up's entries: which setting a name finds, and each entry's caption and icon.
#include "confignamemenu.h"
#include "configsession.h"
#include "testsupport.h"
#include "treenode.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

struct Entry {
    QString caption;
    ConfigNameMenuEntry::Icon image;
    QString option; // the option node's text
};

std::ostream &operator<<(std::ostream &out, const Entry &e)
{
    return out << '"' << e.caption.toStdString() << "\" image " << e.image << " option "
               << e.option.toStdString();
}

bool operator==(const Entry &a, const Entry &b)
{
    return a.caption == b.caption && a.image == b.image && a.option == b.option;
}

QString blanks(int n)
{
    return QString(n, QLatin1Char(' '));
}

constexpr auto None = ConfigNameMenuEntry::NoIcon;
constexpr auto Chosen = ConfigNameMenuEntry::Chosen;
constexpr auto Check = ConfigNameMenuEntry::CurrentValue;
constexpr auto Compiler = ConfigNameMenuEntry::CompilerDefault;
constexpr auto Chip = ConfigNameMenuEntry::ChipDefault;
const char *const OldRule = "Config Bits";
const char *const NewRule = "NewStyle Config Bits";

// The options of OSC as the old-style rule shows them; `check` is the entry whose value was
// clicked.
std::vector<Entry> oscOldStyle(const QString &check)
{
    std::vector<Entry> entries{
        {"_A" + blanks(18) + "; Two characters", None, "Two"},
        {"_OSC_NINETEEN_CHARS" + blanks(1) + "; Nineteen characters", Chosen, "Nineteen"},
        {"_OSC_TWENTY_CHARS_XY" + blanks(10) + "; Twenty characters", Compiler, "Twenty"},
        {"_OSC_TWENTY_NINE_CHARACTERS_X" + blanks(1) + "; Twenty-nine characters", Chip,
         "TwentyNine"},
        {"_OSC_THIRTY_CHARACTERS_LONG_XY ;", None, "Thirty"}, // no "desc": "; " loses its blank
        {"_LEG" + blanks(16) + "; Older name only", None, "Legacy"},
    };
    for (Entry &e : entries)
        if (e.caption.startsWith(check + QLatin1Char(' ')))
            e.image = Check;
    return entries;
}

TEST(ConfigNameMenu, EntriesCaptionsAndIcons)
{
    TestSupport::DataDir data;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(data.path());
    data.addFixtureTree(QStringLiteral("SMART"), QStringLiteral("smart_tags"));
    ConfigSession session;
    session.generate = [] {};
    session.applyStyleAvailability = [](const StyleAvailability &) {};
    ASSERT_TRUE(session.load(QStringLiteral("SMART")));
    QDir::setCurrent(previous);

    const struct {
        const char *clicked;
        const char *rule;
        std::vector<Entry> expected;
    } cases[] = {
        // Old-style names: found in an attribute line; the clicked value gets the green check,
        // which replaces any other icon.
        {"_A", OldRule, oscOldStyle("_A")},
        {"_OSC_THIRTY_CHARACTERS_LONG_XY", OldRule, oscOldStyle("_OSC_THIRTY_CHARACTERS_LONG_XY")},
        {"_OSC_NINETEEN_CHARS", OldRule, oscOldStyle("_OSC_NINETEEN_CHARS")},
        {"_LEG", OldRule, oscOldStyle("_LEG")},
        // A new-style setting name: its "config" values, no check (no value equals a setting name).
        {"OSC",
         NewRule,
         {{"OSC = AB" + blanks(12) + "; Two characters", None, "Two"},
          {"OSC = NINETEEN" + blanks(6) + "; Nineteen characters", Chosen, "Nineteen"},
          {"OSC = TWENTY" + blanks(8) + "; Twenty characters", Compiler, "Twenty"},
          {"OSC = TWENTY_NINE" + blanks(3) + "; Twenty-nine characters", Chip, "TwentyNine"},
          {"OSC = THIRTY" + blanks(8) + ";", None, "Thirty"},
          {"OSC = LEG" + blanks(11) + "; Older name only", None, "Legacy"}}},
        // A setting without a description line starts with its first option.
        {"WDT",
         NewRule,
         {{"WDT = ON" + blanks(12) + "; Watchdog on", None, "On"},
          {"WDT = OFF" + blanks(11) + "; Watchdog off", None, "Off"}}},
        // The first node in pre-order that contains the name wins: _WDT_ON is part of WDT's
        // _WDT_ON_LONGER before it is WDT2's own value, and so matches no entry's value.
        {"_WDT_ON",
         OldRule,
         {{"_WDT_ON_LONGER" + blanks(6) + "; Watchdog on", None, "On"},
          {"_WDT_OFF" + blanks(12) + "; Watchdog off", None, "Off"}}},
        // Another rule shows no values, only descriptions.
        {"WDT2", "Ident", {{"; Second watchdog on", None, "On"}}},
        // No match, and a match without a grandparent (a register's text): no entries.
        {"NOPE", NewRule, {}},
        {"_REG", OldRule, {}},
    };
    for (const auto &c : cases) {
        std::vector<Entry> got;
        for (const ConfigNameMenuEntry &e : BuildConfigNameMenu(
                 session.tree(), QString::fromLatin1(c.clicked), QString::fromLatin1(c.rule)))
            got.push_back({e.caption, e.icon, e.option ? e.option->text : QString()});
        EXPECT_EQ(got, c.expected) << c.clicked << " (" << c.rule << ")";
    }
}

TEST(ConfigNameMenu, CaptionColumns)
{
    const struct {
        int valueLength;
        int descriptionColumn; // 1-based
    } cases[] = {{2, 21}, {19, 21}, {20, 31}, {29, 31}, {30, 32}, {120, 122}};
    for (const auto &c : cases) {
        const QString value(c.valueLength, QLatin1Char('V'));
        const QString caption = configNameCaption(value, QStringLiteral("text  "));
        EXPECT_EQ(caption.indexOf(QLatin1String("; text")) + 1, c.descriptionColumn)
            << c.valueLength;
        EXPECT_TRUE(caption.startsWith(value)) << c.valueLength; // shown whole
        EXPECT_TRUE(caption.endsWith(QLatin1String("; text"))) << c.valueLength;
    }
    // The layout comes first, the trimming after it: an empty value leaves only the description,
    // and a value's leading blanks move the description left with it.
    EXPECT_EQ(configNameCaption(QString(), QStringLiteral("Desc")), QStringLiteral("; Desc"));
    EXPECT_EQ(configNameCaption(QStringLiteral("  X"), QString()), "X" + blanks(17) + ";");
}

} // namespace
