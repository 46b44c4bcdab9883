#include "offlinetill.h"

#include "Ulixian_xiaoshou.h"

#include <QDir>
#include <QLabel>
#include <QMutexLocker>
#include <QPushButton>
#include <QStatusBar>
#include <Umain.h>
#include <appcontext.h>
#include <applog.h>
#include <offlinestate.h>
#include <paths.h>
#include <settings.h>
#include <stockposting.h>
#include <ui.h>

namespace sd::till::offline {

namespace {
const QString LocalFile = QStringLiteral("local.db");
const QString OutboxFile = QStringLiteral("outbox.db");

bool connectionGone(const DbError& e) { return e.isConnectionLost() || e.isTimeout(); }
}  // namespace

// ---- the worker -------------------------------------------------------------

Worker::Worker(const PgParams& server, const QString& localFile, const QString& outboxFile, const QString& branch,
               QObject* parent)
    : QThread(parent), server_(server), localFile_(localFile), outboxFile_(outboxFile), branch_(branch)
{
}

Worker::~Worker()
{
    stop();
    wait();
}

void Worker::wake()
{
    QMutexLocker lock(&mutex_);
    woken_ = true;
    wakeUp_.wakeAll();
}

void Worker::stop()
{
    QMutexLocker lock(&mutex_);
    stopping_ = true;
    wakeUp_.wakeAll();
}

void Worker::run()
{
    Db server, local, box;
    try {
        openLocalCopy(local, localFile_);
        openOutbox(box, outboxFile_);
    } catch (const DbError& e) {
        AppLog::write(QStringLiteral("离线副本无法打开：") + e.text);
        return;
    }
    QDeadlineTimer nextRefresh(0);
    for (;;) {
        bool answers = true;
        try {
            if (!server.isOpen()) server.openPostgres(server_);
            // Sent first: the refresh then brings stock that counts them.
            const SendResult r = sendOutbox(server, box);
            answers = !r.serverAway;
            if (answers && nextRefresh.hasExpired()) {
                refreshLocalCopy(server, local, branch_);
                nextRefresh.setRemainingTime(std::chrono::minutes(RefreshMinutes));
            } else if (answers && r.sent == 0 && r.refused == 0) {
                selectAll(server, QStringLiteral("select 1"));  // nothing was sent: is the server there?
            }
        } catch (const DbError& e) {
            answers = server.isOpen() && !connectionGone(e);
            // Some other failure: whether the server is there decides.
            if (answers) {
                AppLog::write(QStringLiteral("离线副本刷新或上传失败：") + e.text);
                try {
                    selectAll(server, QStringLiteral("select 1"));
                } catch (const DbError&) {
                    answers = false;
                }
            }
            if (!answers) server.close();
        } catch (const std::exception& e) {
            AppLog::write(QStringLiteral("离线副本刷新或上传失败：") + QString::fromUtf8(e.what()));
        }
        int waiting = 0, refused = 0;
        try {
            waiting = waitingCount(box);
            refused = refusedCount(box);
        } catch (const DbError&) {
        }
        emit reported(answers, waiting, refused);
        QMutexLocker lock(&mutex_);
        if (stopping_) return;
        if (!woken_) {
            const bool retrySoon = !answers || waiting > 0;
            wakeUp_.wait(&mutex_, QDeadlineTimer(retrySoon ? std::chrono::milliseconds(RetrySeconds * 1000)
                                                           : std::chrono::milliseconds(RefreshMinutes * 60 * 1000)));
        }
        woken_ = false;
        if (stopping_) return;
    }
}

// ---- the controller -----------------------------------------------------------

Controller& Controller::instance()
{
    static Controller* c = new Controller;  // lives for the process
    return *c;
}

QString Controller::offlineMessage()
{
    return QStringLiteral("与服务器的连接已断开，转为离线销售：商品和会员从本机副本查询，销售先保存在本机，"
                          "连接恢复后自动上传。离线时不能使用储值消费、充值和退货。");
}

QString Controller::storedValueRefusal()
{
    return QStringLiteral("服务器无法连接（离线），不能使用储值消费：余额只能在服务器上核对和扣减。"
                          "请把储值支付改为0，改用现金、信用卡或其他方式收款。");
}

void Controller::start(const PgParams& server, const QString& folder, bool background)
{
    stop();
    openLocalCopy(local_, QDir(folder).filePath(LocalFile));
    openOutbox(box_, QDir(folder).filePath(OutboxFile));
    active_ = true;
    if (DM && DM->upgradePending()) setOffline(true, FMain && FMain->isVisible() ? FMain : nullptr);
    if (FMain && !offlinePanel_) {
        offlinePanel_ = new QLabel(QStringLiteral("离线"), FMain->sb1());
        offlinePanel_->setObjectName(QStringLiteral("sb1_offline"));
        offlinePanel_->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
        waitingPanel_ = new QPushButton(FMain->sb1());
        waitingPanel_->setObjectName(QStringLiteral("sb1_waiting"));
        waitingPanel_->setFlat(true);
        FMain->sb1()->addPermanentWidget(waitingPanel_);
        FMain->sb1()->addPermanentWidget(offlinePanel_);
        connect(waitingPanel_, &QPushButton::clicked, FMain, [] { showUnsentSales(FMain); });
    }
    showStatus();
    if (background) {
        worker_ = new Worker(server, QDir(folder).filePath(LocalFile), QDir(folder).filePath(OutboxFile),
                             AppContext.OperatorBranch, this);
        connect(worker_, &Worker::reported, this, &Controller::reported, Qt::QueuedConnection);
        worker_->start(QThread::LowPriority);
    }
}

void Controller::stop()
{
    if (worker_) {
        worker_->stop();
        worker_->wait();
        delete worker_;
        worker_ = nullptr;
    }
    active_ = false;
    sd::offline::setOffline(false);
    local_.close();
    box_.close();
}

bool Controller::isOffline() const { return active_ && sd::offline::isOffline(); }

Db& Controller::lookups() { return isOffline() ? local_ : DM->ADOConnection1(); }

void Controller::setOffline(bool offline, QWidget* parent)
{
    if (!active_ || offline == sd::offline::isOffline()) return;
    sd::offline::setOffline(offline);
    AppLog::write(offline ? QStringLiteral("离线：服务器无法连接") : QStringLiteral("服务器连接恢复"));
    showStatus();
    if (offline) {
        if (worker_) worker_->wake();
        ui::showMessage(offlineMessage(), parent);
        return;
    }
    // Back: from now on a normal network session. What an offline start
    // left out runs now (the main connection connects at its first statement).
    if (DM && DM->upgradePending()) ui::guarded([] { DM->runPendingUpgrade(); }, parent);
    if (FMain && FMain->isVisible()) FMain->readServerLists();
}

bool Controller::goOfflineOn(std::exception_ptr e, QWidget* parent)
{
    try {
        std::rethrow_exception(e);
    } catch (const DbError& error) {
        if (active_ && connectionGone(error)) setOffline(true, parent);
    } catch (...) {
    }
    return isOffline();
}

QString Controller::storeSale(const QVector<TicketLine>& lines, const Sale& s, const QDateTime& time)
{
    if (stock::belowZeroSetting() == stock::BelowZero::Refuse) {
        const QStringList below = belowZero(local_, lines, s.warehouse);
        if (!below.isEmpty()) throw DbError(QStringLiteral("库存不足，不能出库：\n") + below.join(u'\n'));
    }
    const QString number = offline::storeSale(box_, lines, s, time, settings::workstationName());
    // The sale is kept; the copy's stock is a convenience for the next pick.
    try {
        lowerLocalStock(local_, lines, s.warehouse);
    } catch (const DbError& e) {
        AppLog::write(QStringLiteral("离线销售已保存，本机副本的库存没有减少：") + e.text);
    }
    showStatus();
    wake();
    return number;
}

void Controller::wake()
{
    if (worker_) worker_->wake();
}

void Controller::reported(bool serverAnswers, int, int)
{
    // The worker's connection tells first when the server goes or comes back.
    setOffline(!serverAnswers, FMain && FMain->isVisible() ? FMain : nullptr);
    showStatus();
}

void Controller::showStatus()
{
    if (offlinePanel_) offlinePanel_->setVisible(isOffline());
    if (waitingPanel_) {
        int waiting = 0, refused = 0;
        try {
            if (active_) {
                waiting = waitingCount(box_);
                refused = refusedCount(box_);
            }
        } catch (const DbError&) {
        }
        QString text = QStringLiteral("待上传销售：%1").arg(waiting);
        if (refused) text += QStringLiteral("  被拒绝：%1").arg(refused);
        waitingPanel_->setText(text);
        waitingPanel_->setVisible(waiting > 0 || refused > 0);
    }
    emit statusChanged();
}

void startAtLogin()
{
    if (!DM || !DM->networkMode()) return;
    ui::guarded([] { Controller::instance().start(DM->pgParams(), Paths::dataDir()); });
}

}  // namespace sd::till::offline
