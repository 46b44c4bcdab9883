#pragma once
// The lists of reference data (mainList and fourButtons are shared with the
// members' lists).
#include <mainlists.h>

namespace sd {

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
