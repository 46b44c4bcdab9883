#pragma once
// The application log: shopdesk.log in the data folder. Holds the outcome of
// each schema-upgrade statement; nothing secret is ever written here.
#include <QString>
#include <QStringList>

namespace sd::AppLog {

void write(const QString& line);
void writeAll(const QStringList& lines);
QString fileName();

}  // namespace sd::AppLog
