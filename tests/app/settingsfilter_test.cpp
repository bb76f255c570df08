// Which settings of a real device a filter text finds.
#include "configdocument.h"
#include "settingsfilter.h"
#include "treenode.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct FilterCase {
    const char *text;
    QStringList settings;
};

void PrintTo(const FilterCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class SettingsFilterTest : public ::testing::TestWithParam<FilterCase> {
protected:
    static void SetUpTestSuite()
    {
        document = new ConfigDocument(QStringLiteral(ORVEX_DATA_DIR));
        document->openDevice(QStringLiteral("18F85J94"));
        filter.index(document->session().tree());
    }
    static void TearDownTestSuite()
    {
        filter.clear();
        delete document;
        document = nullptr;
    }
    static QStringList found(const QString &text)
    {
        QStringList names;
        for (const TreeNode *setting : filter.matching(SettingsFilter::words(text)))
            names.append(setting->text);
        return names;
    }

    static inline ConfigDocument *document = nullptr;
    static inline SettingsFilter filter;
};

// Words match in the setting's name, its description or its options' labels, in any case; all
// words must be there, each may be in another of the texts; a word never runs from one text into
// the next, and the "desc" key of the description line is not part of what is searched.
const FilterCase filterCases[] = {
    {"wdt",
     {"WDTWIN", "WDTCLK", "WDTPS", "WDTEN", "WINDIS", "WPSA", "DSWDTPS", "DSWDTEN", "DSWDTOSC"}},
    {"oscillator", {"FOSC", "IESO", "PLLDIV", "POSCMD"}},
    {"brown out", {"BOREN", "BORV"}},
    {"  WDT   Prescaler ", {"WPSA"}},
    {"wdt\tdisabled", {"WDTEN", "WINDIS", "DSWDTEN"}},
    {"deep sleep bor", {"BOREN", "DSBOREN"}},
    {"wpfp255", {"WPFP"}},
    {"resetoff", {}},
    {"desc", {}},
    {"wdt xyzzy", {}},
};

TEST_P(SettingsFilterTest, FindsTheSettingsThatHoldEveryWord)
{
    EXPECT_EQ(found(QLatin1String(GetParam().text)), GetParam().settings);
}

INSTANTIATE_TEST_SUITE_P(Texts, SettingsFilterTest, ::testing::ValuesIn(filterCases));

// A blank text finds every setting, in tree order; nothing is found once the index is cleared.
TEST(SettingsFilter, BlankTextFindsEverySettingAndAClearedIndexNothing)
{
    ConfigDocument document{QStringLiteral(ORVEX_DATA_DIR)};
    document.openDevice(QStringLiteral("16F877A"));
    SettingsFilter filter;
    filter.index(document.session().tree());
    EXPECT_TRUE(SettingsFilter::words(QStringLiteral(" \t ")).isEmpty());
    QStringList all;
    for (const TreeNode *setting : filter.matching({}))
        all.append(setting->text);
    EXPECT_EQ(all,
              (QStringList{"FOSC", "WDTE", "PWRTE", "BOREN", "LVP", "CPD", "WRT", "DEBUG", "CP"}));
    filter.clear();
    EXPECT_TRUE(filter.matching({}).isEmpty());
}

} // namespace
