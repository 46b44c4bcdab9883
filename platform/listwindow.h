#pragma once
// List windows with an edit dialog: a grid over "select * from <table>" with
// the buttons 新增 / 修改 / 删除 / 退出, and a dialog whose data controls edit
// the list's current row in place.
//
//   新增  appends a new row (with the list's default values) and shows the dialog
//   修改  puts the current row into edit state and shows the dialog
//   删除  asks "确实要删除吗？" and deletes the current row at once
//   确定  runs the dialog's checks, writes the row and closes the dialog; when
//         writing fails the error is shown and the dialog stays open
//   取消, Esc or the close box: the row's unsaved changes are dropped, an unsaved
//         new row disappears
//
// A window is made of one or more list pages (several go on tabs); each page
// has its own data set, grid, buttons and dialog.
#include "dbcontrols.h"

#include <QDialog>
#include <QVariantMap>
#include <functional>

class QFormLayout;
class QLabel;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace sd {

class RecordDialog;

// The object names of a page's buttons; an empty name leaves the button out.
struct ListButtons {
    QString add = QStringLiteral("Button1");
    QString edit;
    QString remove = QStringLiteral("Button2");
    QString exit = QStringLiteral("Button3");
};

struct ListSpec {
    QString sql;                  // "select * from <table>"
    QStringList columns, titles;  // grid columns; titles default to the field names
    ListButtons buttons;
    QString gridName = QStringLiteral("DBGridEh1");
    bool editableGrid = false;       // cells can be changed in the grid itself
    QVariantMap defaults;            // fields set on 新增 before the dialog opens
    QString emptyDeleteMessage;      // 删除 on an empty list shows this instead of asking
    std::function<Db&()> database;   // the connection the list works on
    TableInfo table;                 // the table's key and text lengths
    std::function<QString()> confirmCaption;  // caption of the delete confirmation
};

class ListPage : public QWidget {
    Q_OBJECT
public:
    explicit ListPage(ListSpec spec, QWidget* parent = nullptr);

    const ListSpec& spec() const { return spec_; }
    DataSet& dataSet() { return ds_; }
    DBGrid* grid() const { return grid_; }
    // Buttons by role; null when the page has none.
    QPushButton* addButton() const { return add_; }
    QPushButton* editButton() const { return edit_; }
    QPushButton* deleteButton() const { return remove_; }
    QPushButton* exitButton() const { return exit_; }
    // Adds a button of the window's own below the page's buttons.
    QPushButton* addCommandButton(const QString& name, const QString& caption);

    void setDialog(RecordDialog* dialog) { dialog_ = dialog; }
    RecordDialog* dialog() const { return dialog_; }

    // Loads the list again (on every showing of its window). Shows errors.
    void reload();
    // Writes a row changed in the grid; false (error shown) when refused.
    // Once refused, a second try drops the row's changes instead, so that a
    // window whose row cannot be written can still be closed.
    bool finishEditing();

    void addClick();
    void editClick();
    void deleteClick();

private:
    QPushButton* makeButton(const QString& name, const QString& caption, void (ListPage::*handler)());
    ListSpec spec_;
    DataSet ds_;
    DBGrid* grid_;
    QVBoxLayout* buttons_;
    QPushButton *add_ = nullptr, *edit_ = nullptr, *remove_ = nullptr, *exit_ = nullptr;
    RecordDialog* dialog_ = nullptr;
    bool refused_ = false;  // the row's changes were refused on closing
};

// A list window: one page, or several on tabs (PageControl1).
class ListWindow : public QDialog {
    Q_OBJECT
public:
    ListWindow(const QString& caption, QWidget* parent = nullptr);
    // Adds a page; a titled page goes on a tab of that title.
    ListPage* addPage(ListSpec spec, const QString& tabTitle = {});
    // Adds a page with its edit dialog, which the window owns.
    template <class Dialog>
    Dialog* addPageWithDialog(ListSpec spec, const QString& tabTitle = {})
    {
        ListPage* p = addPage(std::move(spec), tabTitle);
        auto* dialog = new Dialog(p->dataSet(), this);
        p->setDialog(dialog);
        return dialog;
    }
    ListPage* page(int i = 0) const { return pages_.value(i); }
    QTabWidget* tabs() const { return tabs_; }

    // On every showing: reloads every page.
    virtual void FormShow();

protected:
    void showEvent(QShowEvent* e) override;
    // Closing writes a row changed in a grid first; the window stays open when
    // that fails, and closing again drops the row's changes.
    void done(int r) override;

private:
    QVBoxLayout* layout_;
    QTabWidget* tabs_ = nullptr;
    QList<ListPage*> pages_;
};

// The edit dialog of a list page; its controls are bound to the page's row.
class RecordDialog : public QDialog {
    Q_OBJECT
public:
    RecordDialog(DataSet& ds, const QString& caption, QWidget* parent = nullptr);
    DataSet& dataSet() const { return ds_; }

    QPushButton* Button1;  // 确定
    QPushButton* Button2;  // 取消

    // 确定: checks, writes the row, closes; errors keep the dialog open.
    void Button1Click();
    void Button2Click() { reject(); }

protected:
    DBEdit* addEdit(const QString& label, const QString& name, const QString& field);
    DBComboBox* addCombo(const QString& label, const QString& name, const QString& field);
    DBMemo* addMemo(const QString& label, const QString& name, const QString& field);
    QLabel* addNote(const QString& text);
    // The label in front of a control added above.
    QLabel* labelOf(QWidget* control) const;
    // Enter in the box acts as 确定.
    void confirmOnEnter(DBEdit* box);

    // The dialog's checks before writing; false refuses (after telling why).
    virtual bool checkRecord() { return true; }
    // On every showing (drop-downs are filled here).
    virtual void FormShow() {}

    void showEvent(QShowEvent* e) override;
    // However the dialog closes, the row's unsaved changes are dropped.
    void done(int r) override;

private:
    template <class Control>
    Control* addControl(const QString& label, const QString& name, const QString& field);
    DataSet& ds_;
    QFormLayout* form_;
};

}  // namespace sd
