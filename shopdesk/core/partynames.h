#pragma once
// Names of suppliers and trade customers. Documents move a party's balance by
// its id, so two parties of one name each keep their own; the editors refuse
// a name another party holds, and an installation that holds such names from
// before is told once at start which ones to tell apart.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <db.h>

class QWidget;

namespace sd::partynames {

// Whether a row of `table` other than the one of id `exceptId` (none when
// null) holds the name, compared as the database compares names.
bool taken(Db& db, const QString& table, const QString& nameColumn, const QString& name, const QVariant& exceptId);
// The editors' refusal: `label` is the name box's label.
QString takenText(const QString& label, const QString& name);

// One line per name that several suppliers or trade customers share.
QStringList duplicates(Db& db);
// Says in one message which names to tell apart, and writes them to the log;
// nothing when there are none.
void reportDuplicates(Db& db, QWidget* parent);

}  // namespace sd::partynames
