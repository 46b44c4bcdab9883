#pragma once
// Helpers for the receipt tests: the shipped templates, sample tickets and
// what a written PDF says about its pages.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSizeF>
#include <QVector>
#include <db.h>

namespace sd::test {

inline QString shippedFilesDir()
{
    return QDir(qEnvironmentVariable("SHOPDESK_SOURCE_DIR")).filePath(QStringLiteral("setup/files"));
}

inline QString shippedTemplate(int n)
{
    return QDir(shippedFilesDir()).filePath(QStringLiteral("自定义报表%1.sdr").arg(n));
}

// A ticket of `n` lines with the columns of 销售临时表, as the scratch database returns them.
inline DataTable ticket(int n)
{
    DataTable t;
    t.columns = {QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("单价"), QStringLiteral("销售价"),
                 QStringLiteral("数量"),     QStringLiteral("折扣率"),   QStringLiteral("金额合计"),
                 QStringLiteral("商品类别"), QStringLiteral("尺码"),     QStringLiteral("颜色")};
    for (int i = 0; i < n; ++i)
        t.rows.append({qlonglong(100 + i), QStringLiteral("商品%1").arg(i + 1), 50.0, 12.5, 2.0, 100.0, 25.0,
                       QStringLiteral("上衣"), QStringLiteral("XL"), QStringLiteral("红色")});
    return t;
}

// The page sizes (points) of a PDF written by Qt, in page order.
inline QVector<QSizeF> pdfPageSizes(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromLatin1(f.readAll());
    static const QRegularExpression box(QStringLiteral("/MediaBox \\[\\s*0 0 ([0-9.]+) ([0-9.]+)\\s*\\]"));
    QVector<QSizeF> sizes;
    for (auto it = box.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        sizes << QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    return sizes;
}

// Rows of an image that hold at least one dark pixel.
inline int inkRows(const QImage& img)
{
    int rows = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                ++rows;
                break;
            }
    return rows;
}

}  // namespace sd::test
