#pragma once
// The statement (对账单) of a supplier or a trade customer over a period: the
// documents that moved its balance, with the balance before the period, after
// each document and at its end. The balance moves only with documents, so the
// balance at a day is the party's balance now less the debts of the documents
// after it. Documents saved before the header kept the party are not on it.
#include <QDate>
#include <QString>
#include <db.h>
#include <money.h>

namespace sd::stock {

enum class StatementParty { Supplier, Customer };

struct Statement {
    bool found = false;         // the party exists
    Money opening, closing;     // at the start of `from` and the end of `to`
    // 日期, 单据编号, 单据类型, 应付货款, 实付货款, 本期增减, 余额 (as texts)
    DataTable rows;
};

// Throws DbError.
Statement statement(Db& main, StatementParty party, const QString& name, const QDate& from, const QDate& to);

// The statement's columns, in order.
const QStringList& statementFields();

// Writes a statement to an .xlsx file: a title line, then the rows. Throws
// xlsx::XlsxError.
void exportStatement(const Statement& s, const QString& title, const QString& path);

}  // namespace sd::stock
