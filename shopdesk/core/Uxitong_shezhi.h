#pragma once
// The system settings dialog: receipt style and copies, the receipt
// designer, and the settings of the receipt printer, cash drawer, customer
// display and member points.
#include <QDialog>
#include <QString>
#include <QVector>
#include <optional>
#include <reportdesigner.h>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace sd {

// The number of copies the box holds: a whole number clamped to 1..100;
// `fallback` when the text is no number (empty, a lone sign).
int correctCopies(const QString& text, int fallback);

// The counter settings of sz.ini that this dialog edits beside the receipt style.
struct CounterSettings {
    QString receiptTitle;
    QString printerKind;   // "系统打印机" or "ESC/POS"
    QString printer;       // system printer name (empty: default) or device path
    QString paperWidth;    // "58" or "80"
    QString drawerPort;    // empty: no drawer
    QString displayPort;   // empty: no customer display
    QString displayBaud;
    QString pointsDivisor;
    bool fractionalPoints = false;
    int unitCodePrefix = 20;  // first digits of generated unit bar codes, 20-29

    static CounterSettings load();  // from sz.ini
    // The message for the first unsound value, or nullopt.
    std::optional<QString> check() const;
    // Writes sz.ini and the AppContext fields; throws IniError.
    void save() const;
};

// Sample receipt data for designing templates.
report::Data sampleReceiptData();
// Sample shift figures for designing 交班报表.sdr.
report::Data sampleShiftData();

class TFxitong_shezhi : public QDialog {
    Q_OBJECT
public:
    explicit TFxitong_shezhi(QWidget* parent = nullptr);

    QRadioButton* rbys1;
    QRadioButton* rbys2;
    QRadioButton* rbys3;
    QRadioButton* rbys4;
    QRadioButton* rbys5;
    QRadioButton* rbys6;
    QPushButton* Button44;
    QSpinBox* SpinEdit1;
    QPushButton* Button1;
    QPushButton* Button2;
    // Counter devices and points
    QLineEdit* editReceiptTitle;
    QComboBox* cbPrinterKind;
    QComboBox* cbPrinter;
    QComboBox* cbPaperWidth;
    QLineEdit* editDrawerPort;
    QComboBox* cbDisplayPort;
    QComboBox* cbDisplayBaud;
    QLineEdit* editPointsDivisor;
    QCheckBox* chkFractionalPoints;
    QComboBox* cbUnitCodePrefix;
    // Mobile tenders: offered (chkYidong1…4) and their names (editYidong1…4).
    QVector<QCheckBox*> chkYidong;
    QVector<QLineEdit*> editYidong;
    QPushButton* ButtonJiaoban;  // 设计交班报表

    void FormShow();
    void Button44Click();
    void ButtonJiaobanClick();
    void Button1Click();

    // The designer, kept like the report component it stands for.
    report::DesignerDialog* designer() const { return designer_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    QRadioButton* checkedStyle() const;
    void fillPrinters();
    QRadioButton* rb_[6];
    report::DesignerDialog* designer_;
};

}  // namespace sd
