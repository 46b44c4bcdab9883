#pragma once
// Progress of a long task in the user's thread, with 取消, as a part of the
// message box and modal dialog service (ui.h): under a test script no dialog
// is shown and a scripted handler answers instead.
#include <QString>
#include <QStringList>
#include <functional>

class QProgressDialog;
class QWidget;

namespace sd::ui {

// The dialog (window modal, so the rest of the program stays drawn and
// answers) appears only when the task is large: from `showFrom` units of
// work on. update() lets the window's events through and returns false once
// the user pressed 取消.
class Progress {
public:
    Progress(const QString& text, qint64 showFrom, QWidget* parent = nullptr);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    bool update(qint64 done, qint64 total);

private:
    QString text_;
    qint64 showFrom_;
    QWidget* parent_;
    QProgressDialog* dialog_ = nullptr;
    bool shown_ = false;
};

// Tests, while a ui::Script is active: the handler gets the text and each
// update of a task large enough to show a dialog and returns false to press
// 取消; without one every task runs to its end. The script's progress ends
// with the Script; scriptedProgressTexts() lists the dialogs shown under it.
void onProgress(std::function<bool(const QString& text, qint64 done, qint64 total)> handler);
QStringList scriptedProgressTexts();

}  // namespace sd::ui
