#pragma once
// Message boxes, modal dialogs and the default error display.
//
// Every message box and every modal dialog of the program goes through here,
// never through QMessageBox::exec or QDialog::exec directly. In tests a
// script replaces the real boxes: it records every message (text, caption,
// buttons) and answers from a queue; a modal dialog is shown without a nested
// event loop and handed to a queued handler that drives it like a user would.
#include <QDialog>
#include <QList>
#include <QString>
#include <exception>
#include <functional>

namespace sd::ui {

enum class Buttons { Ok, OkCancel, YesNo };
enum class Answer { Ok, Cancel, Yes, No };
enum class Kind { Info, Warning, Error, Question };

struct Message {
    QString text;
    QString caption;
    Buttons buttons = Buttons::Ok;
    Kind kind = Kind::Info;
};

// Caption of simple messages: the application title.
void setApplicationTitle(const QString& title);
QString applicationTitle();

// A simple message with OK, captioned with the application title.
void showMessage(const QString& text, QWidget* parent = nullptr);
// A message box with a caption and buttons of one's choice.
Answer messageBox(const QString& text, const QString& caption, Buttons buttons, Kind kind = Kind::Info,
                  QWidget* parent = nullptr);
// OK/Cancel question; true for OK.
bool confirm(const QString& text, const QString& caption, QWidget* parent = nullptr);
// The application's default error display.
void showError(const QString& text, QWidget* parent = nullptr);
// Runs a modal dialog and returns its result (QDialog::Accepted / Rejected).
int execModal(QDialog* dialog);
// Opens a file with the desktop's default application (an exported spreadsheet).
// Under a test script the path is only noted in Script::openedFiles.
void openWithDesktop(const QString& path);

// Asks where to save a file written for the user (an export): a save dialog
// (a QFileDialog through execModal, so that tests drive it with onDialog)
// opened in `folder`, by default exportFolder(), suggesting `name`. A chosen
// file that exists is replaced only after a question. Returns the path, empty
// when cancelled.
QString saveFileName(QWidget* parent, const QString& caption, const QString& name, const QString& filter,
                     const QString& folder = QString());
// The folder exports go to unless the user chooses another: "shopdesk" in the
// user's documents, made readable by its owner only when it is created.
QString exportFolder();

// Runs a handler body; a DbError, MoneyError, IniError or other exception that
// escapes it is shown by the default error display. Returns false then.
bool guarded(const std::function<void()>& body, QWidget* parent = nullptr);
// The text the default error display shows for an exception.
QString errorText(const std::exception_ptr& e);

// ---- test script -----------------------------------------------------
class Script {
public:
    Script();   // installs itself; only one at a time
    ~Script();  // uninstalls
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    // Answers for the next boxes, in order; a box without a queued answer is
    // answered with OK (or Yes).
    void answer(Answer a);
    // Handler for the next modal dialog; it receives the dialog already shown
    // and closes it (accept/reject, or by clicking its buttons). A dialog that
    // is still open when the handler returns is rejected. A modal dialog with
    // no queued handler is rejected at once and noted as unexpected.
    void onDialog(std::function<void(QDialog*)> handler);

    QList<Message> messages;           // every message box, in order
    QStringList unexpectedDialogs;     // class names of dialogs nobody handled
    QStringList openedFiles;           // files handed to the desktop, in order
    QStringList texts() const;         // just the texts
    QString lastText() const { return messages.isEmpty() ? QString() : messages.last().text; }
    void clear() { messages.clear(); unexpectedDialogs.clear(); }

    static Script* active();

private:
    friend Answer messageBox(const QString&, const QString&, Buttons, Kind, QWidget*);
    friend int execModal(QDialog*);
    QList<Answer> answers_;
    QList<std::function<void(QDialog*)>> handlers_;
};

}  // namespace sd::ui
