// The version page's text for every answer of the version check.
#include "versionpagetext.h"
#include "webupdate.h"

#include <gtest/gtest.h>

namespace {

// In order: the heading, the two line labels, and the sentences for no update and for a check
// without dates or versions, matching the expected texts below.
const VersionPageWords words{"New version found", "Current version", "New version",
                             "No new version available.", "New version available."};
// Fixes day/month/year order and the 24-hour clock, so 5 November 2023 prints as "05/11/2023"
// wherever the test runs.
const QLocale british(QLocale::English, QLocale::UnitedKingdom);

struct Case {
    const char *name;
    int result;
    QDateTime installed;
    QDateTime released;
    QString expected;
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

class VersionPage : public ::testing::TestWithParam<Case> {};

TEST_P(VersionPage, SaysWhatTheCheckFound)
{
    // Versions and description are the same for every row. Only the result code and the two dates
    // vary, and each text shows only the fields its result calls for.
    const Case &c = GetParam();
    VersionCheckOutcome outcome;
    outcome.result = c.result;
    outcome.installedDate = c.installed;
    outcome.releaseDate = c.released;
    outcome.installedVersion = "1.2.0.0";
    outcome.releaseVersion = "1.3.0.0";
    outcome.description = "Faster start";
    EXPECT_EQ(versionPageText(words, outcome, british).toStdString(), c.expected.toStdString());
}

// Per the third row, an installed date of 1 January 1980 at midnight leaves the "Current version"
// line blank while the rest of the text remains.
const QDateTime unknown(QDate(1980, 1, 1), QTime(0, 0));
const QDateTime installed(QDate(2023, 11, 5), QTime(0, 0));
const QDateTime releasedAtNoon(QDate(2024, 3, 1), QTime(12, 30));
const QDateTime releasedAtMidnight(QDate(2024, 3, 1), QTime(0, 0));

// A release time is appended only when it is not midnight: 12:30 shows, 00:00 does not. The size,
// checksum, custom and unconditional results share the generic sentence, and a result of 0 gives
// empty text.
INSTANTIATE_TEST_SUITE_P(
    Answers, VersionPage,
    ::testing::Values(
        Case{"date_with_time", TWebUpdate::DateUpdate, installed, releasedAtNoon,
             "New version found :\nCurrent version : 05/11/2023\nNew version : 01/03/2024 12:30"
             "\n\nFaster start"},
        Case{"date_at_midnight_has_no_time", TWebUpdate::DateUpdate, installed, releasedAtMidnight,
             "New version found :\nCurrent version : 05/11/2023\nNew version : 01/03/2024"
             "\n\nFaster start"},
        Case{"unknown_installed_date_leaves_its_line_empty", TWebUpdate::DateUpdate, unknown,
             releasedAtMidnight, "New version found :\n\nNew version : 01/03/2024\n\nFaster start"},
        Case{"version",
             TWebUpdate::VersionUpdate,
             {},
             {},
             "New version found :\nCurrent version : 1.2.0.0\nNew version : 1.3.0.0\n\nFaster "
             "start"},
        Case{"none", TWebUpdate::NoUpdate, installed, releasedAtNoon, "No new version available."},
        Case{"unconditional", TWebUpdate::UnconditionalUpdate, {}, {}, "New version available."},
        Case{"size", TWebUpdate::SizeUpdate, {}, {}, "New version available."},
        Case{"checksum", TWebUpdate::ChecksumUpdate, {}, {}, "New version available."},
        Case{"custom", TWebUpdate::CustomUpdate, {}, {}, "New version available."},
        Case{"not_a_check_result", 0, {}, {}, ""}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace
