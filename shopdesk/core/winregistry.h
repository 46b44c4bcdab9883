#pragma once
// The business windows the main window opens, by their class name.
//
// Each subsystem registers its windows in its register function; the main
// window enables a menu item only when its window is registered (and the
// operator's rights allow it). A window is created on first use and then
// lives for the whole process, keeping its controls between showings.
#include <QDialog>
#include <QString>
#include <functional>

namespace sd {

using WindowFactory = std::function<QDialog*(QWidget* parent)>;

namespace windows {
void add(const QString& className, WindowFactory factory);
bool has(const QString& className);
// Marks a window that works while the till is offline (the till itself). Any
// other window needs the server: opened offline, it says so and stays shut.
void worksOffline(const QString& className);
// The refusal shown then.
QString offlineRefusal();
// The one instance of a window, created on first use with the given parent.
QDialog* instance(const QString& className, QWidget* parent);
// Opens the window modally through the dialog service; returns its result,
// or -1 when the window is not registered.
int open(const QString& className, QWidget* parent);
// Opens the stock ledger (库存流水) on an article, and on one size x colour
// when both are given; -1 when the window is not registered.
int openLedger(qint64 articleId, const QString& size, const QString& colour, QWidget* parent);
// Drops every created instance (tests).
void reset();
}  // namespace windows

// Each subsystem's registration, called once at start-up.
void registerCoreWindows();
void registerRefdataWindows();
void registerTillWindows();
void registerStockWindows();
void registerMembersWindows();
inline void registerAllWindows()
{
    registerCoreWindows();
    registerRefdataWindows();
    registerTillWindows();
    registerStockWindows();
    registerMembersWindows();
}

}  // namespace sd
