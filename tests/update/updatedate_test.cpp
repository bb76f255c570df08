#include "updatedate.h"
#include "updatelog.h"
#include "updatemessages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(UpdateDate, ParseTable)
{
    const struct {
        const char *date;
        const char *time;
        const char *format;
        char separator;
        QDateTime expected;
    } cases[] = {
        {"31/12/2013", "", "dd/mm/yyyy", '/', QDateTime(QDate(2013, 12, 31), QTime(0, 0))},
        {"31/12/2013", "10:15", "dd/mm/yyyy", '/', QDateTime(QDate(2013, 12, 31), QTime(10, 15))},
        {"1/2/2014", "23:59:30", "dd/mm/yyyy", '/', QDateTime(QDate(2014, 2, 1), QTime(23, 59, 30))},
        {"12-31-2013", "", "mm/dd/yyyy", '-', QDateTime(QDate(2013, 12, 31), QTime(0, 0))},
        {"2013.12.31", "", "yyyy/mm/dd", '.', QDateTime(QDate(2013, 12, 31), QTime(0, 0))},
        {"31/13/2013", "", "dd/mm/yyyy", '/', noUpdateDate()},                    // no month 13
        {"31.12.2013", "", "dd/mm/yyyy", '/', noUpdateDate()},                    // wrong separator
        {"garbage", "10:00", "dd/mm/yyyy", '/', noUpdateDate().addSecs(36000)},   // time still added
        {"31/12/2013", "25:00", "dd/mm/yyyy", '/', QDateTime(QDate(2013, 12, 31), QTime(0, 0))},
        {"31/12/2013", "2:30 PM", "dd/mm/yyyy", '/', QDateTime(QDate(2013, 12, 31), QTime(14, 30))},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseUpdateDate(c.date, c.time, c.format, QChar(c.separator), u':'), c.expected)
            << c.date << " " << c.time;
}

TEST(UpdateLog, LineFormatAndTexts)
{
    const QDateTime when(QDate(2014, 3, 12), QTime(10, 15, 2));
    EXPECT_EQ(UpdateLog::formatLine(when, 926, formatUpdateMessage(926, "x"), 3, 0),
              "12/03/2014 10:15:02 : [926] Update control file found (Status:3) (Error:0)");
    EXPECT_EQ(formatUpdateMessage(915, "http://h/%1 a"), "Download : http://h/%1 a");
    EXPECT_EQ(formatUpdateMessage(968, "Threaded update"),
              "Start update : Threaded update ---------------------------");
    EXPECT_EQ(formatUpdateMessage(908, "ignored"), "");
    EXPECT_EQ(formatUpdateMessage(18, "ignored"), "");
    EXPECT_EQ(updateMessageText(909), "Download update file : ");
}

TEST(UpdateLog, FileInDocumentsUnlessTheNameHasAFolder)
{
    QTemporaryDir docs;
    QTemporaryDir elsewhere;
    const QString saved = UpdateLog::fileName();
    UpdateLog::setFileName("WUPDATE.LOG");
    UpdateLog::addToLog("first", docs.path());
    UpdateLog::addToLog("second", docs.path());
    QFile log(QDir(docs.path()).filePath("WUPDATE.LOG"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), "first\nsecond\n");

    const QString full = QDir(elsewhere.path()).filePath("my.log");
    UpdateLog::setFileName(full);
    UpdateLog::addToLog("third", docs.path());
    EXPECT_TRUE(QFile::exists(full));
    // A folder that does not exist: the line is dropped without a fault.
    UpdateLog::setFileName(elsewhere.path() + "/missing/x.log");
    UpdateLog::addToLog("lost", docs.path());
    UpdateLog::setFileName(saved);
}

} // namespace
