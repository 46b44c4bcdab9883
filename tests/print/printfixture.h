#pragma once
// Helpers for the receipt tests: the shipped templates, sample tickets and
// what a written PDF says about its pages.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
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

// The codes zbarimg reads on an image, as "EAN-13:…", "CODE-128:…",
// "QR-Code:…", sorted; {"zbarimg failed"} when it cannot run.
inline QStringList decodeCodes(const QImage& img)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("codes.png"));
    if (!img.save(file)) return {QStringLiteral("image not saved")};
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), file});
    zbar.waitForFinished(60000);
    // Exit code 4: no code found.
    if (zbar.exitStatus() != QProcess::NormalExit || (zbar.exitCode() != 0 && zbar.exitCode() != 4))
        return {QStringLiteral("zbarimg failed")};
    QStringList codes = QString::fromUtf8(zbar.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    codes.sort();
    return codes;
}

// A page of a PDF as pdftoppm renders it at `dpi`; null when it cannot.
inline QImage pdfPageImage(const QString& pdf, int page, int dpi)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("page"));
    QProcess ppm;
    ppm.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                           QString::number(page), QStringLiteral("-l"), QString::number(page),
                                           QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, base});
    ppm.waitForFinished(60000);
    if (ppm.exitStatus() != QProcess::NormalExit || ppm.exitCode() != 0) return {};
    return QImage(base + QStringLiteral(".png"));
}

// The page count pdfinfo reads from a PDF; -1 when it cannot.
inline int pdfPageCount(const QString& pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished(60000);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(info.readAllStandardOutput()));
    return info.exitCode() == 0 && m.hasMatch() ? m.captured(1).toInt() : -1;
}

}  // namespace sd::test
