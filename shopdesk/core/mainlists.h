#pragma once
// Lists of the main database for the list-and-dialog windows of every
// subsystem: rows deleted after a confirmation captioned with the program title.
#include <Udm.h>
#include <appcontext.h>
#include <listwindow.h>
#include <schema.h>

namespace sd {

inline ListSpec mainList(const QString& sql, const QStringList& columns, const QStringList& titles = {})
{
    ListSpec s;
    s.sql = sql;
    s.columns = columns;
    s.titles = titles;
    s.table = schema::tableInfo(DataSet::tableOf(sql));
    s.database = []() -> Db& { return DM->ADOConnection1(); };
    s.confirmCaption = [] { return AppContext.ProgramTitle; };
    return s;
}

// 新增 Button1, 修改 Button2, 删除 Button3, 退出 Button4.
inline ListButtons fourButtons()
{
    return {QStringLiteral("Button1"), QStringLiteral("Button2"), QStringLiteral("Button3"), QStringLiteral("Button4")};
}

}  // namespace sd
