#include "offline.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <schema.h>

namespace sd::till::offline {

namespace {

const QString HashColumn = QStringLiteral("行哈希");
const QString StateTable = QStringLiteral("副本状态");
const QString StockTable = QStringLiteral("库存尺码表");
const QString StockHashTable = QStringLiteral("库存哈希");
const QString OperatorTable = QStringLiteral("登陆");
// What the copy keeps of an operator: never a plain-text password. A hash
// is copied as it is; 明文 = 1 marks an operator whose server password is
// still plain text (it cannot log in offline).
const QString OperatorSelect = QStringLiteral(
    "select id, 用户, case when left(密码,10)='$argon2id$' then 密码 end as 密码, 部门, right1, right2, right3, right4, "
    "right5, case when left(密码,10)='$argon2id$' then 0 else 1 end as 明文 from 登陆");

const schema::Table& described(const QString& name)
{
    for (const schema::Table& t : schema::tables(schema::Database::Main))
        if (t.name == name) return t;
    throw DbError(QStringLiteral("本地副本：未知的表 ") + name);
}

QString localType(schema::ColKind k)
{
    switch (k) {
    case schema::ColKind::AutoId: return QStringLiteral("INTEGER PRIMARY KEY");
    case schema::ColKind::NoCaseText: return QStringLiteral("TEXT COLLATE NOCASE");
    case schema::ColKind::Number: return QStringLiteral("REAL");
    case schema::ColKind::Integer: return QStringLiteral("INTEGER");
    default: return QStringLiteral("TEXT");
    }
}

// A table of the copy: its columns with their types, and its indexes.
struct LocalTable {
    QString name;
    QStringList columns;  // "name type"
    QVector<QStringList> indexes;
};

LocalTable localTable(const QString& name, bool byId)
{
    const schema::Table& t = described(name);
    LocalTable l{name, {}, t.uniqueKeys + t.indexes};
    for (const schema::Column& c : t.columns) l.columns << c.name + u' ' + localType(c.kind);
    if (byId) l.columns << HashColumn + QStringLiteral(" TEXT");
    return l;
}

QVector<LocalTable> localTables()
{
    QVector<LocalTable> all;
    for (const CopiedTable& c : copiedTables()) all << localTable(c.name, c.byId);
    all << localTable(StockTable, false);
    // The hash of each article's stock rows on the server, as last copied.
    all << LocalTable{StockHashTable, {QStringLiteral("商品编码 INTEGER PRIMARY KEY"), QStringLiteral("哈希 TEXT")}, {}};
    // Login names compare exactly, as on the server.
    LocalTable login{OperatorTable, {QStringLiteral("id INTEGER PRIMARY KEY"), QStringLiteral("用户 TEXT"), QStringLiteral("密码 TEXT"),
                                     QStringLiteral("部门 TEXT")},
                     QVector<QStringList>{QStringList{QStringLiteral("用户")}}};
    for (int i = 1; i <= 5; ++i) login.columns << QStringLiteral("right%1 TEXT").arg(i);
    login.columns << QStringLiteral("明文 INTEGER");
    all << login;
    return all;
}

QStringList namesOf(const LocalTable& t)
{
    QStringList names;
    for (const QString& c : t.columns) names << c.section(u' ', 0, 0);
    return names;
}

QStringList localColumns(const QString& table)
{
    for (const LocalTable& t : localTables())
        if (t.name == table) return namesOf(t);
    return {};
}

void createLocalTable(Db& local, const LocalTable& t)
{
    local.execRaw(QStringLiteral("create table if not exists %1 (%2)").arg(t.name, t.columns.join(u',')));
    int n = 0;
    for (const QStringList& keys : t.indexes)
        local.execRaw(QStringLiteral("create index if not exists 副本_%1_%2 on %1 (%3)").arg(t.name).arg(++n).arg(keys.join(u',')));
}

void ownerOnly(const QString& file)
{
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace

const QVector<CopiedTable>& copiedTables()
{
    static const QVector<CopiedTable> tables = {
        {QStringLiteral("商品列表"), true},  {QStringLiteral("商品条码"), true}, {QStringLiteral("零售会员"), true},
        {QStringLiteral("客户类型"), false}, {QStringLiteral("商品尺码"), false}, {QStringLiteral("颜色列表"), false},
        {QStringLiteral("导购员"), false},   {QStringLiteral("库房名称"), false},
    };
    return tables;
}

void openLocalCopy(Db& local, const QString& file)
{
    local.openSqlite(file);
    ownerOnly(file);
    // A copy can always be fetched again: no flush per write.
    local.execRaw(QStringLiteral("pragma synchronous=NORMAL"));
    local.execRaw(QStringLiteral("create table if not exists %1 (表名 TEXT PRIMARY KEY, 哈希 TEXT)").arg(StateTable));
    for (const LocalTable& t : localTables()) {
        if (local.hasTable(t.name)) {
            Query q(local);
            q.setSql(QStringLiteral("select * from %1 limit 0").arg(t.name));
            q.open();
            // Made by a version with other columns: start this table again.
            if (q.fieldNames() != namesOf(t)) {
                q.close();
                local.execRaw(QStringLiteral("drop table %1").arg(t.name));
                execSql(local, QStringLiteral("delete from %1 where 表名=:表名").arg(StateTable), {{QStringLiteral("表名"), t.name}});
                // The stock's hashes belong to its rows.
                if (t.name == StockTable) execSql(local, QStringLiteral("delete from ") + StockHashTable);
            }
        }
        createLocalTable(local, t);
    }
}

namespace {

// Copies server rows into the local table (insert or replace by id) through
// one prepared statement with positional values: a first refresh writes
// hundreds of thousands of rows. The rows come from selectRaw, values as the
// server's text: the copy's REAL and INTEGER columns take them as numbers.
int writeRows(Db& local, const QString& table, const QStringList& columns, const DataTable& rows)
{
    const QString sql = QStringLiteral("insert or replace into %1 (%2) values (%3)")
                            .arg(table, columns.join(u','), QStringList(columns.size(), QStringLiteral("?")).join(u','));
    QVector<int> at;
    for (const QString& c : columns) at << rows.column(c);
    QSqlQuery q(local.handle());
    if (!q.prepare(sql)) throw local.failure(q.lastError(), sql);
    for (const QVector<QVariant>& row : rows.rows) {
        for (int i = 0; i < at.size(); ++i) q.bindValue(i, row[at[i]]);
        if (!q.exec()) throw local.failure(q.lastError(), sql);
    }
    return rows.size();
}

// The columns both the server's result and the local table have.
QStringList sharedColumns(const DataTable& remote, const QStringList& local)
{
    QStringList cols;
    for (const QString& c : local)
        if (remote.column(c) >= 0) cols << c;
    return cols;
}

void refreshById(Db& server, Db& local, const QString& table, RefreshResult& result)
{
    const QString rowsSql = QStringLiteral("select t.*, md5(t::text) as %1 from %2 t").arg(HashColumn, table);
    const QStringList columns = localColumns(table);
    // An empty copy takes every row in one read.
    if (selectAll(local, QStringLiteral("select count(*) from %1").arg(table)).rows.value(0).value(0).toInt() == 0) {
        const DataTable rows = server.selectRaw(rowsSql);
        Transaction tx(local);
        result.written += writeRows(local, table, sharedColumns(rows, columns), rows);
        tx.commit();
        return;
    }
    const DataTable remote = server.selectRaw(QStringLiteral("select id, md5(t::text) from %1 t").arg(table));
    QHash<qint64, QString> here;
    {
        Query q(local);
        q.setSql(QStringLiteral("select id, %1 from %2").arg(HashColumn, table));
        for (q.open(); !q.eof(); q.next()) here.insert(q.integer(QStringLiteral("id")), q.str(HashColumn));
    }
    QVector<qint64> changed;
    for (const QVector<QVariant>& row : remote.rows) {
        const qint64 id = row[0].toLongLong();
        const auto it = here.constFind(id);
        if (it == here.constEnd() || *it != row[1].toString()) changed << id;
        if (it != here.constEnd()) here.erase(it);
    }
    constexpr qsizetype Batch = 2000;
    Transaction tx(local);
    for (qsizetype from = 0; from < changed.size(); from += Batch) {
        QStringList ids;
        for (qsizetype i = from; i < std::min(from + Batch, changed.size()); ++i) ids << QString::number(changed[i]);
        // The ids are numbers read from the server, never typed text.
        const DataTable rows = server.selectRaw(rowsSql + QStringLiteral(" where id = any('{%1}'::integer[])").arg(ids.join(u',')));
        result.written += writeRows(local, table, sharedColumns(rows, columns), rows);
    }
    // What is left here the server no longer has.
    Query del(local);
    del.setSql(QStringLiteral("delete from %1 where id=:id").arg(table));
    for (auto it = here.constBegin(); it != here.constEnd(); ++it) {
        del.bind(QStringLiteral("id"), it.key());
        result.removed += del.exec();
    }
    tx.commit();
}

// A small table copied whole when the hash of all its rows (as `select`
// gives them) has changed.
void refreshWhole(Db& server, Db& local, const QString& table, const QString& select, RefreshResult& result)
{
    const DataTable hash = server.selectRaw(
        QStringLiteral("select md5(coalesce(string_agg(t::text, '|' order by t::text), '')) from (%1) t").arg(select));
    const QString h = hash.rows.value(0).value(0).toString();
    const DataTable known = selectAll(local, QStringLiteral("select 哈希 from %1 where 表名=:表名").arg(StateTable),
                                      {{QStringLiteral("表名"), table}});
    if (known.size() == 1 && known.value(0, QStringLiteral("哈希")).toString() == h) return;
    const DataTable rows = server.selectRaw(select);
    Transaction tx(local);
    result.removed += execSql(local, QStringLiteral("delete from %1").arg(table));
    result.written += writeRows(local, table, sharedColumns(rows, localColumns(table)), rows);
    execSql(local, QStringLiteral("insert or replace into %1 (表名,哈希) values (:表名,:哈希)").arg(StateTable),
            {{QStringLiteral("表名"), table}, {QStringLiteral("哈希"), h}});
    tx.commit();
}

// The size stock of the branch's warehouses, by article: the server hashes
// each article's rows (one row of id + 32 characters an article), and only
// articles whose hash differs are fetched again, all their rows at once. The
// hashes are read before the rows: a row changed in between is newer than its
// hash and is fetched again next time, never kept stale.
void refreshStock(Db& server, Db& local, const QString& branch, RefreshResult& result)
{
    // The branch is bound once into the session; a statement run without it
    // fails instead of finding no warehouse (and emptying the copy).
    execSql(server, QStringLiteral("select set_config('shopdesk.branch', :branch, false)"), {{QStringLiteral("branch"), branch}});
    const QString ofBranch = QStringLiteral(
        "t.库房名称 in (select 库房名称 from 库房名称 where 所属分店=current_setting('shopdesk.branch'))");
    const DataTable remote = server.selectRaw(
        QStringLiteral("select t.商品编码, md5(string_agg(t::text, '|' order by t.商品尺码, t.颜色, t.库房名称)) "
                       "from %1 t where %2 group by t.商品编码").arg(StockTable, ofBranch));
    QHash<qint64, QString> here;
    {
        Query q(local);
        // Articles with rows but no hash were sold offline: fetched again.
        q.setSql(QStringLiteral("select 商品编码, 哈希 from %1 union select distinct 商品编码, '' from %2 "
                                "where 商品编码 not in (select 商品编码 from %1)").arg(StockHashTable, StockTable));
        for (q.open(); !q.eof(); q.next()) here.insert(q.integer(QStringLiteral("商品编码")), q.str(QStringLiteral("哈希")));
    }
    const bool empty = here.isEmpty();
    QVector<qint64> changed;
    QHash<qint64, QString> hashOf;
    for (const QVector<QVariant>& row : remote.rows) {
        const qint64 id = row[0].toLongLong();
        const auto it = here.constFind(id);
        if (it == here.constEnd() || *it != row[1].toString()) {
            changed << id;
            hashOf.insert(id, row[1].toString());
        }
        if (it != here.constEnd()) here.erase(it);
    }
    const QStringList columns = localColumns(StockTable);
    const QString rowsSql = QStringLiteral("select t.* from %1 t where %2").arg(StockTable, ofBranch);
    Transaction tx(local);
    Query del(local), hash(local);
    del.setSql(QStringLiteral("delete from %1 where 商品编码=:id").arg(StockTable));
    hash.setSql(QStringLiteral("insert or replace into %1 (商品编码,哈希) values (:id,:h)").arg(StockHashTable));
    const auto write = [&](const DataTable& rows) { result.written += writeRows(local, StockTable, sharedColumns(rows, columns), rows); };
    if (empty) {
        write(server.selectRaw(rowsSql));  // an empty copy takes every row in one read
    } else {
        constexpr qsizetype Batch = 2000;
        for (qsizetype from = 0; from < changed.size(); from += Batch) {
            QStringList ids;
            for (qsizetype i = from; i < std::min(from + Batch, changed.size()); ++i) {
                ids << QString::number(changed[i]);
                del.bind(QStringLiteral("id"), changed[i]);
                result.removed += del.exec();
            }
            // The ids are numbers read from the server, never typed text.
            write(server.selectRaw(rowsSql + QStringLiteral(" and t.商品编码 = any('{%1}'::integer[])").arg(ids.join(u','))));
        }
    }
    for (const qint64 id : changed) {
        hash.bind(QStringLiteral("id"), id);
        hash.bind(QStringLiteral("h"), hashOf.value(id));
        hash.exec();
    }
    // What is left here has no rows in the branch on the server any more.
    Query gone(local);
    gone.setSql(QStringLiteral("delete from %1 where 商品编码=:id").arg(StockHashTable));
    for (auto it = here.constBegin(); it != here.constEnd(); ++it) {
        del.bind(QStringLiteral("id"), it.key());
        result.removed += del.exec();
        gone.bind(QStringLiteral("id"), it.key());
        gone.exec();
    }
    tx.commit();
}

}  // namespace

RefreshResult refreshLocalCopy(Db& server, Db& local, const std::optional<QString>& branch)
{
    RefreshResult result;
    for (const CopiedTable& c : copiedTables()) {
        if (c.byId) refreshById(server, local, c.name, result);
        else refreshWhole(server, local, c.name, QStringLiteral("select * from ") + c.name, result);
    }
    refreshWhole(server, local, OperatorTable, OperatorSelect, result);
    if (branch) refreshStock(server, local, *branch, result);
    return result;
}

void lowerLocalStock(Db& local, const QVector<TicketLine>& lines, const QString& warehouse)
{
    Transaction tx(local);
    for (const TicketLine& l : lines) {
        const QVariantMap key{{QStringLiteral("id"), l.articleId},
                              {QStringLiteral("size"), l.size},
                              {QStringLiteral("colour"), l.colour},
                              {QStringLiteral("warehouse"), l.warehouse.isEmpty() ? warehouse : l.warehouse}};
        QVariantMap withQuantity = key;
        withQuantity.insert(QStringLiteral("n"), QVariant::fromValue(l.quantity));
        if (execSql(local, QStringLiteral("update %1 set 数量=coalesce(数量,0)-:n where 商品编码=:id and 商品尺码=:size "
                                          "and 颜色=:colour and 库房名称=:warehouse").arg(StockTable), withQuantity) == 0)
            execSql(local, QStringLiteral("insert into %1 (商品编码,商品尺码,颜色,库房名称,数量) values (:id,:size,:colour,:warehouse,0-:n)")
                               .arg(StockTable), withQuantity);
        // The article's rows differ from the server's now: the next refresh takes them.
        execSql(local, QStringLiteral("delete from %1 where 商品编码=:id").arg(StockHashTable), {{QStringLiteral("id"), l.articleId}});
    }
    tx.commit();
}

// ---- the outbox -------------------------------------------------------------

void openOutbox(Db& box, const QString& file)
{
    box.openSqlite(file);
    ownerOnly(file);
    // A sale the cashier was told is kept must survive a power cut.
    box.execRaw(QStringLiteral("pragma synchronous=FULL"));
    box.execRaw(QStringLiteral(
        "create table if not exists 待发销售 (序号 INTEGER PRIMARY KEY AUTOINCREMENT, 销售标识 TEXT NOT NULL UNIQUE, "
        "临时单号 TEXT, 日期时间 TEXT, 会员卡号 TEXT, 折后金额 REAL, 内容 TEXT NOT NULL, 状态 TEXT NOT NULL DEFAULT '待发', "
        "正式单号 TEXT, 原因 TEXT)"));
}

QString newSaleId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

namespace {

QJsonObject toJson(const Sale& s, const QVector<TicketLine>& lines)
{
    const Payment& p = s.payment;
    QJsonArray ls;
    for (const TicketLine& l : lines)
        ls.append(QJsonObject{{"id", QString::number(l.articleId)}, {"name", l.name}, {"category", l.category},
                              {"size", l.size}, {"colour", l.colour}, {"list", l.listPrice.toString()},
                              {"price", l.price.toString()}, {"quantity", l.quantity.toString()},
                              {"rate", l.rate.toString()}, {"amount", l.amount.toString()}});
    QJsonArray mobile;
    for (const MobileAmount& m : p.mobile)
        mobile.append(QJsonObject{{"tender", m.tender}, {"amount", m.amount.toString()}, {"reference", m.reference}});
    return QJsonObject{{"guide", s.guide}, {"warehouse", s.warehouse}, {"card", s.memberCard},
                       {"workstation", s.workstation}, {"mobile", mobile},
                       {"operator", s.operatorName}, {"title", s.receiptTitle},
                       {"divisor", s.pointsDivisor.toString()}, {"fractional", s.fractionalPoints},
                       {"way", int(p.way)}, {"due", p.due.toString()}, {"received", p.received.toString()},
                       {"signer", p.signer}, {"cash", p.cash.toString()}, {"voucher", p.voucher.toString()},
                       {"stored", p.stored.toString()}, {"creditCard", p.creditCard.toString()}, {"lines", ls}};
}

Money moneyOf(const QJsonObject& o, const char* key) { return Money::parse(o.value(QLatin1String(key)).toString()); }

void fromJson(const QJsonObject& o, Sale& s, QVector<TicketLine>& lines)
{
    s.guide = o.value("guide").toString();
    s.warehouse = o.value("warehouse").toString();
    s.memberCard = o.value("card").toString();
    s.operatorName = o.value("operator").toString();
    s.receiptTitle = o.value("title").toString();
    s.pointsDivisor = moneyOf(o, "divisor");
    s.fractionalPoints = o.value("fractional").toBool();
    Payment& p = s.payment;
    p.way = WayOfPayment(o.value("way").toInt());
    p.due = moneyOf(o, "due");
    p.received = moneyOf(o, "received");
    p.signer = o.value("signer").toString();
    p.cash = moneyOf(o, "cash");
    p.voucher = moneyOf(o, "voucher");
    p.stored = moneyOf(o, "stored");
    p.creditCard = moneyOf(o, "creditCard");
    s.workstation = o.value("workstation").toString();
    for (const QJsonValue& v : o.value("mobile").toArray()) {
        const QJsonObject m = v.toObject();
        p.mobile.append({m.value("tender").toString(), moneyOf(m, "amount"), m.value("reference").toString()});
    }
    for (const QJsonValue& v : o.value("lines").toArray()) {
        const QJsonObject l = v.toObject();
        TicketLine t;
        t.articleId = l.value("id").toString().toLongLong();
        t.name = l.value("name").toString();
        t.category = l.value("category").toString();
        t.size = l.value("size").toString();
        t.colour = l.value("colour").toString();
        t.listPrice = moneyOf(l, "list");
        t.price = moneyOf(l, "price");
        t.quantity = moneyOf(l, "quantity");
        t.rate = moneyOf(l, "rate");
        t.amount = moneyOf(l, "amount");
        lines << t;
    }
}

const QString TimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

}  // namespace

QString storeSale(Db& box, const QVector<TicketLine>& lines, const Sale& s, const QDateTime& time, const QString& workstation)
{
    Transaction tx(box);
    execSql(box,
            QStringLiteral("insert into 待发销售 (销售标识,日期时间,会员卡号,折后金额,内容) values (:销售标识,:日期时间,:会员卡号,:折后金额,:内容)"),
            {{QStringLiteral("销售标识"), s.saleId},
             {QStringLiteral("日期时间"), time.toString(TimeFormat)},
             {QStringLiteral("会员卡号"), s.memberCard},
             {QStringLiteral("折后金额"), QVariant::fromValue(s.total())},
             {QStringLiteral("内容"), QString::fromUtf8(QJsonDocument(toJson(s, lines)).toJson(QJsonDocument::Compact))}});
    const qint64 seq = selectAll(box, QStringLiteral("select 序号 from 待发销售 where 销售标识=:销售标识"),
                                 {{QStringLiteral("销售标识"), s.saleId}})
                           .value(0, QStringLiteral("序号"))
                           .toLongLong();
    const QString provisional = workstation + u'-' + QString::number(seq);
    execSql(box, QStringLiteral("update 待发销售 set 临时单号=:临时单号 where 序号=:序号"),
            {{QStringLiteral("临时单号"), provisional}, {QStringLiteral("序号"), seq}});
    tx.commit();
    return provisional;
}

QVector<StoredSale> waitingSales(Db& box)
{
    QVector<StoredSale> out;
    Query q(box);
    q.setSql(QStringLiteral("select * from 待发销售 where 状态='待发' order by 序号"));
    for (q.open(); !q.eof(); q.next()) {
        StoredSale w;
        w.seq = q.integer(QStringLiteral("序号"));
        fromJson(QJsonDocument::fromJson(q.str(QStringLiteral("内容")).toUtf8()).object(), w.sale, w.lines);
        w.sale.saleId = q.str(QStringLiteral("销售标识"));
        w.sale.provisionalNumber = q.str(QStringLiteral("临时单号"));
        w.time = QDateTime::fromString(q.str(QStringLiteral("日期时间")), TimeFormat);
        out << w;
    }
    return out;
}

namespace {

// The number body the server gave the sale with this id; empty when it has none.
QString postedNumber(Db& server, const QString& saleId)
{
    const DataTable t = selectAll(server, QStringLiteral("select 销售辅助单号 from 销售总表 where 销售标识=:销售标识"),
                                  {{QStringLiteral("销售标识"), saleId}});
    return t.size() ? t.value(0, QStringLiteral("销售辅助单号")).toString() : QString();
}

void mark(Db& box, qint64 seq, const QString& state, const QString& number, const QString& reason)
{
    execSql(box, QStringLiteral("update 待发销售 set 状态=:状态,正式单号=:正式单号,原因=:原因 where 序号=:序号"),
            {{QStringLiteral("状态"), state}, {QStringLiteral("正式单号"), number}, {QStringLiteral("原因"), reason},
             {QStringLiteral("序号"), seq}});
}

}  // namespace

SendResult sendOutbox(Db& server, Db& box, const std::function<void(const StoredSale&)>& afterCommit)
{
    SendResult result;
    for (const StoredSale& w : waitingSales(box)) {
        try {
            QString number = postedNumber(server, w.sale.saleId);
            if (number.isEmpty()) {
                try {
                    number = postSale(server, w.lines, w.sale, w.time);
                } catch (const DbError& e) {
                    // Another sender got there first: the id's unique key says so.
                    if (!e.isUniqueViolation() || (number = postedNumber(server, w.sale.saleId)).isEmpty()) throw;
                }
                if (afterCommit) afterCommit(w);
            }
            mark(box, w.seq, QStringLiteral("已发"), number, QString());
            ++result.sent;
        } catch (const DbError& e) {
            if (e.isConnectionLost() || e.isTimeout()) {
                result.serverAway = true;
                return result;
            }
            mark(box, w.seq, QStringLiteral("拒绝"), QString(), e.text);
            ++result.refused;
        } catch (const std::exception& e) {
            mark(box, w.seq, QStringLiteral("拒绝"), QString(), QString::fromUtf8(e.what()));
            ++result.refused;
        }
    }
    return result;
}

int waitingCount(Db& box)
{
    return selectAll(box, QStringLiteral("select count(*) as n from 待发销售 where 状态='待发'")).value(0, QStringLiteral("n")).toInt();
}

int refusedCount(Db& box)
{
    return selectAll(box, QStringLiteral("select count(*) as n from 待发销售 where 状态='拒绝'")).value(0, QStringLiteral("n")).toInt();
}

DataTable unsentSales(Db& box)
{
    return selectAll(box, QStringLiteral("select 序号,临时单号,日期时间,会员卡号,折后金额,状态,原因 from 待发销售 "
                                         "where 状态<>'已发' order by 序号"));
}

void retry(Db& box, qint64 seq)
{
    execSql(box, QStringLiteral("update 待发销售 set 状态='待发',原因=null where 序号=:序号 and 状态='拒绝'"),
            {{QStringLiteral("序号"), seq}});
}

QString unsentMessage(Db& box, const QString& typed)
{
    for (const QString& number : provisionalCandidates(typed)) {
        const DataTable t = selectAll(box, QStringLiteral("select 状态,原因 from 待发销售 where 临时单号=:临时单号 and 状态<>'已发'"),
                                      {{QStringLiteral("临时单号"), number}});
        if (t.size() == 0) continue;
        if (t.value(0, QStringLiteral("状态")).toString() == QStringLiteral("拒绝"))
            return QStringLiteral("临时单号%1的离线销售被服务器拒绝，还没有入账（原因：%2），请先在“待上传销售”中处理")
                .arg(number, t.value(0, QStringLiteral("原因")).toString());
        return QStringLiteral("临时单号%1的离线销售还在本机等待上传，上传到服务器后才能查到，请稍后再试").arg(number);
    }
    return {};
}

}  // namespace sd::till::offline
