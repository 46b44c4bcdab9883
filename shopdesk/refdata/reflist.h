#pragma once
// The lists of reference data: tables of the main database, deleted after a
// confirmation captioned with the program title.
#include <Udm.h>
#include <appcontext.h>
#include <listwindow.h>

namespace sd {

inline ListSpec mainList(const QString& sql, const QStringList& columns, const QStringList& titles = {})
{
    ListSpec s;
    s.sql = sql;
    s.columns = columns;
    s.titles = titles;
    s.database = []() -> Db& { return DM->ADOConnection1(); };
    s.confirmCaption = [] { return AppContext.ProgramTitle; };
    return s;
}

// 新增 Button1, 修改 Button2, 删除 Button3, 退出 Button4.
inline ListButtons fourButtons()
{
    return {QStringLiteral("Button1"), QStringLiteral("Button2"), QStringLiteral("Button3"), QStringLiteral("Button4")};
}

// Suppliers and trade customers: a new party starts with a balance of 0.
inline ListSpec partyList(const QString& sql, const QString& nameField, const QString& balanceField)
{
    ListSpec s = mainList(sql, {nameField, QStringLiteral("联系人"), QStringLiteral("联系电话"), QStringLiteral("联系地址"),
                                balanceField, QStringLiteral("备注")});
    s.buttons = fourButtons();
    s.defaults.insert(balanceField, 0);
    return s;
}

}  // namespace sd
