// The configuration-words model: its file format, choices to words, words to choices.
#include "configwords.h"
#include "orvexerror.h"

#include <gtest/gtest.h>

namespace {

// One word with a two-bit field whose erased value is no option, and a one-bit field.
const char *const wordsText = "; sample\n"
                              "WORD CONFIG1 0x8007 0x1F 0x1D\n"
                              "SETTING FOSC 0x3\n"
                              "OPTION LP 0x0 _FOSC_LP _LP_OSC\n"
                              "OPTION XT 0x1 _FOSC_XT\n"
                              "OPTION HS 0x2 _FOSC_HS\n"
                              "SETTING WDTE 0x8\n"
                              "OPTION OFF 0x0 _WDTE_OFF\n"
                              "OPTION ON 0x8 _WDTE_ON _WDT_ON\n";

ConfigWords sample()
{
    return ConfigWords::parse(QString::fromLatin1(wordsText));
}

// Encoding starts at the word's DEFAULT 0x1D and only clears and sets the chosen settings' bits.
// Each choice is {word, setting, option} by index, as the cases below trace.
TEST(ConfigWords, EncodeStartsFromTheDefaultAndReplacesChosenFields)
{
    const ConfigWords words = sample();
    struct Case {
        QList<ConfigChoice> choices;
        quint32 value;
    };
    // HS in FOSC gives (0x1D & ~0x3) | 0x2 = 0x1E. WDTE OFF gives 0x1D & ~0x8 = 0x15. LP together
    // with OFF clears both 0x3 and 0x8, giving 0x14.
    const Case cases[] = {
        {{}, 0x1D},
        {{{0, 0, 2}}, 0x1E},
        {{{0, 1, 0}}, 0x15},
        {{{0, 0, 0}, {0, 1, 0}}, 0x14},
    };
    for (const Case &c : cases)
        EXPECT_EQ(words.encode(c.choices), QList<quint32>{c.value});
}

TEST(ConfigWords, DecodeNamesEachFieldsOptionAndReportsValuesNoOptionHas)
{
    const ConfigWords words = sample();
    // 0x15 holds 01 in FOSC (XT, option 1) and 0 in bit 0x8 (WDTE OFF), so every field names an
    // option.
    const DecodedWord known = words.decode(0, 0x15);
    EXPECT_EQ(known.choices, (QList<ConfigChoice>{{0, 0, 1}, {0, 1, 0}}));
    EXPECT_TRUE(known.unknown.isEmpty());

    // In the erased word 0x1F, FOSC reads 0x3, which no option has. It is reported by setting name
    // and raw value instead of as a choice, while WDTE still decodes to ON.
    const DecodedWord erased = words.decode(0, 0x1F);
    EXPECT_EQ(erased.choices, (QList<ConfigChoice>{{0, 1, 1}}));
    ASSERT_EQ(erased.unknown.size(), 1);
    EXPECT_EQ(erased.unknown[0].settingName, QStringLiteral("FOSC"));
    EXPECT_EQ(erased.unknown[0].value, 0x3u);
}

TEST(ConfigWords, FindsOptionsByAnySymbolAndByValueName)
{
    const ConfigWords words = sample();
    // Symbol lookup ignores case and matches any of an option's symbols, not only the first.
    EXPECT_EQ(words.findSymbol(u"_lp_osc"), (ConfigChoice{0, 0, 0}));
    EXPECT_EQ(words.findSymbol(u"_WDT_ON"), (ConfigChoice{0, 1, 1}));
    EXPECT_FALSE(words.findSymbol(u"_WDT_OFF"));
    EXPECT_EQ(words.findOption(u"wdte", u"off"), (ConfigChoice{0, 1, 0}));
    EXPECT_EQ(words.wordIndex(u"_CONFIG1"), 0);
    // The erased option is the one whose value sets all of the field's bits. FOSC has none, since
    // 0x3 is no option; for WDTE it is ON (0x8).
    EXPECT_EQ(words.erasedOption(0, 0), -1);
    EXPECT_EQ(words.erasedOption(0, 1), 1);
}

TEST(ConfigWords, TextReadsBackToTheSameWords)
{
    const ConfigWords words = sample();
    // Writing, reading and writing again must give identical text, so text() drops nothing that
    // parse reads.
    EXPECT_EQ(ConfigWords::parse(words.text()).text(), words.text());
}

// A pack device's forms: an option telling only some of its field's bits, and the combinations
// a word must not hold.
TEST(ConfigWords, CareMasksAndIllegalCombinations)
{
    // In DIS, 0x0/0x80 is value/care mask: only bit 0x80 decides the match, so bit 0x40 is free.
    const ConfigWords words =
        ConfigWords::parse(u"WORD CONFIG1 0x2007 0x3FFF 0x3FFF\n"
                           "SETTING BOREN 0xC0\n"
                           "OPTION EN 0xC0\n"
                           "OPTION SLEEP_DIS 0x80\n"
                           "OPTION DIS 0x0/0x80 _BOREN_DIS\n"
                           "ILLEGAL 0x48 0x48 PWRT and BOD  are in conflict\n");
    // 00 and 01 are both DIS; choosing it writes 00.
    EXPECT_EQ(words.decode(0, 0x3F3F).choices, (QList<ConfigChoice>{{0, 0, 2}}));
    // 0x3F7F holds 01 in 0xC0. Bit 0x80 is clear, so it is DIS too.
    EXPECT_EQ(words.decode(0, 0x3F7F).choices, (QList<ConfigChoice>{{0, 0, 2}}));
    // 0xBF gives 10, exactly SLEEP_DIS; EN needs both bits set.
    EXPECT_EQ(words.decode(0, 0x3FBF).choices, (QList<ConfigChoice>{{0, 0, 1}}));
    EXPECT_EQ(words.encode({{0, 0, 2}}), QList<quint32>{0x3F3F});
    // ILLEGAL keeps its mask, its value and the rest of the line as text, inner double space
    // included.
    ASSERT_EQ(words.words()[0].illegal.size(), 1);
    EXPECT_EQ(words.words()[0].illegal[0].mask, 0x48u);
    EXPECT_EQ(words.words()[0].illegal[0].value, 0x48u);
    EXPECT_EQ(words.words()[0].illegal[0].text, QStringLiteral("PWRT and BOD  are in conflict"));
    EXPECT_EQ(ConfigWords::parse(words.text()).text(), words.text());
    EXPECT_TRUE(words.text().contains(QLatin1String("OPTION DIS 0x0/0x80 _BOREN_DIS\n")));
}

// Only the end of each message is compared, so any prefix before "line N" is free. A parse that
// succeeds counts as a failure.
TEST(ConfigWords, MalformedFilesAreErrorsNamingTheLine)
{
    struct Case {
        const char *text;
        const char *message;
    };
    // The two care-mask cases show both rules: the care mask must hold the option's bits (0x2 is
    // not in 0x1) and must lie within the field (0x4 is outside 0x3).
    const Case cases[] = {
        {"WORD A 0x1 0xF\n", "line 1: WORD needs NAME ADDRESS MASK DEFAULT"},
        {"WORD A 12 0xF 0xF\n", "line 1: \"12\" is not a 0x number"},
        {"SETTING F 0x1\n", "line 1: SETTING before any WORD"},
        {"WORD A 0x1 0xF 0xF\nOPTION X 0x1\n", "line 2: OPTION before any SETTING"},
        {"WORD A 0x1 0xF 0xF\nSETTING F 0x10\n", "line 2: the mask of F is not within its word"},
        {"WORD A 0x1 0xF 0xF\nSETTING F 0x3\nSETTING G 0x2\n", "line 3: G overlaps F"},
        {"WORD A 0x1 0xF 0xF\nSETTING F 0x3\nOPTION X 0x4\n",
         "line 3: X has bits outside its field"},
        {"WORD A 0x1 0xF 0xF\nBITS\n", "line 2: unknown entry \"BITS\""},
        {"WORD A 0x1 0xF 0xF\nSETTING F 0x3\nOPTION X 0x2/0x1\n",
         "line 3: the care mask of X does not hold its bits"},
        {"WORD A 0x1 0xF 0xF\nSETTING F 0x3\nOPTION X 0x0/0x4\n",
         "line 3: the care mask of X does not hold its bits"},
        {"ILLEGAL 0x1 0x1 text\n", "line 1: ILLEGAL before any WORD"},
        {"WORD A 0x1 0xF 0xF\nILLEGAL 0x1 0x2\n", "line 2: ILLEGAL value 0x2 is outside its mask"},
    };
    for (const Case &c : cases) {
        try {
            ConfigWords::parse(QString::fromLatin1(c.text));
            ADD_FAILURE() << c.text;
        } catch (const OrvexError &e) {
            EXPECT_TRUE(e.message().endsWith(QString::fromLatin1(c.message)))
                << e.message().toStdString();
        }
    }
}

} // namespace
