#pragma once
// Receipt and report templates: a text format of our own, the layout of a
// template filled with values, and its output to PDF, to images and to
// printers (system printers and ESC/POS thermal printers).
//
// A template is plain text, one statement per line ("#" starts a comment):
//
//   page width=164 height=300 margin=6,8,6,8      size in points (1/72 inch)
//   font family="Noto Sans CJK SC" size=8         the default font
//   band title height=90                          printed once at the top
//   text x=0 y=0 w=152 h=18 size=12 bold align=center "[小票标题]"
//   line x=0 y=40 w=152 pen=0.5 dash              from (x,y) to (x+w,y+h)
//   band detail height=28                         once per ticket line
//   text x=0 y=0 w=100 wrap "[商品名称]"
//   band summary height=120                       once after the lines
//   barcode x=0 y=60 w=152 h=28 "[小票编号]"      Code 128
//   qrcode x=50 y=60 size=52 "[小票编号]"         QR code, level M
//   ean13 x=0 y=90 w=152 h=40 "[条形码]"          EAN-13, digits under it
//
// Lengths are points unless written in millimetres: "page width=40mm
// height=60mm", "x=2.5mm", "margin=2mm,3mm,2mm,3mm". Coordinates are
// relative to the band's top-left corner inside the page margins. In the
// text of an item, "[name]" is replaced by the value of the variable `name`
// (in the detail band first by the ticket line's column of that name, and
// "[序号]" by the line number); unknown names print empty and "[[" prints
// "[". Text attributes: w, h, size, bold, italic, font="family",
// align=left|center|right, valign=top|middle|bottom, wrap. Any item may
// carry a condition "if=name": it prints only when the variable `name` is
// not empty (a receipt's member block: if=会员卡号).
//
// An ean13 item draws twelve digits (the check digit is added) or thirteen
// with the right check digit as EAN-13, the digits under the bars; any other
// text as Code 128 with the text under it, so that one hang tag serves the
// shop's own codes and the makers' codes alike; an empty text draws nothing.
// A QR code's modules are at least one point across: its item's size bounds
// how much text it holds. Code 128 holds at most 60 symbol characters (60
// letters, 118 digits); beyond that, or outside printable ASCII, a bar
// code draws nothing.
#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QString>
#include <QStringList>
#include <QVector>
#include <db.h>
#include <functional>
#include <stdexcept>

class QPainter;

namespace sd::report {

class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message) : std::runtime_error(message.toStdString()), text(message) {}
    QString text;
};

struct Item {
    enum Kind { Text, Line, Barcode, QrCode, Ean13 };
    Kind kind = Text;
    double x = 0, y = 0, w = 0, h = 0;
    QString text;           // with [name] fields
    QFont font;             // text items
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wrap = false;
    double pen = 0.5;       // lines
    bool dash = false;
    QString when;           // if=: the variable that must not be empty
};

struct Band {
    enum Kind { Title, Detail, Summary };
    Kind kind = Title;
    double height = 0;
    QVector<Item> items;
};

// Labels placed in columns and rows on a sheet (see prepareLabels).
struct Sheet {
    double width = 0, height = 0;  // points; 0: no sheet, one label per page
    int columns = 1, rows = 1;
    QMarginsF margins;
    double gap = 0;                // between labels, across and down
    bool isNull() const { return width <= 0; }
};

struct Template {
    double width = 0, height = 0;  // points
    QMarginsF margins;
    QFont font;
    QVector<Band> bands;           // in the order title, detail, summary; each optional
    Sheet sheet;

    // Parses template text; throws ReportError naming the line at fault.
    static Template parse(const QString& text);
    // Reads a template file (UTF-8); throws ReportError, also for an empty file.
    static Template load(const QString& file);
    const Band* band(Band::Kind kind) const;
    // A copy whose page is long enough for `lines` detail bands: as designed
    // for one line, and for more the detail band's height per extra line
    // beyond the room the page was designed with.
    Template grownFor(int lines) const;
};

// What a template is filled with.
struct Data {
    std::function<QString(const QString& name)> variable;  // may be empty
    DataTable lines;                                      // the detail band's rows
};

// One piece of output, placed on a page (points, page coordinates).
struct Placed {
    Item item;
    QString value;   // text with its fields filled in
    QPointF origin;  // top-left of the item on the page
};

// A template filled with data and laid out on pages.
class Prepared {
public:
    QSizeF pageSize;  // points
    QVector<QVector<Placed>> pages;

    int pageCount() const { return int(pages.size()); }
    // Every filled text of a page, in layout order (for checks and search).
    QStringList texts(int page = 0) const;
    // Paints one page; the painter's coordinates are points.
    void paint(QPainter& painter, int page) const;
    // A page as an image of `widthPx` pixels across, white background.
    QImage image(int page, int widthPx) const;
};

// Lays the bands out: title, one detail band per line, summary. A band that
// no longer fits below the previous one starts a new page. Throws ReportError
// for a QR code whose text is beyond what a QR code holds.
Prepared prepare(const Template& t, const Data& data);

// Labels (hang tags): the template's page is one label, filled for every
// entry of `labels` from that entry's variables (the title band only; the
// detail and summary bands are not used). One label per page, unless the
// template has a `sheet` statement, which places the labels in columns and
// rows on pages of the sheet's size:
//   sheet width=210mm height=297mm columns=4 rows=5 margin=5mm gap=2mm
// Throws ReportError for a sheet whose labels do not fit, and as prepare does.
Prepared prepareLabels(const Template& t, const QVector<std::function<QString(const QString&)>>& labels);

// Fills the fields of one text.
QString fillFields(const QString& text, const std::function<QString(const QString&)>& lookup);

// Output.
void writePdf(const Prepared& report, const QString& file);  // throws ReportError

struct PrinterTarget {
    enum Kind { System, EscPos };
    Kind kind = System;
    QString name;     // system printer (empty: the default one) or device path
    int dots = 384;   // ESC/POS: dots across the print head
    QString document = QStringLiteral("小票");  // what is printed, for messages and the job's name
};
// Prints every page without a dialog; throws ReportError (no printer, device
// error). When output is redirected (setPrintRedirect or the environment
// variable SHOPDESK_PRINT_TO_PDF naming a folder), system printing writes
// numbered PDF files into that folder instead.
void print(const Prepared& report, const PrinterTarget& target);
void setPrintRedirect(const QString& folder);
QString printRedirect();

}  // namespace sd::report
