#pragma once
// The shift close ("交班") of the operator at this workstation: the figures of
// the sales not yet closed, cash in and out (opening float, paid-in,
// paid-out, each correctable only by its opposite), the counted cash as a
// total or per denomination, the X report (closes nothing) and the Z report
// (closes the shift, prints and opens the drawer).
#include "shift.h"

#include <QDialog>
#include <report.h>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace sd {
class DataGrid;
}

namespace sd::till {

// The report of a shift laid out with 交班报表.sdr; throws ReportError for an
// unreadable or missing template.
report::Prepared prepareShiftReport(const shift::Figures& f, const QDateTime& printedAt);
// Prints it to the receipt printer, then opens the drawer. Returns the
// drawer's message when it failed to open (the report is printed).
std::optional<QString> printShiftReport(const shift::Figures& f);
// The figures as lines of text for the window.
QStringList figureLines(const shift::Figures& f);

class TFjiaoban : public QDialog {
    Q_OBJECT
public:
    explicit TFjiaoban(QWidget* parent = nullptr);

    QLabel* Label1;           // workstation and operator
    QPlainTextEdit* Memo1;    // the figures
    QLineEdit* Edit1;         // counted cash, total
    QVector<QLineEdit*> EditMianzhi;  // pieces per denomination
    QLabel* Label2;           // difference (长款/短款)
    QLineEdit* Edit2;         // cash entry amount
    QLineEdit* Edit3;         // cash entry reason
    DataGrid* DBGridEh1;      // open cash entries
    QPushButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6, *Button7, *Button8;
    // 刷新, X报表, 交班(Z报表), 备用金, 存入, 取出, 冲正, 退出

    shift::Who who() const;
    void FormShow();
    void Refresh();
    void PiecesChange();
    void CountedChange();
    void XReportClick();
    void ZReportClick();
    void CashEntry(const QString& kind);
    void CorrectClick();

    // What the last refresh showed (tests read it).
    const shift::Figures& figures() const { return figures_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The counted cash of the boxes; throws MoneyError with a plain message.
    Money counted() const;
    void openDrawerAfter();
    // This workstation's unsent offline sales (network mode).
    static void readOutbox(shift::Figures& f);
    shift::Figures figures_;
};

}  // namespace sd::till
