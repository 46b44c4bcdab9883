#include "partynames.h"

#include <applog.h>
#include <ui.h>

namespace sd::partynames {

bool taken(Db& db, const QString& table, const QString& nameColumn, const QString& name, const QVariant& exceptId)
{
    Query q(db);
    q.setSql(QStringLiteral("select id from %1 where %2=:名称%3")
                 .arg(table, nameColumn, exceptId.isNull() ? QString() : QStringLiteral(" and id<>:id")));
    q.bind(QStringLiteral("名称"), name);
    if (!exceptId.isNull()) q.bind(QStringLiteral("id"), exceptId.toLongLong());
    q.open();
    return !q.eof();
}

QString takenText(const QString& label, const QString& name)
{
    return QStringLiteral("%1“%2”已经有了，请换一个名称。").arg(label, name);
}

QStringList duplicates(Db& db)
{
    QStringList out;
    const struct {
        const char* what;
        const char* table;
        const char* column;
    } parties[] = {{"供货商", "供货商", "供货商名称"}, {"批发客户", "批发客户资料", "客户名称"}};
    for (const auto& p : parties) {
        const DataTable t = selectAll(db, QStringLiteral("select %1 as 名称, count(*) as 个数 from %2 group by %1 "
                                                         "having count(*)>1 order by %1")
                                              .arg(QString::fromUtf8(p.column), QString::fromUtf8(p.table)));
        for (int r = 0; r < t.size(); ++r)
            out << QStringLiteral("%1“%2”（%3个）")
                       .arg(QString::fromUtf8(p.what), t.value(r, QStringLiteral("名称")).toString(),
                            t.value(r, QStringLiteral("个数")).toString());
    }
    return out;
}

void reportDuplicates(Db& db, QWidget* parent)
{
    QStringList names;
    if (!ui::guarded([&] { names = duplicates(db); }, parent) || names.isEmpty()) return;
    const QString text = QStringLiteral("下列供货商或批发客户的名称有重复，单据的欠款只记在选中的那一条上。"
                                        "请在“供货商管理”或“批发客户”里把它们改成不同的名称：\n")
                         + names.join(u'\n');
    AppLog::write(QStringLiteral("重名的供货商或批发客户：") + names.join(QStringLiteral("；")));
    ui::showMessage(text, parent);
}

}  // namespace sd::partynames
