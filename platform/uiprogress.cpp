#include "uiprogress.h"

#include "ui.h"

#include <QApplication>
#include <QPointer>
#include <QProgressDialog>

namespace sd::ui {

namespace {
// The scripted answers belong to the script active when they were set.
struct Scripted {
    Script* script = nullptr;
    std::function<bool(const QString&, qint64, qint64)> handler;
    QStringList texts;
};
Scripted& scripted()
{
    static Scripted s;
    if (s.script != Script::active()) s = Scripted{Script::active(), {}, {}};
    return s;
}
}  // namespace

void onProgress(std::function<bool(const QString&, qint64, qint64)> handler) { scripted().handler = std::move(handler); }

QStringList scriptedProgressTexts() { return scripted().texts; }

Progress::Progress(const QString& text, qint64 showFrom, QWidget* parent)
    : text_(text), showFrom_(showFrom), parent_(parent)
{
}

Progress::~Progress() { delete dialog_; }

bool Progress::update(qint64 done, qint64 total)
{
    if (total < showFrom_) return true;
    if (Script::active()) {
        Scripted& s = scripted();
        if (!shown_) s.texts << text_;
        shown_ = true;
        return !s.handler || s.handler(text_, done, total);
    }
    if (!dialog_) {
        dialog_ = new QProgressDialog(text_, QStringLiteral("取消"), 0, 1000, parent_ ? parent_ : QApplication::activeWindow());
        dialog_->setWindowModality(Qt::WindowModal);
        dialog_->setMinimumDuration(0);
        dialog_->setAutoReset(false);
        dialog_->setAutoClose(false);
    }
    // A window-modal progress dialog lets the events of the user's thread
    // through on each new value.
    const int value = total > 0 ? int(std::min<qint64>(1000, done * 1000 / total)) : 0;
    if (value != dialog_->value()) dialog_->setValue(value);
    else QCoreApplication::processEvents();
    return !dialog_->wasCanceled();
}

}  // namespace sd::ui
