#pragma once
// The preview window of a prepared report: pages on screen, zoom, print and
// save as PDF.
#include "report.h"

#include <QDialog>
#include <functional>

class QBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QScrollArea;

namespace sd::report {

// A push button named `name` at the end of a button row (Enter presses none).
QPushButton* addButton(QWidget* parent, QBoxLayout* bar, const char* name, const QString& caption);

class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    // `printer` prints the report once; its errors are shown to the user.
    PreviewDialog(Prepared report, std::function<void()> printer, QWidget* parent = nullptr);

    double zoom() const { return zoom_; }
    void setZoom(double zoom);  // 1 = actual size; kept between 0.25 and 8
    int printedCount() const { return printed_; }

    QPushButton* btnZoomIn;
    QPushButton* btnZoomOut;
    QPushButton* btnFitWidth;
    QPushButton* btnPrint;
    QPushButton* btnSave;
    QPushButton* btnClose;
    QLabel* lblZoom;

private:
    void render();
    void printClick();
    void saveClick();
    Prepared report_;
    std::function<void()> printer_;
    double zoom_ = 1.5;
    int printed_ = 0;
    QWidget* pagesHost_;
    QVBoxLayout* pagesLayout_;
    QScrollArea* scroll_;
};

}  // namespace sd::report
