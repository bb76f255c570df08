// Generated text of hand-made devices for every combination of output options that matters,
// compared line by line with the golden files in tests/fixtures/generate/golden/: <device>.txt for
// the BASIC and MPASM styles, c.txt and pic-as.txt for the C text and the pic-as headers of every
// device. Run scripts/update-golden.sh to rewrite the files after a deliberate change, then review
// the diff.

#include "generatetestsupport.h"
#include "testsupport.h"

#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <vector>

namespace {

// A section title together with the options that produce it.
struct Combination {
    QString name;
    OutputOptions options;
};

QString onOff(bool b)
{
    return b ? QStringLiteral("on") : QStringLiteral("off");
}

// The title names every option that shapes the output. Comments and column appear only in
// one-per-line mode, so long-line sections are never told apart by them.
Combination combination(bool oldStyle, bool longLines, bool tessel3, bool headers, bool verify,
                        bool comments, int column)
{
    Combination c;
    c.options.style = oldStyle ? OutputStyle::Old : OutputStyle::New;
    c.options.longLines = longLines;
    c.options.commentsEnabled = !longLines; // as the line-mode radios leave it
    c.options.tessel3 = tessel3;
    c.options.headers = headers;
    c.options.verifyMcu = verify;
    c.options.comments = comments;
    c.options.commentColumn = column;
    // For example "style=new lines=one tessel3=on headers=on verify=on", followed by " comments=on
    // column=30" in one-per-line mode.
    c.name = QStringLiteral("style=%1 lines=%2 tessel3=%3 headers=%4 verify=%5")
                 .arg(oldStyle ? QStringLiteral("old") : QStringLiteral("new"),
                      longLines ? QStringLiteral("long") : QStringLiteral("one"), onOff(tessel3),
                      onOff(headers), onOff(verify));
    if (!longLines)
        c.name += QStringLiteral(" comments=%1 column=%2").arg(onOff(comments)).arg(column);
    return c;
}

// Verify only matters together with Tessel3; the column and comments only in one-per-line mode.
std::vector<Combination> combinations()
{
    // Per style and line mode: Tessel3 on gives 2 headers × 2 verify, and Tessel3 off gives 2 × 1,
    // so 6. One-per-line mode adds 4 more (columns 0, 1, 80 and comments off), giving 16 per style
    // and 32 in all.
    std::vector<Combination> all;
    for (bool oldStyle : {false, true}) {
        for (bool longLines : {false, true}) {
            for (bool tessel3 : {true, false}) {
                for (bool headers : {true, false}) {
                    for (bool verify :
                         tessel3 ? std::vector<bool>{true, false} : std::vector<bool>{true})
                        all.push_back(
                            combination(oldStyle, longLines, tessel3, headers, verify, true, 30));
                }
            }
            // The extra one-per-line variants keep Tessel3, Headers and Verify on and change only
            // the column or the comments.
            if (!longLines) {
                for (int column : {0, 1, 80})
                    all.push_back(combination(oldStyle, false, true, true, true, true, column));
                all.push_back(combination(oldStyle, false, true, true, true, false, 30));
            }
        }
    }
    return all;
}

// The C style ignores Tessel3 and Verify MCU; its headers, line mode and comments shape it.
std::vector<Combination> cCombinations()
{
    // Four header and line-mode runs, two column variants and one with comments off make seven
    // combinations.
    std::vector<Combination> all;
    // Tessel3, Verify and the dialect keep their OutputOptions defaults here.
    const auto add = [&](bool longLines, bool headers, bool comments, int column) {
        Combination c;
        c.options.style = OutputStyle::C;
        c.options.longLines = longLines;
        c.options.commentsEnabled = !longLines;
        c.options.headers = headers;
        c.options.comments = comments;
        c.options.commentColumn = column;
        c.name = QStringLiteral("style=c lines=%1 headers=%2")
                     .arg(longLines ? QStringLiteral("long") : QStringLiteral("one"), onOff(headers));
        if (!longLines)
            c.name += QStringLiteral(" comments=%1 column=%2").arg(onOff(comments)).arg(column);
        all.push_back(c);
    };
    for (bool headers : {true, false}) {
        add(false, headers, true, 30);
        add(true, headers, true, 30);
    }
    for (int column : {0, 50})
        add(false, true, true, column);
    add(false, true, false, 30);
    return all;
}

// The pic-as headers replace MPASM's notes only where those stand: Tessel3 off, Headers on.
std::vector<Combination> picAsCombinations()
{
    // Eight combinations, all new style with Verify off; "dialect=pic-as" is inserted after
    // "style=new" so the titles differ from the MPASM ones.
    std::vector<Combination> all;
    for (bool longLines : {false, true}) {
        for (bool tessel3 : {false, true}) {
            for (bool headers : {true, false}) {
                Combination c = combination(false, longLines, tessel3, headers, false, true, 30);
                c.options.dialect = AssemblerDialect::PicAs;
                c.name.replace(QStringLiteral("style=new"), QStringLiteral("style=new dialect=pic-as"));
                all.push_back(c);
            }
        }
    }
    return all;
}

// A section is its title line, the generated lines, one lexer line and one line per error. An
// empty lexer is written as (unchanged), which is how a ListSink starts.
QStringList section(const Combination &c, const GenerationResult &r)
{
    QStringList lines{QStringLiteral("=== ") + c.name};
    lines += r.lines;
    lines.append(QStringLiteral("--- lexer ") +
                 (r.lexer.isEmpty() ? QStringLiteral("(unchanged)") : r.lexer));
    for (const QString &e : r.errors)
        lines.append(QStringLiteral("--- error ") + e);
    return lines;
}

// Splits the file into sections keyed by the title without "=== ". Each section keeps its title as
// its first line, so it compares equal to section(). Lines before the first title are dropped, a
// missing file gives an empty map, and a repeated title appends to the earlier section.
std::map<QString, QStringList> readSections(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    std::map<QString, QStringList> sections;
    QStringList *current = nullptr;
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // The file is written with a final newline, so split leaves an empty last item that belongs to
    // no section.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("=== ")))
            current = &sections[line.mid(4)];
        if (current)
            current->append(line);
    }
    return sections;
}

