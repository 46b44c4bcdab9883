#pragma once
// One date convention for both engines.
//
// Dates travel as text: a day as "yyyy-MM-dd" (the workstation's short date
// format), a moment as "yyyy-MM-dd HH:mm:ss". A moment at exactly midnight is
// written as the bare day. PostgreSQL keeps date-time columns as timestamp and
// casts the text; SQLite keeps the text itself, and because midnight is stored
// as the bare day, text comparison gives the same answers as the server:
//   日期时间 between '2026-12-16' and '2026-12-17'   both ends inclusive,
//                                                   midnight of the 17th included
//   填表日期 = '2026-12-16'                          matches a date column
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace sd::Dates {

QString day(const QDate& d);           // "2026-12-16"
QString moment(const QDateTime& t);    // "2026-12-16 09:30:00", or "2026-12-16" at midnight
QString today();                       // day(QDate::currentDate())
QString tomorrow();                    // day of now plus one day
QString body(const QDate& d);          // "20261216", for document numbers
// Read a date-time column from either engine (QDateTime or text); invalid when null.
QDateTime toDateTime(const QVariant& v);
// Parse a day typed by the user: "2026-12-16", "2026/12/16", "2026.12.16", "20261216".
QDate parseDay(const QString& text);

}  // namespace sd::Dates
