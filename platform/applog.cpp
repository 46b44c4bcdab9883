#include "applog.h"

#include "paths.h"

#include <QDateTime>
#include <QFile>

namespace sd::AppLog {

QString fileName() { return Paths::dataFile(QStringLiteral("shopdesk.log")); }

void writeAll(const QStringList& lines)
{
    QFile f(fileName());
    if (!f.open(QIODevice::Append | QIODevice::Text)) return;  // logging never stops the shop
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss "));
    for (const QString& l : lines) f.write((stamp + l + u'\n').toUtf8());
}

void write(const QString& line) { writeAll({line}); }

}  // namespace sd::AppLog
