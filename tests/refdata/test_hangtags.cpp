// Bar codes of an article's units in the articles window and hang tags, from
// the articles window and from a saved purchase receipt, driven as a clerk
// would: clicks in the grids, typed codes and counts, the preview's buttons.
#include "../print/printfixture.h"
#include "../stock/stockdocsfixture.h"

#include <QFileDialog>
#include <QRegularExpression>
#include <QTableWidget>
#include <Udiaopai_dayin.h>
#include <Ushangpin_list.h>
#include <paths.h>
#include <reportpreview.h>
#include <settings.h>
#include <unitcodes.h>

using namespace sd;
using namespace sd::test;

namespace {

bool validEan13(const QString& code)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{13}$"));
    if (!digits.match(code).hasMatch()) return false;
    int sum = 0;
    for (int i = 0; i < 12; ++i) sum += code[i].digitValue() * (i % 2 ? 3 : 1);
    return (10 - sum % 10) % 10 == code[12].digitValue();
}

// "size/colour" to a unit of article `article`.
unitcodes::Unit unit(qint64 article, const QString& cell)
{
    const QStringList p = cell.split(u'/');
    return {article, p.value(0), p.value(1)};
}

// Page sizes in mm, equal to within a point (PDF pages are whole points).
bool sameSize(QSizeF a, QSizeF b) { return qAbs(a.width() - b.width()) < 0.36 && qAbs(a.height() - b.height()) < 0.36; }
QSizeF inMm(QSizeF points) { return points * 25.4 / 72; }

// Every filled value of a prepared label: texts and bar codes.
QStringList values(const report::Prepared& sheet, int page)
{
    QStringList out;
    for (const report::Placed& p : sheet.pages.value(page)) out << p.value;
    return out;
}

// The unit of every prepared label as "size/colour", from its texts ("M" or "尺码：M").
QStringList labelUnits(const report::Prepared& sheet)
{
    static const QRegularExpression size(QStringLiteral("(?:^|[^A-Za-z0-9])([SML])$"));
    QStringList out;
    for (int i = 0; i < sheet.pageCount(); ++i) {
        QString s, c;
        for (const QString& t : values(sheet, i)) {
            if (const auto m = size.match(t); m.hasMatch()) s = m.captured(1);
            if (t.contains(u'红')) c = QStringLiteral("红");
            if (t.contains(u'黑')) c = QStringLiteral("黑");
        }
        out << s + u'/' + c;
    }
    return out;
}

}  // namespace

class TestHangTags : public QObject {
    Q_OBJECT

    std::unique_ptr<StockClerk> clerk;
    QString printed;  // the folder that system printing writes to

    Db& db() { return clerk->shop.main(); }
    ui::Script& script() { return clerk->script; }

    QString codeOf(const unitcodes::Unit& u)
    {
        for (const unitcodes::UnitCode& c : unitcodes::forArticle(db(), u.article))
            if (c.unit == u) return c.code;
        return {};
    }
    // The codes of an article as "size|colour|code", sorted.
    QStringList codesOf(qint64 article)
    {
        QStringList out;
        for (const unitcodes::UnitCode& c : unitcodes::forArticle(db(), article))
            out << c.unit.size + u'|' + c.unit.colour + u'|' + c.code;
        out.sort();
        return out;
    }

    static void clickCell(QTableWidget* g, const QString& cell, Qt::KeyboardModifiers mods = {})
    {
        StockClerk::clickCell(g, cell.section(u'/', 0, 0), cell.section(u'/', 1), mods);
    }
    static QString cellText(MatrixGrid* g, const QString& cell)
    {
        const QStringList p = cell.split(u'/');
        return g->cellText(int(g->columnHeaders().indexOf(p.value(0))), int(g->rowHeaders().indexOf(p.value(1))));
    }
    static QString selectedCell(MatrixGrid* g)
    {
        const QModelIndex i = g->currentIndex();
        return g->item(0, i.column())->text() + u'/' + g->item(i.row(), 0)->text();
    }

