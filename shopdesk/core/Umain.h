#pragma once
// The main window: menu, toolbar, stock overview, day's takings.
#include <QMainWindow>
#include <QMap>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;

namespace sd {

class TFmain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFmain(QWidget* parent = nullptr);

    // Menu items and toolbar buttons by their component name (N3, ToolButton1…).
    QAction* action(const QString& name) const { return actions_.value(name); }
    QMenu* helpMenu() const { return helpMenu_; }
    QStatusBar* sb1() const;

    // Enables the governed commands from AppContext.Rights; a command whose
    // window is not part of this build stays disabled.
    void ApplyRights();
    // Run once after a successful login.
    void FormShow();
    // Refreshes the stock list (called by the till after a sale).
    void shuaxinmain();

    // Skips the closing question (tests, end of process).
    bool confirmClose = true;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QAction* addCommand(QMenu* menu, const char* name, const QString& caption, const QString& window);
    void openWindow(const QString& window);
    void N9Click();
    QMap<QString, QAction*> actions_;
    QMap<QString, QString> windowOf_;  // action name -> window class
    QMenu* helpMenu_ = nullptr;
    QToolBar* toolbar_ = nullptr;
};

extern TFmain* FMain;

}  // namespace sd
