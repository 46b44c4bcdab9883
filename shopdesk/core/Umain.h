#pragma once
// The main window: menu, toolbar, stock overview, day's takings.
#include <QAbstractTableModel>
#include <QDateTime>
#include <QMainWindow>
#include <QMap>
#include <QUrl>
#include <db.h>
#include <functional>
#include <limits>
#include <optional>
#include <schema.h>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QTableView;
class QTableWidget;
class QToolBar;

namespace sd {

// What the main window reads, as plain functions on the main database.
namespace mainwin {

inline const QString AllWarehouses = QStringLiteral("所有仓库");

struct StockFilter {
    QString warehouse = AllWarehouses;  // "所有仓库": every warehouse
    QString number;                     // part of 货号; empty: any
};

// One page of the stock list: the groups of the articles from code `from` on,
// at most about `pageSize` rows, never splitting the groups of one article
// between pages. `next` is the code the following page starts at; none at the end.
struct StockPage {
    DataTable rows;  // 商品编码, 商品名称, 数量, 货号
    std::optional<qint64> next;
};
inline constexpr qint64 FirstCode = std::numeric_limits<qint32>::min();
StockPage stockPage(Db& db, const StockFilter& f, qint64 from, int pageSize);

// The size x colour stock of one article: sizes of its size rule, colours of
// its colour group, and the quantity text of each cell (empty when none).
struct SizeGrid {
    QStringList sizes, colours;
    QVector<QStringList> cells;  // cells[colour][size]
};
SizeGrid sizeGrid(Db& db, qint64 articleId, const QString& warehouse);

// The day's takings: pieces sold, sales total, cash, stored value, credit card, vouchers.
struct Takings {
    Money pieces, total, cash, storedValue, card, voucher;
    // The day's mobile tenders by name: every offered one, and any other
    // that took money today.
    QVector<QPair<QString, Money>> mobile;
};
Takings daysTakings(Db& db);

QStringList warehouseNames(Db& db);

// The operator of a "contains" search that ignores the case of letters, as
// the article searches do on both engines: "like" on SQLite, "ilike" on
// PostgreSQL (whose trigram indexes serve both).
// SQLite: whether a "contains" search for `text` goes through the trigram
// index 商品列表_货号 (the library has FTS5 and the text is long enough).
bool hasArticleNumberIndex(Db& db, const QString& text);
// The table through which a "contains" search for `text` finds its
// articles: the character pairs of 货号 (schema::ArticlePairTable) for two
// characters, the triples (schema::ArticleTripleTable) for three, without a
// character of "like" itself, where the table is there.
std::optional<schema::ArticleGrams> articleGramsFor(Db& db, const QString& text);

inline QString likeAnyCase(const Db& db) { return db.isPostgres() ? QStringLiteral("ilike") : QStringLiteral("like"); }

// PostgreSQL: whether a "contains" search for `text` goes the fixed way of
// the article searches instead of leaving the plan to the server: first the
// next ShortWalkFactor rows per row of the page in key order (a common text
// fills its page there), then the rows the trigram index finds. Three
// characters and more without a character of "like" itself (%, _, \); two
// and three go through the pairs and triples (articleGramsFor), one keeps
// the plain query.
bool fixedSearchPlan(const Db& db, const QString& text);
inline constexpr int ShortWalkFactor = 10;

}  // namespace mainwin

// The stock list: reads its rows page by page as the view scrolls, so the
// first screen shows at once however many articles the shop has.
class StockListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    static constexpr int PageSize = 200;
    // Runs the query for `f`; throws (and keeps the old rows) on a database error.
    void load(Db& db, const mainwin::StockFilter& f);
    QVariant field(int row, const QString& name) const { return table_.value(row, name); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    Db* db_ = nullptr;
    mainwin::StockFilter filter_;
    DataTable table_;
    std::optional<qint64> next_;
};

// Today's date, Gregorian and lunar.
class TChnCalendar : public QWidget {
    Q_OBJECT
public:
    explicit TChnCalendar(QWidget* parent = nullptr);
    void setDateTime(const QDateTime& t);
    QString text() const;

private:
    QLabel* label_;
};

class TFmain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFmain(QWidget* parent = nullptr);
    ~TFmain() override;

    // Menu items and toolbar buttons by their component name (N3, ToolButton1…).
    QAction* action(const QString& name) const { return actions_.value(name); }
    QMenu* helpMenu() const { return helpMenu_; }
    QStatusBar* sb1() const;

    // Enables the governed commands from AppContext.Rights; a command whose
    // window is not part of this build stays disabled.
    void ApplyRights();
    // After a successful login: the operator in the status bar, the rights
    // applied, the help menu shown when there is a company name.
    void loggedIn();
    // Run once after a successful login.
    void FormShow();
    // Refreshes the stock list (called by the till after a sale).
    void shuaxinmain();
    // What FormShow reads from the server: the warehouses and the stock list
    // (skipped while offline; run again when the server is back).
    void readServerLists();

    // Skips the closing question (tests, end of process).
    bool confirmClose = true;

    QComboBox* ComboBox1 = nullptr;  // warehouse filter
    QLineEdit* Edit1 = nullptr;      // 货号 search
    QGroupBox* GroupBox1 = nullptr;  // "库存列表"
    QTableView* DBGridEh1 = nullptr;
    StockListModel* ADOQuery1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;  // size x colour stock of the article
    QTableWidget* StringGrid3 = nullptr;
    QGroupBox* GroupBox3 = nullptr;  // "今日营业额"
    QPushButton* Button1 = nullptr;
    QLabel *Label4 = nullptr, *Label7 = nullptr, *Label10 = nullptr, *Label13 = nullptr, *Label16 = nullptr,
           *Label19 = nullptr;
    QLabel* LabelYidong = nullptr;  // the day's mobile tenders, a line each
    TChnCalendar* ChnCalendar1 = nullptr;
    QWidget* Panel2 = nullptr;  // bottom panel with the web addresses
    QLabel* Label1 = nullptr;      // "永久下载地址："
    QLabel* LinkLabel1 = nullptr;  // download address, after "永久下载地址："
    QLabel* LinkLabel2 = nullptr;  // web link
    QPushButton* Button2 = nullptr;  // "查看最新升级内容"
    // Opens a web address in the default browser (tests replace it).
    static std::function<void(const QUrl&)> openUrl;

    void Button1Click();
    // Fills the size x colour grid from the stock list's current row.
    void DBGridEh1CellClick();
    void StringGrid3DblClick(int row, int column);  // the stock ledger of the article or the unit

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QAction* addCommand(QMenu* menu, const char* name, const QString& caption, const QString& window);
    void openWindow(const QString& window);
    void N9Click();
    void buildStockArea();
    void buildBottomPanel();
    void scheduleRefresh();
    void clearSizeGrid();
    bool refreshPending_ = false;
    bool partyNamesChecked_ = false;  // duplicate party names are told once a run
    bool refreshFailed_ = false;  // the stock list's error was shown
    bool rowChangedByClick_ = false;
    QLabel* operatorPanel_ = nullptr;  // first panel of the status bar
    QMap<QString, QAction*> actions_;
    QMap<QString, QString> windowOf_;  // action name -> window class
    QMenu* helpMenu_ = nullptr;
    QToolBar* toolbar_ = nullptr;
};

extern TFmain* FMain;

// Loads Qt's own Chinese texts (the buttons of message boxes, the file
// dialog), from Qt's translations folder. False when they are not installed.
bool loadQtChinese();

}  // namespace sd