    // Opens the articles window, clicks the article's row and 条码; `drive` runs the bar code dialog.
    void withCodes(qint64 article, const std::function<void(TFshangpin_tiaoma*)>& drive)
    {
        TFshangpin_list list;
        list.show();
        QTableView* grid = list.page()->grid();
        int row = -1;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (list.page()->dataSet().value(r, "id").toLongLong() == article) row = r;
        QVERIFY(row >= 0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 1)).center());
        bool ran = false;
        script().onDialog([&](QDialog* d) {
            ran = true;
            auto* codes = qobject_cast<TFshangpin_tiaoma*>(d);
            QVERIFY(codes);
            QCOMPARE(codes->windowTitle(), QString("商品条码"));
            drive(codes);
        });
        QTest::mouseClick(list.Button5, Qt::LeftButton);
        QVERIFY(ran);
    }

    // Types a count into row `row` of the tag list: F2 opens the cell's editor,
    // Enter leaves it (预览 takes a count still being typed as well).
    static void typeCount(TFdiaopai_dayin* d, int row, const QString& text)
    {
        QTableWidget* g = d->StringGrid1;
        g->setCurrentCell(row, 6);
        QTest::keyClick(g, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(g->indexWidget(g->currentIndex()));
        QVERIFY(editor);
        typeInto(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    }

    // Counts as the tag list shows them, "size/colour=count".
    static QStringList listed(TFdiaopai_dayin* d)
    {
        QStringList out;
        for (int r = 0; r < d->StringGrid1->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < d->StringGrid1->columnCount(); ++c) cells << d->StringGrid1->item(r, c)->text();
            out << cells.join(u'|');
        }
        return out;
    }

    // Queues a handler that checks the preview shows `pages` pages and, when asked, saves and prints it.
    void expectPreview(int pages, const QString& saveAs = {}, bool print = false)
    {
        script().onDialog([=, this](QDialog* d) {
            auto* p = qobject_cast<report::PreviewDialog*>(d);
            QVERIFY(p);
            QVERIFY(p->findChild<QLabel*>(QStringLiteral("page%1").arg(pages)));
            QVERIFY(!p->findChild<QLabel*>(QStringLiteral("page%1").arg(pages + 1)));
            if (!saveAs.isEmpty()) {
                script().onDialog([saveAs](QDialog* f) {
                    auto* files = qobject_cast<QFileDialog*>(f);
                    QVERIFY(files);
                    files->selectFile(saveAs);
                    static_cast<QDialog*>(files)->accept();
                });
                p->btnSave->click();
            }
            if (print) p->btnPrint->click();
            p->btnClose->click();
        });
    }

private slots:
    void init()
    {
        SD_REQUIRE_ENGINE();
        clerk = std::make_unique<StockClerk>();
        AppContext.Rights[1] = QStringLiteral("11111");
        const QDir shipped(shippedFilesDir());
        for (const char* name : {"吊牌40x60.sdr", "吊牌30x50.sdr"})
            QVERIFY(QFile::copy(shipped.filePath(QString::fromUtf8(name)), clerk->shop.file(QString::fromUtf8(name))));
        printed = clerk->shop.file("printed");
        QDir().mkpath(printed);
        report::setPrintRedirect(printed);
        // The maker's code of another article, for the duplicate checks.
        unitcodes::assign(db(), {2, "S", "黑"}, "B-CODE-9");
    }
    void cleanup()
    {
        report::setPrintRedirect({});
        clerk.reset();
    }

    // 条码 needs the right of the articles window; 生成条码 fills exactly the
    // empty cells with EAN-13s of the prefix set, and a second time nothing.
    void generateFillsTheEmptyCells()
    {
        settings::write(settings::UnitCodePrefix, "23");
        unitcodes::assign(db(), unit(1, "M/红"), "MAKER-001");
        {
            AppContext.Rights[1] = QStringLiteral("11101");
            TFshangpin_list list;
            list.show();
            QVERIFY(!list.Button5->isEnabled());
        }
        AppContext.Rights[1] = QStringLiteral("11111");
        QStringList shown;
        withCodes(1, [&](TFshangpin_tiaoma* d) {
            QCOMPARE(d->StringGrid1->columnHeaders(), (QStringList{"S", "M", "L"}));
            QCOMPARE(d->StringGrid1->rowHeaders(), (QStringList{"红", "黑"}));
            QVERIFY(d->Label1->text().contains("A1001"));
            for (const QString& c : QStringList{"S/红", "L/红", "S/黑", "M/黑", "L/黑"}) QCOMPARE(cellText(d->StringGrid1, c), QString());
            QCOMPARE(cellText(d->StringGrid1, "M/红"), QString("MAKER-001"));
            QTest::mouseClick(d->Button1, Qt::LeftButton);
            for (const QString& c : QStringList{"S/红", "M/红", "L/红", "S/黑", "M/黑", "L/黑"})
                shown << c + u'|' + cellText(d->StringGrid1, c);
            QTest::mouseClick(d->Button1, Qt::LeftButton);
            QCOMPARE(cellText(d->StringGrid1, "L/黑"), shown.last().section(u'|', 1));
            // With no units chosen, 打印吊牌 offers every unit, one tag each.
            script().onDialog([](QDialog* t) {
                auto* tags = qobject_cast<TFdiaopai_dayin*>(t);
                QVERIFY(tags);
                QCOMPARE(tags->StringGrid1->rowCount(), 6);
                for (int r = 0; r < 6; ++r) QCOMPARE(tags->StringGrid1->item(r, 6)->text(), QString("1"));
            });
            QTest::mouseClick(d->Button3, Qt::LeftButton);
            d->Button4->click();
        });
        QVERIFY(script().texts().isEmpty());
        QCOMPARE(shown[1], QString("M/红|MAKER-001"));
        QSet<QString> made;
        for (const QString& s : shown) {
            const QString code = s.section(u'|', 1);
            if (s.startsWith("M/红")) continue;
            QVERIFY2(validEan13(code) && code.startsWith("23"), qPrintable(s));
            made.insert(code);
        }
        QCOMPARE(made.size(), 5);
        QStringList stored;
        for (const QString& s : shown) stored << s.section(u'|', 0, 0).replace(u'/', u'|') + u'|' + s.section(u'|', 1);
        stored.sort();
        QCOMPARE(codesOf(1), stored);
    }

    // 保存 writes the changed cells one by one and stops at the first refusal,
    // showing it with its cell selected; an emptied cell removes the code.
    void saveCodes_data()
    {
        QTest::addColumn<QStringList>("before");  // "size/colour=code"
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("refusedAt");   // the cell selected with the refusal, or empty
        QTest::addColumn<QStringList>("after");   // "size|colour|code"
        QTest::newRow("typed and scanned codes")
            << QStringList{} << QStringList{"S/红= 6901234567892 ", "L/黑=MAKER-7"} << QString()
            << QStringList{"L|黑|MAKER-7", "S|红|6901234567892"};
        QTest::newRow("another article's code")
            << QStringList{} << QStringList{"S/红=B-CODE-9", "L/黑=MAKER-7"} << QString("S/红") << QStringList{};
        QTest::newRow("cells before the refusal stay written")
            << QStringList{"M/黑=OLD-1"} << QStringList{"S/红=NEW-1", "L/红=B-CODE-9", "M/黑=NEW-2"} << QString("L/红")
            << QStringList{"M|黑|OLD-1", "S|红|NEW-1"};
        QTest::newRow("an emptied cell removes the code")
            << QStringList{"M/红=OLD-1", "L/黑=OLD-2"} << QStringList{"M/红="} << QString() << QStringList{"L|黑|OLD-2"};
    }
    void saveCodes()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, typed);
        QFETCH(QString, refusedAt);
        QFETCH(QStringList, after);
        for (const QString& b : before) unitcodes::assign(db(), unit(1, b.section(u'=', 0, 0)), b.section(u'=', 1));
        withCodes(1, [&](TFshangpin_tiaoma* d) {
            for (const QString& t : typed) {
                clickCell(d->StringGrid1, t.section(u'=', 0, 0));
                typeInto(d->StringGrid1->Edit1, t.section(u'=', 1));
            }
            QTest::mouseClick(d->Button2, Qt::LeftButton);
            if (refusedAt.isEmpty()) {
                QCOMPARE(script().texts(), QStringList{"条码保存完毕"});
                return;
            }
            QCOMPARE(script().texts().size(), 1);
            QVERIFY2(script().lastText().contains("B2001") && script().lastText().contains("长裤"),
                     qPrintable(script().lastText()));
            QCOMPARE(selectedCell(d->StringGrid1), refusedAt);
            // Printing or generating waits for the changes to be saved.
            QTest::mouseClick(d->Button3, Qt::LeftButton);
            QCOMPARE(script().lastText(), QString("条码已修改，请先保存"));
        });
        QCOMPARE(codesOf(1), after);
        QCOMPARE(codesOf(2), QStringList{"S|黑|B-CODE-9"});
    }

    // Codes scanned one after the other fill the cells row by row.
    void scanningGoesOnToTheNextCell()
    {
        withCodes(1, [&](TFshangpin_tiaoma* d) {
            clickCell(d->StringGrid1, "M/红");
            for (const char* code : {"SCAN-1", "SCAN-2", "SCAN-3"}) {
                QTest::keyClicks(d->StringGrid1->Edit1, code);
                QTest::keyClick(d->StringGrid1->Edit1, Qt::Key_Return);
            }
            QCOMPARE(selectedCell(d->StringGrid1), QString("M/黑"));
            QTest::mouseClick(d->Button2, Qt::LeftButton);
        });
        QCOMPARE(codesOf(1), (QStringList{"L|红|SCAN-2", "M|红|SCAN-1", "S|黑|SCAN-3"}));
    }

    // Two units chosen in the bar code grid, 2 and 1 tags: the preview saves a
    // PDF of three 40 x 60 mm pages and prints the same to the system printer.
    void tagsFromTheArticlesWindow()
    {
        unitcodes::generate(db(), 1, 20);
        const QString pdf = clerk->shop.file("tags.pdf");
        report::Prepared sheet;
        withCodes(1, [&](TFshangpin_tiaoma* codes) {
            clickCell(codes->StringGrid1, "S/红");
            clickCell(codes->StringGrid1, "M/红", Qt::ControlModifier);
            script().onDialog([&](QDialog* d) {
                auto* tags = qobject_cast<TFdiaopai_dayin*>(d);
                QVERIFY(tags);
                const QString s = cellText(codes->StringGrid1, "S/红"), m = cellText(codes->StringGrid1, "M/红");
                QCOMPARE(listed(tags), (QStringList{"A1001|T恤|S|红|50|" + s + "|1", "A1001|T恤|M|红|50|" + m + "|1"}));
                tags->ComboBox1->setCurrentText("吊牌40x60");
                typeCount(tags, 0, "2");
                expectPreview(3, pdf, true);
                QTest::mouseClick(tags->Button1, Qt::LeftButton);
                sheet = tags->sheet();
                tags->Button2->click();
            });
            QTest::mouseClick(codes->Button3, Qt::LeftButton);
            codes->Button4->click();
        });
        QVERIFY2(script().texts().isEmpty(), qPrintable(script().texts().join('\n')));
        QVERIFY(script().unexpectedDialogs.isEmpty());
        QCOMPARE(labelUnits(sheet), (QStringList{"S/红", "S/红", "M/红"}));
        QVERIFY(values(sheet, 0).join(' ').contains("T恤"));
        const QStringList prints = QDir(printed).entryList({"*.pdf"});
        QCOMPARE(prints.size(), 1);
        for (const QString& file : {pdf, QDir(printed).filePath(prints.value(0))}) {
            QCOMPARE(pdfPageCount(file), 3);
            for (const QSizeF& page : pdfPageSizes(file))
                QVERIFY2(sameSize(inMm(page), {40, 60}), qPrintable(file));
        }
        // The last tag carries the bar code of M/红, as a scanner reads it.
        QCOMPARE(decodeCodes(pdfPageImage(pdf, 3, 300)), QStringList{"EAN-13:" + codeOf(unit(1, "M/红"))});
        QCOMPARE(settings::read(settings::HangTagTemplate), QString("吊牌40x60"));
    }

    // Counts are read at 预览: whole numbers 0-9999; a unit to print needs a code.
    void countsAtPreview_data()
    {
        QTest::addColumn<QStringList>("counts");   // of S/红 and M/红
        QTest::addColumn<bool>("secondHasCode");
        QTest::addColumn<QString>("message");     // empty: a preview
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("none of one unit") << QStringList{"0", "3"} << true << QString()
                                          << QStringList{"M/红", "M/红", "M/红"};
        QTest::newRow("an empty count is none") << QStringList{"", "1"} << true << QString() << QStringList{"M/红"};
        QTest::newRow("9999 at most") << QStringList{"10000", "1"} << true
                                      << QString("数量“10000”不正确，请输入 0 到 9999 的整数") << QStringList{};
        QTest::newRow("no fractions") << QStringList{"1.5", "1"} << true
                                      << QString("数量“1.5”不正确，请输入 0 到 9999 的整数") << QStringList{};
        QTest::newRow("no negatives") << QStringList{"1", "-1"} << true
                                      << QString("数量“-1”不正确，请输入 0 到 9999 的整数") << QStringList{};
        QTest::newRow("nothing to print") << QStringList{"0", "0"} << true << QString("没有要打印的吊牌")
                                          << QStringList{};
        QTest::newRow("a unit without a code") << QStringList{"1", "1"} << false
                                               << QString("商品 A1001 M 红 还没有条形码，请先生成条码") << QStringList{};
        QTest::newRow("a unit without a code and no tags") << QStringList{"1", "0"} << false << QString()
                                                           << QStringList{"S/红"};
    }
    void countsAtPreview()
    {
        QFETCH(QStringList, counts);
        QFETCH(bool, secondHasCode);
        QFETCH(QString, message);
        QFETCH(QStringList, labels);
        unitcodes::assign(db(), unit(1, "S/红"), "MAKER-1");
        if (secondHasCode) unitcodes::assign(db(), unit(1, "M/红"), "MAKER-2");
        TFdiaopai_dayin tags;
        tags.units = hangTags(db(), {{unit(1, "S/红"), 1}, {unit(1, "M/红"), 1}});
        tags.show();
        QCOMPARE(tags.ComboBox1->currentText(), QString("吊牌40x60"));  // the default
        tags.ComboBox1->setCurrentText("吊牌30x50");
        for (int r = 0; r < 2; ++r) typeCount(&tags, r, counts[r]);
        if (message.isEmpty()) expectPreview(int(labels.size()));
        QTest::mouseClick(tags.Button1, Qt::LeftButton);
        QVERIFY(script().unexpectedDialogs.isEmpty());
        if (!message.isEmpty()) {
            QCOMPARE(script().texts(), QStringList{message});
            if (message.startsWith("数量")) QCOMPARE(tags.StringGrid1->currentColumn(), 6);
            return;
        }
        QVERIFY(script().texts().isEmpty());
        QCOMPARE(labelUnits(tags.sheet()), labels);
        QVERIFY(sameSize(inMm(tags.sheet().pageSize), {30, 50}));
        // The template chosen is offered first the next time.
        TFdiaopai_dayin again;
        again.show();
        QCOMPARE(again.ComboBox1->currentText(), QString("吊牌30x50"));
    }

    // A receipt line of a thousand pieces or more gets its tags in one go.
    void tagCounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("count");  // -1: refused
        QTest::newRow("a thousand") << "1000" << 1000;
        QTest::newRow("the most") << " 9999 " << 9999;
        QTest::newRow("too many") << "10000" << -1;
        QTest::newRow("far too many") << "99999999999" << -1;
    }
    void tagCounts()
    {
        QFETCH(QString, typed);
        QFETCH(int, count);
        const std::optional<int> n = parseTagCount(typed);
        QCOMPARE(n.value_or(-1), count);
        // Counts asked for twice add up to the most at most.
        const QVector<HangTag> tags = hangTags(db(), {{unit(1, "S/红"), 9000}, {unit(1, "S/红"), 9000}});
        QCOMPARE(tags.value(0).count, MaxTagCount);
    }

    // 打印吊牌 of the purchase receipt: off until a receipt is saved, then one
    // tag per piece received (none for a negative size row); not on returns.
    void tagsFromASavedPurchaseReceipt()
    {
        unitcodes::generate(db(), 1, 20);
        auto returns = clerk->open<stock::TFcaigou_tuihuo>();
        QVERIFY(!returns->Button5);
        returns->close();
        auto form = clerk->open<stock::TFcaigou_jinhuo>();
        QVERIFY(form->Button5 && !form->Button5->isEnabled());
        clerk->addLine(form.get(), 1, {{"M", "红", "2"}, {"L", "黑", "1"}, {"S", "黑", "-1"}});
        StockClerk::choose(form->ComboBox1, "A");
        StockClerk::choose(form->ComboBox2, "供货商甲");
        QTest::mouseClick(form->Button3, Qt::LeftButton);
        QCOMPARE(script().texts(), QStringList{"入库完毕"});
        script().clear();
        // The form closed after the save; the next showing still prints the receipt's tags.
        form->show();
        QVERIFY(form->Button5->isEnabled());
        report::Prepared sheet;
        script().onDialog([&](QDialog* d) {
            auto* tags = qobject_cast<TFdiaopai_dayin*>(d);
            QVERIFY(tags);
            QCOMPARE(tags->StringGrid1->rowCount(), 2);
            QCOMPARE(tags->StringGrid1->item(0, 6)->text(), QString("2"));
            QCOMPARE(tags->StringGrid1->item(1, 6)->text(), QString("1"));
            expectPreview(3, {}, true);
            QTest::mouseClick(tags->Button1, Qt::LeftButton);
            sheet = tags->sheet();
        });
        QTest::mouseClick(form->Button5, Qt::LeftButton);
        QVERIFY2(script().texts().isEmpty(), qPrintable(script().texts().join('\n')));
        QCOMPARE(labelUnits(sheet), (QStringList{"M/红", "M/红", "L/黑"}));
        QVERIFY(values(sheet, 2).contains(codeOf(unit(1, "L/黑"))));
        QCOMPARE(pdfPageCount(QDir(printed).filePath("print-001.pdf")), 3);
    }
};

QTEST_MAIN(TestHangTags)
#include "test_hangtags.moc"
