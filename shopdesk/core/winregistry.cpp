#include "winregistry.h"

#include <QMap>
#include <QPointer>
#include <QSet>
#include <offlinestate.h>
#include <ui.h>

namespace sd::windows {

namespace {
QMap<QString, WindowFactory>& factories()
{
    static QMap<QString, WindowFactory> f;
    return f;
}
QMap<QString, QPointer<QDialog>>& instances()
{
    static QMap<QString, QPointer<QDialog>> i;
    return i;
}
QSet<QString>& offlineWindows()
{
    static QSet<QString> w;
    return w;
}
// Opened offline, a window that needs the server would wait for it at every
// statement: it is refused before it is made.
bool refusedOffline(const QString& className, QWidget* parent)
{
    if (!offline::isOffline() || offlineWindows().contains(className)) return false;
    ui::showMessage(offlineRefusal(), parent);
    return true;
}
}  // namespace

void worksOffline(const QString& className) { offlineWindows().insert(className); }

QString offlineRefusal() { return offline::serverNeeded(QStringLiteral("打开这个窗口（离线时只能前台销售）")); }

void add(const QString& className, WindowFactory factory) { factories().insert(className, std::move(factory)); }

bool has(const QString& className) { return factories().contains(className); }

QDialog* instance(const QString& className, QWidget* parent)
{
    auto& inst = instances();
    if (auto it = inst.find(className); it != inst.end() && *it) return *it;
    const auto f = factories().find(className);
    if (f == factories().end()) return nullptr;
    QDialog* d = (*f)(parent);
    d->setObjectName(className);
    inst.insert(className, d);
    return d;
}

int open(const QString& className, QWidget* parent)
{
    if (!has(className)) return -1;
    if (refusedOffline(className, parent)) return QDialog::Rejected;
    QDialog* d = instance(className, parent);
    if (!d) return -1;
    return ui::execModal(d);
}

int openLedger(qint64 articleId, const QString& size, const QString& colour, QWidget* parent)
{
    // The window lives in the stock subsystem, which this one does not link:
    // it is reached through its invokable showArticle.
    if (!has(QStringLiteral("TFkucun_liushui"))) return -1;
    if (refusedOffline(QStringLiteral("TFkucun_liushui"), parent)) return QDialog::Rejected;
    QDialog* d = instance(QStringLiteral("TFkucun_liushui"), parent);
    if (!d) return -1;
    QMetaObject::invokeMethod(d, "showArticle", Q_ARG(qint64, articleId), Q_ARG(QString, size), Q_ARG(QString, colour));
    return ui::execModal(d);
}

void reset()
{
    for (auto& p : instances())
        if (p) delete p.data();
    instances().clear();
}

}  // namespace sd::windows
