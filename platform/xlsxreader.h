#pragma once
// Spreadsheets read by the program itself: the first worksheet of an .xlsx
// file (a zip of XML parts, read with libzip and QXmlStreamReader) or a .csv
// file, as rows of cell texts.
//
// Cells come as the sheet stores them: shared and inline strings as their
// text, numbers as their stored decimal text (an exponent form is written
// out), cells formatted as dates as "yyyy-MM-dd" (with " HH:mm:ss" when they
// hold a time of day), booleans as "TRUE"/"FALSE". Row i of the result is
// sheet row i + 1, cell j is column j (A = 0); missing cells are empty.
#include "xlsx.h"

#include <QList>
#include <QStringList>

namespace sd::xlsx {

// Throws XlsxError naming the file when it cannot be read.
QList<QStringList> readSheet(const QString& path);
// Comma-separated values in UTF-8 (with or without a byte order mark) or,
// when the file is not valid UTF-8, in GBK; quoted cells may hold commas,
// quotes ("") and line breaks.
QList<QStringList> readCsv(const QString& path);
// .csv files by their extension, anything else as .xlsx.
QList<QStringList> readTable(const QString& path);

}  // namespace sd::xlsx
