#pragma once
// Selling while the server is away (network mode): the workstation's local
// copy of what the till reads, the outbox of sales made offline, and sending
// the outbox to the server. Plain functions on the connections they are
// given; the till's controller (offlinetill.h) runs them on its own thread.
//
// Local copy (local.db beside the installation, owner-only): 商品列表,
// 商品条码, 零售会员, 客户类型, 商品尺码, 颜色列表, 导购员, 库房名称 with the
// server's columns, so the till's own lookups run on it unchanged. A row of a
// table with an id carries 行哈希, the md5 of the server row; a refresh reads
// (id, md5) of every server row, fetches only the rows whose hash differs and
// deletes the ids the server no longer has. Tables without a key are small:
// a hash of the whole table decides whether to copy it again.
// 库存尺码表 holds the size stock of the operator's branch's warehouses (the
// ones the till sells from), refreshed by article: 库存哈希 keeps the hash
// of each article's rows. An offline sale lowers it at once.
// 登陆 holds the operators' login names, password hashes, branches and
// rights (never a plain-text password), for logging in offline.
//
// Outbox (outbox.db, synchronous=FULL, owner-only): table 待发销售, one row
// per sale, written whole in one transaction with the provisional number
// "<workstation>-<序号>". 状态 is 待发 (waiting), 已发 (posted; 正式单号 holds
// the real number) or 拒绝 (refused by the server; 原因 says why).
#include "sale.h"
#include "ticket.h"

#include <QDateTime>
#include <functional>
#include <optional>

namespace sd::till::offline {

// The tables of the local copy and whether they are copied by id.
struct CopiedTable {
    QString name;
    bool byId;
};
const QVector<CopiedTable>& copiedTables();

// Opens (creating) the local copy; a table whose columns differ from the
// description is made again empty, to be filled by the next refresh.
void openLocalCopy(Db& local, const QString& file);

struct RefreshResult {
    int written = 0;  // rows inserted or replaced
    int removed = 0;  // rows deleted
};
// Brings the local copy in step with the server: only rows that changed.
// With a branch, the size stock of that branch's warehouses too.
RefreshResult refreshLocalCopy(Db& server, Db& local, const std::optional<QString>& branch = std::nullopt);

// An offline sale's lines leave the copy's size stock at once (below zero
// when there was not enough); the next refresh brings the server's rows.
void lowerLocalStock(Db& local, const QVector<TicketLine>& lines, const QString& warehouse);

// Opens (creating) the outbox.
void openOutbox(Db& box, const QString& file);

// A new unique sale id (a random UUID).
QString newSaleId();

// Writes the sale to the outbox in one transaction and returns its
// provisional number. `s.saleId` must be set.
QString storeSale(Db& box, const QVector<TicketLine>& lines, const Sale& s, const QDateTime& time,
                  const QString& workstation);

// An outbox row read back.
struct StoredSale {
    qint64 seq = 0;
    Sale sale;
    QVector<TicketLine> lines;
    QDateTime time;
};
QVector<StoredSale> waitingSales(Db& box);

struct SendResult {
    int sent = 0;
    int refused = 0;
    bool serverAway = false;  // stopped: the connection was lost or timed out
};
// Sends the waiting sales in order, each through the normal posting. A sale
// whose id the server already holds (its commit's answer was lost) only
// takes the number it was given. `afterCommit` runs between the server's
// commit and the outbox's mark (tests break the connection there).
SendResult sendOutbox(Db& server, Db& box, const std::function<void(const StoredSale&)>& afterCommit = {});

int waitingCount(Db& box);
int refusedCount(Db& box);
// Every waiting or refused sale, for the list window.
DataTable unsentSales(Db& box);
// Puts a refused sale back in the queue.
void retry(Db& box, qint64 seq);

// Why a sale sold under a provisional number `typed` stands for cannot be
// found on the server yet: it waits in this outbox, or the server refused it.
// Empty when the outbox holds no such unsent sale.
QString unsentMessage(Db& box, const QString& typed);

}  // namespace sd::till::offline
