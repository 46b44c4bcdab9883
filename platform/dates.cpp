#include "dates.h"

namespace sd::Dates {

QString day(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

QString moment(const QDateTime& t)
{
    if (t.time() == QTime(0, 0)) return day(t.date());
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString today() { return day(QDate::currentDate()); }

QString tomorrow() { return day(QDateTime::currentDateTime().addDays(1).date()); }

QString body(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }

QDateTime toDateTime(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return {};
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return v.toDate().startOfDay();
    const QString s = v.toString().trimmed();
    if (s.size() <= 10) return parseDay(s).startOfDay();
    QDateTime t = QDateTime::fromString(s.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!t.isValid()) t = QDateTime::fromString(s, Qt::ISODate);
    return t;
}

QDate parseDay(const QString& text)
{
    const QString s = text.trimmed();
    for (const char* f : {"yyyy-MM-dd", "yyyy/MM/dd", "yyyy.MM.dd", "yyyyMMdd", "yyyy-M-d", "yyyy/M/d"}) {
        const QDate d = QDate::fromString(s, QString::fromLatin1(f));
        if (d.isValid()) return d;
    }
    return {};
}

}  // namespace sd::Dates
