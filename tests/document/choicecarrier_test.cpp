// Carrying the choices made for one device of the bundled library to another.
#include "choicecarrier.h"
#include "configdocument.h"
#include "orvexerror.h"
#include "treenode.h"

#include <gtest/gtest.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << s.toStdString();
}
QT_END_NAMESPACE

namespace {

QString joined(const NamedChoice &c)
{
    return c.setting + QLatin1Char('=') + c.option;
}

// Chooses SETTING=OPTION in the loaded device, by the option's name (its text before " - ").
void choose(ConfigDocument &document, const QString &assignment)
{
    const QString setting = assignment.section(QLatin1Char('='), 0, 0);
    const QString option = assignment.section(QLatin1Char('='), 1);
    TreeNode *found = nullptr;
    document.session().tree().forEach([&](TreeNode *n) {
        if (n->level() == 3 && n->parent()->text == setting &&
            n->text.section(QStringLiteral(" - "), 0, 0) == option)
            found = n;
        return found == nullptr;
    });
    ASSERT_NE(found, nullptr) << assignment.toStdString();
    document.chooseOption(found);
}

struct CarryCase {
    const char *from;
    const char *to;
    QStringList chosen;
    QStringList carried; // OLD -> NEW as SETTING=OPTION, in order
    QStringList lost;    // SETTING=OPTION
    QStringList unset;   // some of the new device's settings no choice reaches
    QStringList text;    // lines the new device's text must hold
};

class ChoiceCarrierTest : public testing::TestWithParam<CarryCase> {};

TEST_P(ChoiceCarrierTest, CarriesByNameAndReportsWhatDidNot)
{
    const CarryCase &c = GetParam();
    ConfigDocument source(QStringLiteral(ORVEX_DATA_DIR));
    ConfigDocument target(QStringLiteral(ORVEX_DATA_DIR));
    source.openDevice(QLatin1String(c.from));
    for (const QString &a : c.chosen)
        choose(source, a);
    ASSERT_EQ(chosenOptions(source.session().tree()).size(), c.chosen.size());

    const CarryReport report = carryChoices(source.session().tree(), target, QLatin1String(c.to));
    EXPECT_EQ(report.device, QLatin1String(c.to));
    QStringList carried;
    for (const CarriedChoice &cc : report.carried)
        carried.append(joined(cc.from) + QStringLiteral(" -> ") + joined(cc.to));
    EXPECT_EQ(carried, c.carried);
    QStringList lost;
    for (const LostChoice &l : report.lost) {
        lost.append(joined(l.choice));
        EXPECT_FALSE(l.reason.isEmpty());
    }
    EXPECT_EQ(lost, c.lost);

    // What carried is chosen on the new device (in its own order), and only that.
    QStringList chosenThere;
    for (const NamedChoice &n : chosenOptions(target.session().tree()))
        chosenThere.append(joined(n));
    QStringList carriedTo;
    for (const CarriedChoice &cc : report.carried)
        carriedTo.append(joined(cc.to));
    chosenThere.sort();
    carriedTo.sort();
    EXPECT_EQ(chosenThere, carriedTo);
    for (const QString &setting : c.unset)
        EXPECT_TRUE(report.unset.contains(setting)) << setting.toStdString();
    for (const CarriedChoice &cc : report.carried)
        EXPECT_FALSE(report.unset.contains(cc.to.setting)) << cc.to.setting.toStdString();

    const QString text = target.lines().join(QLatin1Char('\n'));
    for (const QString &line : c.text)
        EXPECT_TRUE(text.contains(line)) << line.toStdString() << "\n" << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    BundledPairs, ChoiceCarrierTest,
    testing::Values(
        CarryCase{"16F877A",
                  "16F887",
                  {"FOSC=HS", "WDTE=OFF", "LVP=OFF", "WRT=HALF", "CP=ON"},
                  {"FOSC=HS -> FOSC=HS", "WDTE=OFF -> WDTE=OFF", "LVP=OFF -> LVP=OFF",
                   "WRT=HALF -> WRT=HALF", "CP=ON -> CP=ON"},
                  {},
                  {"MCLRE", "IESO", "FCMEN", "BOR4V", "PWRTE"},
                  {"CONFIG  FOSC = HS", "CONFIG  WDTE = OFF", "CONFIG  LVP = OFF",
                   "CONFIG  WRT = HALF", "CONFIG  CP = ON"}},
        // The RC oscillator is spelt with its clock-out choice on the newer device.
        CarryCase{"16F877A",
                  "16F887",
                  {"FOSC=EXTRC", "PWRTE=ON"},
                  {"PWRTE=ON -> PWRTE=ON"},
                  {"FOSC=EXTRC"},
                  {"FOSC", "WDTE"},
                  {"CONFIG  PWRTE = ON"}},
        CarryCase{"18F4550",
                  "18F45K50",
                  {"FOSC=HS", "WDT=OFF", "PWRT=ON", "LVP=OFF", "XINST=OFF", "MCLRE=ON"},
                  {"MCLRE=ON -> MCLRE=ON", "LVP=OFF -> LVP=OFF", "XINST=OFF -> XINST=OFF"},
                  {"FOSC=HS", "PWRT=ON", "WDT=OFF"},
                  {"PLLSEL", "FOSC", "WDTEN", "nPWRTEN"},
                  {"CONFIG  MCLRE = ON", "CONFIG  LVP = OFF", "CONFIG  XINST = OFF"}},
        // The smaller device has no write protection, debugger or low-voltage programming.
        CarryCase{"16F877A",
                  "12F675",
                  {"FOSC=XT", "LVP=OFF", "WRT=OFF", "DEBUG=OFF", "CP=OFF"},
                  {"FOSC=XT -> FOSC=XT", "CP=OFF -> CP=OFF"},
                  {"LVP=OFF", "WRT=OFF", "DEBUG=OFF"},
                  {"MCLRE", "WDTE"},
                  {"CONFIG  FOSC = XT", "CONFIG  CP = OFF"}}));

// Nothing chosen: the new device is loaded with its defaults and every setting is unset.
TEST(ChoiceCarrier, NothingChosenLeavesEverySettingUnset)
{
    ConfigDocument source(QStringLiteral(ORVEX_DATA_DIR));
    ConfigDocument target(QStringLiteral(ORVEX_DATA_DIR));
    source.openDevice(QStringLiteral("16F877A"));
    const CarryReport report =
        carryChoices(source.session().tree(), target, QStringLiteral("12F675"));
    EXPECT_TRUE(report.carried.isEmpty());
    EXPECT_TRUE(report.lost.isEmpty());
    EXPECT_EQ(report.unset, (QStringList{"FOSC", "WDTE", "PWRTE", "MCLRE", "BOREN", "CP", "CPD"}));
    EXPECT_FALSE(target.lines().isEmpty());
}

// A device may carry its own choices into itself; an unknown one is refused with a message.
TEST(ChoiceCarrier, SameDeviceAndUnknownDevice)
{
    ConfigDocument document(QStringLiteral(ORVEX_DATA_DIR));
    document.openDevice(QStringLiteral("16F877A"));
    choose(document, QStringLiteral("FOSC=HS"));
    const CarryReport report =
        carryChoices(document.session().tree(), document, QStringLiteral("16F877A"));
    ASSERT_EQ(report.carried.size(), 1);
    EXPECT_EQ(joined(report.carried[0].to), QStringLiteral("FOSC=HS"));
    EXPECT_EQ(chosenOptions(document.session().tree()).size(), 1);

    ConfigDocument other(QStringLiteral(ORVEX_DATA_DIR));
    EXPECT_THROW(carryChoices(document.session().tree(), other, QStringLiteral("NOSUCH99")),
                 OrvexError);
}

} // namespace
