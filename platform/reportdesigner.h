#pragma once
// The template designer: the template text beside a live preview filled
// with sample data; saving writes the text back to the template file.
#include "report.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace sd::report {

// The text a new template starts from: a page and three empty bands.
QString emptyTemplateText();

class DesignerDialog : public QDialog {
    Q_OBJECT
public:
    explicit DesignerDialog(QWidget* parent = nullptr);

    // The file that saving writes to, and the text being edited.
    void setFile(const QString& file);
    QString file() const { return file_; }
    void setTemplateText(const QString& text);
    QString templateText() const;
    // Edits `file`: its text, or the empty template when there is no such
    // file yet. Throws ReportError when it cannot be read.
    void openFile(const QString& file);
    // Sample values and lines for the preview; `printer` prints from the
    // preview window.
    void setSampleData(Data data);
    void setPrinter(std::function<void(const Prepared&)> printer) { printer_ = std::move(printer); }
    // The page grows with the sample lines, as when printing a receipt.
    void setGrowsWithLines(bool on);

    // The last text that parsed, laid out with the sample data.
    const Prepared& preview() const { return prepared_; }
    QString errorText() const;  // empty when the text parses

    QPlainTextEdit* editText;
    QLabel* lblPreview;
    QLabel* lblError;
    QLabel* lblFile;
    QPushButton* btnSave;
    QPushButton* btnPreview;
    QPushButton* btnClose;

private:
    void refresh();
    void saveClick();
    void previewClick();
    QString file_;
    Data sample_;
    bool grows_ = false;
    Prepared prepared_;
    std::function<void(const Prepared&)> printer_;
};

}  // namespace sd::report
