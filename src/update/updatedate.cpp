/*
 * Turns short date and time text into a QDateTime, reading the field order from a date pattern and
 * using the given separators. Midnight on 1 January 1980 is the value when no date can be read.
 * ParseUpdateDate joins parseShortDate and parseShortTime, and either one can fail without
 * affecting the other. The format functions go the other way, always in day, month, year order
 * with the system separators.
 */
#include "updatedate.h"

#include <QStringList>

namespace {

// Takes only ASCII digits after trimming, at most maxDigits of them, so the 2- to 4-digit limits
// used here cannot overflow. On failure *value is left as it was.
bool parseNumber(const QString &text, int *value, int maxDigits)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > maxDigits)
        return false;
    int n = 0;
    for (const QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        n = n * 10 + (c.unicode() - '0');
    }
    *value = n;
    return true;
}

} // namespace

// The fallback that ParseUpdateDate starts from and keeps when the date cannot be read.
QDateTime noUpdateDate()
{
    return QDateTime(QDate(1980, 1, 1), QTime(0, 0));
}

std::optional<QDate> parseShortDate(const QString &text, const QString &dateFormat, QChar separator)
{
    // The order of day, month and year is the order of their first letters in the pattern.
    QString order;
    // "dd/MM/yyyy" gives "dmy" and "yyyy-MM-dd" gives "ymd"; a pattern missing any of the three
    // letters falls back to "mdy".
    for (const QChar c : dateFormat.toLower()) {
        if ((c == QLatin1Char('d') || c == QLatin1Char('m') || c == QLatin1Char('y')) && !order.contains(c))
            order += c;
    }
    if (order.size() != 3)
        order = QStringLiteral("mdy");
    const QStringList parts = text.trimmed().split(separator);
    // Two parts means the year is left out, and the current year stays in year.
    if (parts.size() != 2 && parts.size() != 3)
        return std::nullopt;
    int day = 0, month = 0, year = QDate::currentDate().year();
    bool twoDigitYear = false;
    int index = 0;
    for (const QChar field : order) {
        // With two parts the year field is skipped, so index moves only through day and month.
        if (field == QLatin1Char('y') && parts.size() == 2)
            continue;
        int n = 0;
        const QString &part = parts[index++];
        if (!parseNumber(part, &n, field == QLatin1Char('y') ? 4 : 2))
            return std::nullopt;
        if (field == QLatin1Char('d'))
            day = n;
        else if (field == QLatin1Char('m'))
            month = n;
        else {
            year = n;
            // A year of one or two digits counts as short; "0024" has four digits and is taken as
            // written.
            twoDigitYear = part.trimmed().size() <= 2;
        }
    }
    if (twoDigitYear) {
        // Two-digit years fall within 50 years of this one.
        const int now = QDate::currentDate().year();
        // If the current year were 2040, "95" would first give 2095; that is more than 50 years
        // ahead, so it becomes 1995.
        year += now / 100 * 100;
        if (year < now - 50)
            year += 100;
        else if (year > now + 50)
            year -= 100;
    }
    // Combinations that do not exist, such as day 31 in month 2, give nullopt.
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QTime> parseShortTime(const QString &text, QChar separator)
{
    // Upper-casing lets "pm" and "Pm" match too.
    QString t = text.trimmed().toUpper();
    int pm = -1;
    if (t.endsWith(QLatin1String("AM")) || t.endsWith(QLatin1String("PM"))) {
        pm = t.endsWith(QLatin1String("PM")) ? 1 : 0;
        t.chop(2);
        t = t.trimmed();
    }
    QStringList parts = t.split(separator);
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    int ms = 0;
    if (parts.size() == 3) {
        // Digits after a dot in the third field are taken as milliseconds, at most three of them.
        const qsizetype dot = parts[2].indexOf(QLatin1Char('.'));
        if (dot >= 0) {
            if (!parseNumber(parts[2].mid(dot + 1), &ms, 3))
                return std::nullopt;
            parts[2] = parts[2].left(dot);
        }
    }
    int h = 0, m = 0, s = 0;
    if (!parseNumber(parts[0], &h, 2) || !parseNumber(parts[1], &m, 2)
        || (parts.size() == 3 && !parseNumber(parts[2], &s, 2)))
        return std::nullopt;
    if (pm >= 0) {
        if (h < 1 || h > 12)
            return std::nullopt;
        // 12 AM becomes 0, 12 PM stays 12, and 1 PM becomes 13.
        h = h % 12 + (pm == 1 ? 12 : 0);
    }
    // QTime rejects values such as hour 24 or minute 60, which parseNumber lets through.
    const QTime time(h, m, s, ms);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

QDateTime ParseUpdateDate(const QString &date, const QString &time, const QString &dateFormat,
                          QChar dateSeparator, QChar timeSeparator)
{
    // When the date cannot be read, result stays at noUpdateDate, and any time is still added to
    // it.
    QDateTime result = noUpdateDate();
    if (const auto d = parseShortDate(date, dateFormat, dateSeparator))
        result = QDateTime(*d, QTime(0, 0));
    if (!time.isEmpty()) {
        if (const auto t = parseShortTime(time, timeSeparator))
            result = result.addMSecs(t->msecsSinceStartOfDay());
    }
    return result;
}

QString formatShortDate(const QDate &date)
{
    // Always day, month, year order; only the slashes are replaced by systemDateSeparator.
    return date.toString(QStringLiteral("dd/MM/yyyy")).replace(QLatin1Char('/'), systemDateSeparator);
}

QString formatShortTime(const QTime &time)
{
    // Uses a 24-hour clock; the colons are replaced by systemTimeSeparator.
    return time.toString(QStringLiteral("hh:mm:ss")).replace(QLatin1Char(':'), systemTimeSeparator);
}
