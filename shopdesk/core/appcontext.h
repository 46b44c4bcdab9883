#pragma once
// Process-wide values of the running application, empty until login.
#include <QString>
#include <array>
#include <money.h>

namespace sd {

struct AppContextData {
    QString OperatorName;
    QString OperatorBranch;
    std::array<QString, 6> Rights;  // Rights[1] … Rights[5]; [0] unused
    QString ProgramTitle;
    QString CompanyShortName;
    QString CompanyFullName;
    QString ContactQQ;
    QString ContactEmail;
    QString ContactWeb;
    QString ContactPhone;
    QString ReceiptStyle;
    QString PrintCopies;
    // Read by the till; their homes are extra sections of sz.ini (see settings.h).
    QString ReceiptTitle;
    QString DrawerPort;
    Money PointsDivisor = Money(1);
    bool FractionalPoints = false;
};

extern AppContextData AppContext;

}  // namespace sd
