#include "xlsx.h"

#include "money.h"

#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

namespace sd::xlsx {

namespace {

QString failure(const QString& path, lxw_error e)
{
    return QStringLiteral("无法写入文件 %1：%2").arg(path, QString::fromUtf8(lxw_strerror(e)));
}

void check(const QString& path, lxw_error e)
{
    if (e != LXW_NO_ERROR) throw XlsxError(failure(path, e));
}

}  // namespace

void writeSheet(const QString& path, const QStringList& headings, const QList<QList<QVariant>>& rows,
                const QString& sheetName)
{
    const QByteArray file = QFile::encodeName(path);
    // The sheet holds the shop's data: readable by its owner only, before
    // the first byte is written (the writer keeps the permissions it finds).
    if (const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600); fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;  // rows go to disk as they are written
    options.tmpdir = nullptr;
    options.use_zip64 = LXW_FALSE;
    lxw_workbook* book = workbook_new_opt(file.constData(), &options);
    if (!book) throw XlsxError(QStringLiteral("无法创建文件 %1").arg(path));
    const QByteArray name = sheetName.toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(book, name.constData());
    lxw_format* text = workbook_add_format(book);
    format_set_num_format(text, "@");
    try {
        if (!sheet) throw XlsxError(QStringLiteral("无法创建文件 %1").arg(path));
        for (int c = 0; c < headings.size(); ++c)
            check(path, worksheet_write_string(sheet, 0, lxw_col_t(c), headings[c].toUtf8().constData(), nullptr));
        for (int r = 0; r < rows.size(); ++r) {
            const auto row = lxw_row_t(r + 1);
            for (int c = 0; c < rows[r].size(); ++c) {
                const QVariant& v = rows[r][c];
                const auto col = lxw_col_t(c);
                if (v.isNull()) continue;
                if (v.canConvert<Money>() && v.metaType() == QMetaType::fromType<Money>()) {
                    check(path, worksheet_write_number(sheet, row, col, v.value<Money>().toDouble(), nullptr));
                } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong
                           || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::UInt
                           || v.typeId() == QMetaType::ULongLong) {
                    check(path, worksheet_write_number(sheet, row, col, v.toDouble(), nullptr));
                } else {
                    const QByteArray s = v.toString().toUtf8();
                    check(path, worksheet_write_string(sheet, row, col, s.constData(), text));
                }
            }
        }
    } catch (...) {
        workbook_close(book);
        QFile::remove(path);
        throw;
    }
    check(path, workbook_close(book));
}

}  // namespace sd::xlsx
