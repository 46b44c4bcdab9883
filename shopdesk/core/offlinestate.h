#pragma once
// Whether this workstation sells from its local copy because the server is
// away (network mode only), for every window that must refuse server work
// then. The till's offline machinery (shopdesk/till/offline*.h) sets it.
#include <QString>
#include <functional>

namespace sd::offline {

bool isOffline();
void setOffline(bool offline);

// The refusal of `what` while offline, e.g. serverNeeded("充值").
QString serverNeeded(const QString& what);

// Runs after every login; the till hooks its local copy and sender here.
inline std::function<void()> atLogin;

}  // namespace sd::offline
