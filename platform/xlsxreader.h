#pragma once
// Spreadsheets read by the program itself: the first worksheet of an .xlsx
// file (a zip of XML parts, read with libzip and QXmlStreamReader) or a .csv
// file, as a sparse table of cell texts.
//
// Cells come as the sheet stores them: shared and inline strings as their
// text, numbers as their stored decimal text (an exponent form is written
// out), cells formatted as dates as "yyyy-MM-dd" (with " HH:mm:ss" when they
// hold a time of day), booleans as "TRUE"/"FALSE". Row 0 is sheet row 1,
// column 0 is column A; missing cells are empty.
//
// A file is hostile until read: cell references beyond the sheet limits,
// parts larger than the caps below, a zip entry whose CRC or length does not
// match, too many cells or shared strings, an unterminated CSV quote and a
// number with more than 15 significant digits (its digits were already lost)
// are refused with an XlsxError whose Chinese text names the file and, where
// there is one, the row. Only cells present in the file take memory.
#include "xlsx.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <vector>

namespace sd::xlsx {

// The limits of a worksheet and the caps of the reader.
constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;
constexpr qint64 MaxEntryBytes = qint64(64) << 20;   // one zip entry, uncompressed
constexpr qint64 MaxTotalBytes = qint64(256) << 20;  // all entries of the file, uncompressed
constexpr qint64 MaxCsvBytes = qint64(64) << 20;
constexpr int MaxSharedStrings = 1000000;
constexpr qint64 MaxSharedChars = qint64(32) << 20;  // all shared strings together
constexpr int MaxCells = 2000000;                    // cells with a text
constexpr int MaxCellChars = 32767;                  // one cell, as in the spreadsheet programs

// The cells of one sheet, kept sparse and ordered by row, then column.
class Sheet {
public:
    Sheet() = default;
    Sheet(const QList<QStringList>& rows);  // NOLINT: a dense table reads as a sheet
    int rowCount() const { return cells_.empty() ? 0 : cells_.back().row + 1; }
    qsizetype cellCount() const { return qsizetype(cells_.size()); }
    QString cell(int row, int column) const;
    // The row's cells from column A up to its last one that holds a text.
    QStringList row(int row) const;
    // All rows, dense (small sheets and tests).
    QList<QStringList> toList() const;

    // Building: cells in any order; a later text for a cell replaces the
    // earlier one; an empty text is no cell. finish() orders them.
    void add(int row, int column, const QString& text);
    void finish();

private:
    struct Cell {
        int row = 0, column = 0;
        QString text;
    };
    std::vector<Cell> cells_;
    bool ordered_ = true;
};

// Reading was cancelled through the progress callback.
class Cancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

// Told how far reading is (bytes done of bytes to do); returns false to stop,
// and the reader then throws Cancelled.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// Throws XlsxError naming the file when it cannot be read.
Sheet readSheet(const QString& path, const Progress& progress = {});
// Comma-separated values in UTF-8 (with or without a byte order mark) or,
// when the file is not valid UTF-8, in GBK; quoted cells may hold commas,
// quotes ("") and line breaks.
Sheet readCsv(const QString& path, const Progress& progress = {});
// .csv files by their extension, anything else as .xlsx.
Sheet readTable(const QString& path, const Progress& progress = {});

}  // namespace sd::xlsx
