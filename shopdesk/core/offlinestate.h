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

// The workstation's local copy of what the till reads (local.db in `folder`;
// shopdesk/till/offline.h keeps it). It also holds the operators' login
// names, password hashes and rights, so that the program can start and log
// in while the server is away.
QString localCopyFile(const QString& folder);
// Whether that copy holds operators to log in with.
bool hasLocalCopy(const QString& folder);

// Runs after every login; the till hooks its local copy and sender here.
inline std::function<void()> atLogin;

}  // namespace sd::offline
