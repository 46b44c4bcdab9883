#pragma once
// The rights strings and the commands they govern.
//
// Each rights string holds one character per command; "0" denies, any other
// character (and a position past the end of a short string) allows.
#include <QString>
#include <QVector>

namespace sd::rights {

struct Governed {
    int string;        // 1 … 5
    int position;      // 1-based
    const char* name;  // object name of the menu item or toolbar button
};

// Menu items and toolbar buttons, with their string and position.
const QVector<Governed>& governed();

// Rights[4] (日常销售) positions beyond the menu commands of the first version.
inline constexpr int ShiftClosePosition = 4;   // 交班: close a shift, cash in and out, the shift history
inline constexpr int OthersShiftsPosition = 5; // 查看他人交班: other operators' shifts in the history
inline constexpr int CashRefundPosition = 7;   // 现金退款: refund a return in cash instead of its tenders
bool allows(const QString& rights, int position);

}  // namespace sd::rights
