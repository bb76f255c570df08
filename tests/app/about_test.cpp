/*
 * Tests the About box against a program binary whose path comes from a build definition. It checks
 * the version rows the box reads, checks that they and the grid stay the same after the box is
 * shown and closed twice, and checks that each filled row matches a line printed by the
 * command-line tool's version command. It also checks the fallback for a file with no version
 * section and that every label and grid cell is wide enough for its text. main creates the
 * QApplication that the widgets need before GoogleTest runs.
 */
#include "About.h"
#include "testsupport.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Joins each grid row's two cells with a bar and uses an empty string for a missing item, so
// comparing rows never dereferences a cell the box left unset.
QStringList gridRows(const TAboutBox &box)
{
    QStringList rows;
    for (int r = 0; r < box.ValueListEditor1->rowCount(); ++r) {
        const QTableWidgetItem *key = box.ValueListEditor1->item(r, 0);
        const QTableWidgetItem *value = box.ValueListEditor1->item(r, 1);
        rows << (key ? key->text() : QString()) + QLatin1Char('|') +
                    (value ? value->text() : QString());
    }
    return rows;
}

// Shows the box modally and closes it with OK, as Help > About and the user would.
void showAndClose(TAboutBox &box)
{
    // The zero-delay timer fires once exec's event loop is running, so the click reaches the shown
    // modal box instead of exec waiting for a user.
    QTimer::singleShot(0, &box, [&box] { box.OKButton->click(); });
    EXPECT_EQ(box.exec(), QDialog::Accepted);
}

} // namespace

TEST(AboutBox, ListsTheProgramsVersionFieldsOnce)
{
    const QString program = QStringLiteral(ORVEX_APP_PATH);
    TAboutBox box(nullptr, program);
    // Empty strings hold the places of rows without content; both tests expect eleven rows.
    const QStringList expected = {
        QStringLiteral("CompanyName = Tarnwell"),
        QStringLiteral("FileDescription = Configuration Generator for Tessel3"),
        QStringLiteral("FileVersion = 1.0.0.11"),
        QStringLiteral("InternalName = Orvex"),
        QString(),
        QString(),
        QStringLiteral("OriginalFileName = Orvex.exe"),
        QStringLiteral("ProductName = Orvex"),
        QStringLiteral("ProductVersion = 1.0.0.11"),
        QStringLiteral("Comments = Beta"),
        QString(),
    };
    EXPECT_EQ(box.versionRows(), expected);
    EXPECT_EQ(box.ValueListEditor1->item(2, 0)->text(), QStringLiteral("FileVersion "));
    EXPECT_EQ(box.ValueListEditor1->item(2, 1)->text(), QStringLiteral(" 1.0.0.11"));

    const QStringList shown = gridRows(box);
    showAndClose(box);
    showAndClose(box);
    EXPECT_EQ(box.versionRows(), expected);
    EXPECT_EQ(gridRows(box), shown);

    // Every filled row is a field that orvex-cli reads from the same file, key spelling aside.
    const TestSupport::CliResult cli = TestSupport::runCli({QStringLiteral("version"), program});
    ASSERT_EQ(cli.exitCode, 0);
    QStringList cliLower;
    for (const QString &line : cli.outLines())
        cliLower << line.toLower();
    // Case is ignored because the key spellings differ between the two sources; empty rows are
    // skipped.
    for (const QString &row : box.versionRows()) {
        if (!row.isEmpty()) {
            EXPECT_TRUE(cliLower.contains(row.toLower())) << row.toStdString();
        }
    }
    EXPECT_TRUE(cliLower.contains(QStringLiteral("fixed file version: 1.0.0.11")));
}

TEST(AboutBox, FileWithoutVersionInformation)
{
    // The test program itself carries no version section.
    TAboutBox box;
    QStringList expected(11, QString());
    expected[0] = QStringLiteral("No version information found");
    EXPECT_EQ(box.versionRows(), expected);
    EXPECT_EQ(box.ValueListEditor1->item(0, 0)->text(), expected[0]);
    EXPECT_EQ(box.ValueListEditor1->item(0, 1)->text(), QString());
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(box.size(), QSize(539, 232));
}

// Every text shows whole in its place, whatever font the desktop puts in for the one asked for.
TEST(AboutBox, EveryTextFitsItsPlace)
{
    TAboutBox box(nullptr, QStringLiteral(ORVEX_APP_PATH));
    box.show();
    for (const QLabel *label : box.findChildren<QLabel *>()) {
        SCOPED_TRACE(label->text().toStdString());
        const QFontMetrics metrics = label->fontMetrics();
        const QRect room = label->contentsRect();
        if (label->wordWrap()) {
            // For a wrapped label each single word must fit the width, because a word wider than
            // the label cannot be wrapped; the wrapped height must also fit.
            for (const QString &word : label->text().split(QLatin1Char(' ')))
                EXPECT_LE(metrics.horizontalAdvance(word), room.width()) << word.toStdString();
            EXPECT_LE(label->heightForWidth(room.width()), label->height());
        } else {
            EXPECT_LE(metrics.horizontalAdvance(label->text()), room.width());
        }
        const QRect inParent = label->geometry();
        EXPECT_TRUE(label->parentWidget()->contentsRect().contains(inParent));
    }
    const QTableWidget *grid = box.ValueListEditor1;
    // The margin is twice the focus frame's horizontal margin plus one, which is the room taken on
    // each side of a cell's text.
    const int margin =
        2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    for (int row = 0; row < grid->rowCount(); ++row) {
        for (int column = 0; column < 2; ++column) {
            const QString text = grid->item(row, column)->text();
            SCOPED_TRACE(text.toStdString());
            EXPECT_LE(grid->fontMetrics().horizontalAdvance(text) + margin,
                      grid->columnWidth(column));
        }
    }
}

int main(int argc, char **argv)
{
    // The QApplication must exist before any widget is created in a test.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
