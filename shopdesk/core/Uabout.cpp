#include "Uabout.h"

#include "Umain.h"
#include "appcontext.h"
#include "schema.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <paths.h>

// The resource lives in a static library: register it before first use.
static void initAboutResource() { Q_INIT_RESOURCE(about); }

namespace sd {

Tabout::Tabout(QWidget* parent) : QDialog(parent)
{
    initAboutResource();
    setObjectName(QStringLiteral("Tabout"));
    setWindowTitle(QStringLiteral("关于...."));
    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    lay->addLayout(top);
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(QPixmap(QStringLiteral(":/about/about.png")));
    Image2->setAlignment(Qt::AlignTop);
    top->addWidget(Image2);
    auto* text = new QGridLayout;
    top->addLayout(text, 1);
    const auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    Label1 = label("Label1");
    Label2 = label("Label2");
    Label3 = label("Label3");
    Label4 = label("Label4");
    Label5 = label("Label5");
    Label6 = label("Label6");
    LinkLabel1 = label("LinkLabel1");
    int row = 0;
    for (QLabel* l : {Label1, Label2, Label3, Label4, Label5, Label6}) text->addWidget(l, row++, 0, 1, 2);
    text->addWidget(new QLabel(QStringLiteral("网站："), this), row, 0);
    text->addWidget(LinkLabel1, row, 1);
    text->setColumnStretch(1, 1);
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    lay->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(LinkLabel1, &QLabel::linkActivated, this, [this] { LinkLabel1Click(); });
}

void Tabout::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void Tabout::FormShow()
{
    // A picture of the shop's own beside the program replaces the built-in one.
    const QString own = Paths::programFile(QStringLiteral("about.jpg"));
    if (QFileInfo::exists(own)) {
        const QPixmap p(own);
        if (!p.isNull()) Image2->setPixmap(p);
    }
    Label1->setText(AppContext.ProgramTitle);
    Label2->setText(QStringLiteral("版本号：") + schema::CurrentVersionText);
    Label3->setText(AppContext.CompanyFullName);
    Label4->setText(QStringLiteral("电话：") + AppContext.ContactPhone);
    Label5->setText(QStringLiteral("服务QQ：") + AppContext.ContactQQ);
    Label6->setText(QStringLiteral("EMAIL：") + AppContext.ContactEmail);
    const QString web = AppContext.ContactWeb;
    LinkLabel1->setText(web.isEmpty() ? QString() : QStringLiteral("<a href=\"%1\">%1</a>").arg(web.toHtmlEscaped()));
    BitBtn1->setFocus();
}

void Tabout::LinkLabel1Click()
{
    const QString web = AppContext.ContactWeb;
    if (!web.isEmpty()) TFmain::openUrl(QUrl::fromUserInput(web));
}

}  // namespace sd