struct GoldenDevice {
    const char *fixture;
    const char *mcu;
};

const GoldenDevice goldenDevices[] = {
    {"single", "10X200"}, {"multi", "18X2550"}, {"packing", "16X1827"}};

// A golden file: the sections of its devices for its combinations. A file of several devices
// names the device in each section.
struct GoldenFile {
    const char *name;
    std::vector<GoldenDevice> devices;
    // Called once per device to get that file's combinations.
    std::vector<Combination> (*combinations)();
};

std::ostream &operator<<(std::ostream &out, const GoldenFile &file)
{
    return out << file.name;
}

class GoldenTest : public ::testing::TestWithParam<GoldenFile> {};

TEST_P(GoldenTest, MatchesGoldenText)
{
    const GoldenFile file = GetParam();
    const QString path = TestSupport::fixturePath(
        QStringLiteral("generate/golden/%1.txt").arg(QLatin1String(file.name)));
    // all keeps the sections in generation order for rewriting the file; actual pairs each one
    // with its title for lookup.
    QStringList all;
    std::vector<std::pair<QString, QStringList>> actual;
    for (const GoldenDevice &device : file.devices) {
        ConfigSession session;
        loadFixtureDevice(session, QLatin1String(device.mcu), QLatin1String(device.fixture));
        // Each combination is a copy, so the MCU name and the title prefix set here start fresh
        // for every device.
        for (Combination c : file.combinations()) {
            c.options.mcuName = QLatin1String(device.mcu);
            // In files of several devices the MCU prefix keeps titles unique across devices.
            if (file.devices.size() > 1)
                c.name = QLatin1String(device.mcu) + QLatin1Char(' ') + c.name;
            const QStringList lines = section(c, generate(session, c.options));
            all += lines;
            actual.emplace_back(c.name, lines);
        }
    }
    // With the variable set, the file is rewritten from the generated sections and nothing is
    // compared.
    if (qEnvironmentVariableIsSet("ORVEX_UPDATE_GOLDEN")) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write((all.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        return;
    }

    std::map<QString, QStringList> expected = readSections(path);
    ASSERT_FALSE(expected.empty()) << "no golden file " << path.toStdString();
    for (const auto &[name, lines] : actual) {
        SCOPED_TRACE(name.toStdString());
        auto it = expected.find(name);
        ASSERT_NE(it, expected.end()) << "section missing from " << path.toStdString();
        const QStringList &want = it->second;
        // Compares up to the longer of the two sections, showing <no line> on the short side, so
        // an extra or missing line is reported by index while the other lines are still compared.
        for (qsizetype i = 0; i < qMax(want.size(), lines.size()); ++i) {
            EXPECT_EQ(i < want.size() ? want[i].toStdString() : "<no line>",
                      i < lines.size() ? lines[i].toStdString() : "<no line>")
                << "line " << i << " of the section";
        }
        // Matched sections are erased, so whatever is left afterwards came from no combination.
        expected.erase(it);
    }
    for (const auto &[name, lines] : expected)
        ADD_FAILURE() << "golden section not generated any more: " << name.toStdString();
}

// One test per golden file. single, multi and packing each run the BASIC and MPASM combinations on
// one device; c covers all three devices and pic-as two of them.
INSTANTIATE_TEST_SUITE_P(
    Files, GoldenTest,
    ::testing::Values(GoldenFile{"single", {goldenDevices[0]}, combinations},
                      GoldenFile{"multi", {goldenDevices[1]}, combinations},
                      GoldenFile{"packing", {goldenDevices[2]}, combinations},
                      GoldenFile{"c", std::vector<GoldenDevice>(std::begin(goldenDevices),
                                                                std::end(goldenDevices)),
                                 cCombinations},
                      GoldenFile{"pic-as", {goldenDevices[1], goldenDevices[2]}, picAsCombinations}),
    [](const auto &info) {
        // Test names may hold only letters, digits and underscores, so pic-as becomes pic_as.
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

} // namespace
