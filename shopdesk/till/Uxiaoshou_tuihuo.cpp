#include "Uxiaoshou_tuihuo.h"

#include <QShowEvent>
#include <QTimer>
#include <offlinestate.h>
#include <ui.h>

namespace sd::till {

void TFxiaoshou_tuihuo::showEvent(QShowEvent* e)
{
    if (e->spontaneous() || !offline::isOffline()) {
        DocumentForm::showEvent(e);
        return;
    }
    QDialog::showEvent(e);
    ui::showMessage(offline::serverNeeded(QStringLiteral("办理退货")), this);
    QTimer::singleShot(0, this, &QWidget::close);
}

}  // namespace sd::till
