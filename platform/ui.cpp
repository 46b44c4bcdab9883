#include "ui.h"

#include "db.h"
#include "money.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <QMessageBox>
#include <QPointer>
#include <inifile.h>

namespace sd::ui {

namespace {
QString g_title;
Script* g_script = nullptr;
}  // namespace

void setApplicationTitle(const QString& title)
{
    g_title = title;
    if (qApp) QApplication::setApplicationDisplayName(QString());
}

QString applicationTitle() { return g_title; }

Answer messageBox(const QString& text, const QString& caption, Buttons buttons, Kind kind, QWidget* parent)
{
    if (g_script) {
        g_script->messages.append({text, caption, buttons, kind});
        if (!g_script->answers_.isEmpty()) return g_script->answers_.takeFirst();
        return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
    }
    QMessageBox box(parent ? parent : QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setText(text);
    switch (kind) {
    case Kind::Info: box.setIcon(QMessageBox::Information); break;
    case Kind::Warning: box.setIcon(QMessageBox::Warning); break;
    case Kind::Error: box.setIcon(QMessageBox::Critical); break;
    case Kind::Question: box.setIcon(QMessageBox::Question); break;
    }
    switch (buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    }
    const int r = box.exec();
    switch (r) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
}

void showMessage(const QString& text, QWidget* parent)
{
    messageBox(text, g_title, Buttons::Ok, Kind::Info, parent);
}

bool confirm(const QString& text, const QString& caption, QWidget* parent)
{
    return messageBox(text, caption, Buttons::OkCancel, Kind::Question, parent) == Answer::Ok;
}

void showError(const QString& text, QWidget* parent) { messageBox(text, g_title, Buttons::Ok, Kind::Error, parent); }

int execModal(QDialog* dialog)
{
    if (!g_script) return dialog->exec();
    if (g_script->handlers_.isEmpty()) {
        g_script->unexpectedDialogs << QString::fromLatin1(dialog->metaObject()->className());
        dialog->reject();
        return QDialog::Rejected;
    }
    auto handler = g_script->handlers_.takeFirst();
    dialog->setResult(QDialog::Rejected);
    dialog->show();
    QPointer<QDialog> guard(dialog);
    handler(dialog);
    if (!guard) return QDialog::Rejected;
    if (dialog->isVisible()) dialog->reject();
    return dialog->result();
}

QString errorText(const std::exception_ptr& e)
{
    try {
        std::rethrow_exception(e);
    } catch (const DbError& x) {
        return x.text;
    } catch (const MoneyError& x) {
        return x.text;
    } catch (const IniError& x) {
        return x.text;
    } catch (const std::bad_alloc&) {
        return QStringLiteral("内存不足，操作没有完成");
    } catch (const std::exception& x) {
        return QString::fromStdString(x.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

bool guarded(const std::function<void()>& body, QWidget* parent)
{
    try {
        body();
        return true;
    } catch (...) {
        showError(errorText(std::current_exception()), parent);
        return false;
    }
}

void openWithDesktop(const QString& path)
{
    if (g_script) {
        g_script->openedFiles.append(path);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        showMessage(QStringLiteral("文件已保存为 %1，但没有找到打开它的程序。").arg(path));
}

QString exportFolder()
{
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty()) docs = QDir::homePath();
    const QString dir = QDir(docs).filePath(QStringLiteral("shopdesk"));
    if (!QFileInfo::exists(dir) && QDir().mkpath(dir))
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir;
}

QString saveFileName(QWidget* parent, const QString& caption, const QString& name, const QString& filter,
                     const QString& folder)
{
    QFileDialog dlg(parent, caption);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    // Replacing a file is asked below, through the message boxes of this unit.
    dlg.setOption(QFileDialog::DontConfirmOverwrite);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setNameFilter(filter);
    const QString suffix = QFileInfo(name).suffix();
    if (!suffix.isEmpty()) dlg.setDefaultSuffix(suffix);
    dlg.setDirectory(folder.isEmpty() ? exportFolder() : folder);
    dlg.selectFile(name);
    if (execModal(&dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    const QString path = dlg.selectedFiles().first();
    if (QFileInfo::exists(path)
        && messageBox(QStringLiteral("%1 已存在，要替换它吗？").arg(path), applicationTitle(), Buttons::YesNo,
                      Kind::Question, parent) != Answer::Yes)
        return {};
    return path;
}

Script::Script() { g_script = this; }
Script::~Script()
{
    if (g_script == this) g_script = nullptr;
}
Script* Script::active() { return g_script; }
void Script::answer(Answer a) { answers_.append(a); }
void Script::onDialog(std::function<void(QDialog*)> handler) { handlers_.append(std::move(handler)); }

QStringList Script::texts() const
{
    QStringList t;
    for (const auto& m : messages) t << m.text;
    return t;
}

}  // namespace sd::ui
