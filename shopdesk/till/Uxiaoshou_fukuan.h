#pragma once
// The retail till ("销售付款"): the sale ticket, the article search, the line
// dialogs, the member card, payment and posting.
#include "Udevices.h"
#include "Ureceipt.h"
#include "sale.h"
#include "ticket.h"

#include <QDialog>
#include <QVector>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;

namespace sd {
class DataTableModel;
}

namespace sd::till {

class ArticleSearchModel;
class TFshangpin_xuanze;
class TFshuliang;
class Tfdanjia;
class TFdazhe;
class TFchengpi_dazhe;
class TFhuiyuan;
class TFshoukuan_tishi;
class TFxiaoshou_tuihuan;

class TFxiaoshou_fukuan : public QDialog {
    Q_OBJECT
public:
    explicit TFxiaoshou_fukuan(QWidget* parent = nullptr);

    QLabel* Label2;    // receipt title
    QLabel* Label27;   // ticket total
    QComboBox* ComboBox1;  // 导购员
    QComboBox* ComboBox2;  // 库房名称
    QLineEdit* Edit3;  // member card
    QLineEdit* Edit4;  // name
    QLineEdit* Edit5;  // points
    QLineEdit* Edit6;  // member type
    QLineEdit* Edit7;  // balance
    QLineEdit* Edit1;  // 商品货号
    QTableView* DBGridEh2;  // article search list
    QCheckBox* cb1;    // 打印功能
    QCheckBox* cb2;    // 打印预览
    QTableView* DBGridEh1;  // the ticket
    QPushButton* Button3;   // 付款/结账
    QPushButton* ButtonJiaoban;  // 交班F9
    QPushButton* ButtonTuihuan;  // 退换货F11
    QMenu* PopupMenu1;
    QAction* N1;  // 删除
    QAction* N2;  // 单品折扣

    // The dialogs, created once with the till.
    TFshangpin_xuanze* FShangpin_xuanze;
    TFshuliang* FShuliang;
    Tfdanjia* Fdanjia;
    TFdazhe* FDazhe;
    TFchengpi_dazhe* FChengpi_dazhe;
    TFhuiyuan* FHuiyuan;
    TFshoukuan_tishi* FShoukuan_tishi;
    TFxiaoshou_tuihuan* FTuihuan;

    // Handlers.
    void FormShow();
    void Edit1Change();
    void Edit1Enter();         // add the article, or list all on an empty box
    void DBGridEh2Choose();    // Enter or double click in the search list
    void Edit3Enter();         // card check
    void Button3Click();       // pay and post
    void MemberSearch();       // Insert, keypad +, F10
    void QuantityDialog();     // F8, keypad *
    void PriceDialog();        // F2
    void DiscountDialog();     // F6, keypad /, 单品折扣
    void BatchDiscount();      // F7
    void DeleteLine();         // Delete, 删除
    void ClearTicket();        // End
    void OpenDrawer();         // Space
    void ShiftClose();         // F9, 交班F9
    void ReturnAgainstReceipt();  // F11, 退换货F11
    void cb1Click();
    void cb2Click();

    // The number body of the last sale posted here (its receipt number).
    QString lastNumber() const { return lastNumber_; }
    int currentLine() const;

    // Shows a total on the customer display (tests record it instead).
    std::function<void(const QString&)> display = displayTotal;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void done(int r) override;
    void hideEvent(QHideEvent* e) override;

private:
    Ticket ticket();
    void reloadTicket(int current);
    void showLines(QVector<TicketLine> lines, int current);
    void lineWritten(int current);  // grid, total, customer display
    void showTotal();
    bool currentTicketLine(TicketLine& line);
    // Adds a piece of the article: in the given size and colour (a scanned
    // unit bar code), or in the ones chosen in the size and colour pick.
    void addArticle(const Article& a, const QString& size = {}, const QString& colour = {});
    void finishSale(const Sale& s, const QString& number, Money quantity);
    void printReturn(const ReturnResult& r, const Sale& s, const QVector<TicketLine>& lines);
    void moveLine(int delta);
    void setColumnWidths();
    bool handleKey(QWidget* w, QKeyEvent* k);
    void applyRateToAll(Money rate, int current);

    DataTableModel* ticketModel_;
    ArticleSearchModel* searchModel_;
    QVector<TicketLine> lines_;
    QString lastNumber_;
    Money total_;              // the ticket total Label27 shows
    ReceiptPrinter receipt_;   // keeps the template it last loaded
    bool searchFailed_ = false;  // the article search's error was shown
};

}  // namespace sd::till
