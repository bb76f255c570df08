// Two configurations of a real device compared: the same choices written in every style, with
// aliases and in another order, are the same; a firmware file differs in exactly the setting its
// word changes, and not at all in bits the chip does not implement.

#include "comparison.h"
#include "configurationfile.h"
#include "optionbyname.h"
#include "orvexerror.h"

#include <gtest/gtest.h>

namespace {

const QString library = QStringLiteral(ORVEX_DATA_DIR);

Configuration read(const QByteArray &bytes, const QString &device = {})
{
    ConfigDocument scratch(library);
    ImportRequest request;
    request.device = device;
    const ConfigurationFile file = readConfigurationFile(bytes, scratch, request);
    EXPECT_TRUE(file.unmatched.isEmpty());
    return file.configuration;
}

// An Intel HEX file holding one PIC16 configuration word at word address 0x2007.
QByteArray hexWithWord(quint16 value)
{
    const QList<quint8> record{2, 0x40, 0x0E, 0, quint8(value & 0xFF), quint8(value >> 8)};
    quint8 sum = 0;
    QByteArray line = ":";
    for (quint8 b : record) {
        line += QByteArray::number(b, 16).rightJustified(2, '0').toUpper();
        sum += b;
    }
    line += QByteArray::number(quint8(-sum), 16).rightJustified(2, '0').toUpper();
    return line + "\n:00000001FF\n";
}

QStringList differingSettings(const Comparison &c)
{
    QStringList settings;
    for (const SettingDifference &d : c.settings())
        settings.append(d.setting + QLatin1Char(' ') + d.ourOption + QLatin1Char(' ') +
                        d.theirOption);
    return settings;
}

TEST(Comparison, OneConfigurationInEveryStyleIsTheSame)
{
    ConfigDocument document(library);
    document.openDevice(QStringLiteral("16F877A"));
    for (const auto &[setting, option] : {std::pair{"FOSC", "HS"}, {"WDTE", "OFF"}, {"LVP", "OFF"}})
        document.chooseOption(findOptionByName(document.session().tree(), setting, option).option);
    const Configuration chosen = Configuration::ofSession("16F877A", document.session());

    QList<QByteArray> texts{
        // Aliases, another order, spelling.
        "\tlist p=16f877a\n\t__config _lvp_off & _WDT_OFF & _HS_OSC\n",
        "  PROCESSOR 16F877A\n  CONFIG LVP=OFF\n  config fosc = hs, WDTE = OFF\n",
    };
    for (OutputStyle style : {OutputStyle::Old, OutputStyle::New, OutputStyle::C}) {
        document.setStyle(style);
        texts.append(document.lines().join(QLatin1Char('\n')).toUtf8());
    }
    for (const QByteArray &text : texts) {
        SCOPED_TRACE(text.toStdString());
        const Comparison c = Comparison::of(chosen, read(text));
        EXPECT_TRUE(c.isSame()) << differingSettings(c).join(", ").toStdString();
    }
}

TEST(Comparison, AHexFileDiffersInTheSettingItsWordChanges)
{
    // 16F877A: CONFIG 0x2007, implemented bits 0x2FCF; 0x3F7A is HS, WDT off, LVP off.
    const Configuration base = read(hexWithWord(0x3F7A), "16F877A");
    const struct {
        const char *what;
        quint16 word;
        QStringList settings;
    } cases[] = {
        {"the same word", 0x3F7A, {}},
        {"an unimplemented bit", 0x3F7A ^ 0x1000, {}},
        {"every unimplemented bit", quint16(0x3F7A ^ (0x3FFF & ~0x2FCF)), {}},
        {"LVP", 0x3F7A | 0x80, {"LVP OFF ON"}},
        {"LVP and an unimplemented bit", (0x3F7A | 0x80) ^ 0x10, {"LVP OFF ON"}},
        {"FOSC and WDTE", (0x3F7A & ~0x3) | 0x4 | 0x1, {"FOSC HS XT", "WDTE OFF ON"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Comparison comparison = Comparison::of(base, read(hexWithWord(c.word), "16F877A"));
        EXPECT_EQ(differingSettings(comparison), c.settings);
        EXPECT_EQ(comparison.words().size(), c.settings.isEmpty() ? 0 : 1);
        EXPECT_EQ(comparison.isSame(), c.settings.isEmpty());
    }
}

// A difference names the option to take, so a view can choose it.
TEST(Comparison, DifferencesNameTheOptionsByPosition)
{
    const Configuration ours = read("\tlist p=16f877a\n\t__config _WDT_OFF\n");
    const Configuration theirs = read(hexWithWord(0x3FFF), "16F877A");
    const Comparison c = Comparison::of(ours, theirs);
    ASSERT_EQ(differingSettings(c), QStringList{"WDTE OFF ON"});
    const SettingDifference &d = c.settings().first();
    EXPECT_EQ(ours.words().option(d.ours).value, QStringLiteral("OFF"));
    EXPECT_EQ(ours.words().option(d.theirs).value, QStringLiteral("ON"));
    EXPECT_TRUE(Comparison::of(ours.with(d.theirs), theirs).isSame());
}

TEST(Comparison, OnlyConfigurationsOfOneDeviceCompare)
{
    const Configuration a = read("\tlist p=16f877a\n\t__config _WDT_OFF\n");
    const Configuration b = read("\tlist p=16f628a\n\t__config _WDT_OFF\n");
    EXPECT_THROW(Comparison::of(a, b), OrvexError);
}

} // namespace
