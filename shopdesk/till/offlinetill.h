#pragma once
// The till's side of selling offline (network mode): which database the
// till reads, going offline and back, the outbox, and the background thread
// that refreshes the local copy and sends the outbox (offline.h holds the
// work itself).
//
// Every lookup of the till (article search and scan, members, member types,
// guides and warehouses, sizes and colours) goes through tillRead(): the same
// statements run on the server, or on the local copy while offline, whose
// tables have the server's columns. A lookup that finds the connection lost
// or timed out takes the till offline (one message, "离线" in the status bar)
// and runs again on the copy.
#include "offline.h"

#include <QLabel>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QWaitCondition>
#include <Udm.h>
#include <atomic>
#include <exception>
#include <optional>

namespace sd::till::offline {

// The background thread: refreshes the local copy at start and every few
// minutes, sends the outbox whenever the server answers, and tells the till
// what it found. Connections of its own; nothing it does waits for the till.
class Worker : public QThread {
    Q_OBJECT
public:
    // `branch`: the operator's, whose warehouses' stock the copy keeps.
    Worker(const PgParams& server, const QString& localFile, const QString& outboxFile, const QString& branch,
           QObject* parent = nullptr);
    ~Worker() override;
    void wake();  // look at the outbox (and the server) now
    void stop();

    static constexpr int RefreshMinutes = 5;
    static constexpr int RetrySeconds = 15;

signals:
    // After every round: whether the server answered, and the outbox's counts.
    void reported(bool serverAnswers, int waiting, int refused);

protected:
    void run() override;

private:
    PgParams server_;
    QString localFile_, outboxFile_, branch_;
    QMutex mutex_;
    QWaitCondition wakeUp_;
    bool woken_ = false, stopping_ = false;
};

class Controller : public QObject {
    Q_OBJECT
public:
    static Controller& instance();

    // At login in the network mode: opens the local copy and the outbox in
    // `folder` and, with `background`, starts the worker thread (tests drive
    // refresh and sending themselves). After an offline start (TDM) the till
    // is offline from the first moment.
    void start(const PgParams& server, const QString& folder, bool background = true);
    void stop();
    bool active() const { return active_; }
    bool isOffline() const;

    Db& lookups();  // the local copy while offline, else the main connection
    Db& localCopy() { return local_; }
    Db& outbox() { return box_; }

    // After a failed statement on the server: goes offline when it says the
    // connection is lost or timed out (saying so once). Returns whether the
    // till is offline now.
    bool goOfflineOn(std::exception_ptr e, QWidget* parent);
    void setOffline(bool offline, QWidget* parent = nullptr);

    // Stores a sale made offline and lowers the copy's stock; returns its
    // provisional number. Under the below-zero setting 禁止 a sale the copy's
    // stock cannot cover is refused (DbError), as the server would.
    QString storeSale(const QVector<TicketLine>& lines, const Sale& s, const QDateTime& time);
    void wake();

    // The status bar's two panels (in the main window when there is one).
    QLabel* offlinePanel() const { return offlinePanel_; }
    QPushButton* waitingPanel() const { return waitingPanel_; }
    void showStatus();

    static QString offlineMessage();
    // Stored value never goes offline: its balance is guarded on the server
    // alone, and a sale waiting in the outbox could find it spent. What the
    // cashier is told when the server cannot be reached for it.
    static QString storedValueRefusal();

signals:
    void statusChanged();

private:
    void reported(bool serverAnswers, int waiting, int refused);
    bool active_ = false;
    Db local_, box_;
    Worker* worker_ = nullptr;
    // The main window's: gone with it.
    QPointer<QLabel> offlinePanel_;
    QPointer<QPushButton> waitingPanel_;
};

// Runs `f(db)` on the database the till reads now; a failure that takes the
// till offline runs it again on the local copy.
template <class F>
auto tillRead(QWidget* parent, F&& f) -> decltype(f(std::declval<Db&>()))
{
    Controller& c = Controller::instance();
    if (!c.active()) return f(DM->ADOConnection1());
    try {
        return f(c.lookups());
    } catch (...) {
        if (c.isOffline() || !c.goOfflineOn(std::current_exception(), parent)) throw;
    }
    return f(c.lookups());
}

// Runs `f(db)` on the server only (never on the local copy): nothing when the
// till is offline, or when the server is lost on the way (the till goes
// offline, saying so once). Other failures are thrown.
template <class F>
auto onServerOnly(QWidget* parent, F&& f) -> std::optional<decltype(f(std::declval<Db&>()))>
{
    Controller& c = Controller::instance();
    if (!c.active()) return f(DM->ADOConnection1());
    if (c.isOffline()) return std::nullopt;
    try {
        return f(DM->ADOConnection1());
    } catch (...) {
        if (!c.goOfflineOn(std::current_exception(), parent)) throw;
    }
    return std::nullopt;
}

// The hook of login: starts the controller in the network mode.
void startAtLogin();

}  // namespace sd::till::offline
