#include "winregistry.h"

#include <QMap>
#include <QPointer>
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
}  // namespace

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
    QDialog* d = instance(className, parent);
    if (!d) return -1;
    return ui::execModal(d);
}

int openLedger(qint64 articleId, const QString& size, const QString& colour, QWidget* parent)
{
    // The window lives in the stock subsystem, which this one does not link:
    // it is reached through its invokable showArticle.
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
