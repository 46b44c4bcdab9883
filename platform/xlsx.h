#pragma once
// Spreadsheets written by the program itself (.xlsx through libxlsxwriter):
// the member export and the sales query export.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <stdexcept>

namespace sd::xlsx {

class XlsxError : public std::runtime_error {
public:
    explicit XlsxError(const QString& message) : std::runtime_error(message.toStdString()), text(message) {}
    QString text;
};

// One worksheet: a heading row, then the rows. A cell that is a QString is
// written as text as it stands (long digit strings such as bar codes and
// document numbers stay text); sd::Money, integers and doubles are written as
// numbers; a null QVariant leaves the cell empty. The file is readable by its
// owner only. Throws XlsxError with a message naming the file when it cannot
// be written.
void writeSheet(const QString& path, const QStringList& headings, const QList<QList<QVariant>>& rows,
                const QString& sheetName = QStringLiteral("Sheet1"));

}  // namespace sd::xlsx
