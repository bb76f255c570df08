#pragma once

#include <QChar>
#include <QDateTime>
#include <QString>

// The separators this system writes dates and times with ("dd/mm/yyyy hh:nn:ss").
inline constexpr QChar systemDateSeparator = u'/';
inline constexpr QChar systemTimeSeparator = u':';

// 1 January 1980, 00:00, local time: the date of "no date".
QDateTime noUpdateDate();

// A short date in the order that dateFormat gives (d, m, y as in "dd/mm/yyyy") with the given
// separator; two numbers are day and month of this year. Nothing when it does not parse.
std::optional<QDate> parseShortDate(const QString &text, const QString &dateFormat, QChar separator);
// h<sep>m[<sep>s[.zzz]] with an optional AM/PM; nothing when it does not parse.
std::optional<QTime> parseShortTime(const QString &text, QChar separator);

// ParseUpdateDate: 1 January 1980 with the date and then the time applied when they parse. Parses
// with the given patterns directly; no process-wide setting is touched.
QDateTime ParseUpdateDate(const QString &date, const QString &time, const QString &dateFormat,
                          QChar dateSeparator, QChar timeSeparator);

// "dd/mm/yyyy" with the system separator, and the system time format "hh:nn:ss".
QString formatShortDate(const QDate &date);
QString formatShortTime(const QTime &time);
