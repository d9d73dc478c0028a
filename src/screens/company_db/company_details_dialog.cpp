/*
 * Shows one company read-only, with a header that stays put above a scrolling body. present()
 * opens the dialog with a copy of the company, and the constructor builds everything once from
 * company_; nothing refreshes it later. The body is nested from three helpers: item() pairs a
 * caption with a value, flow() sets items in wrapping rows and section() puts a title on top.
 * Sections after the basic one appear only when they have something to show.
 */
#include "screens/company_db/company_details_dialog.h"

#include "areas/company_db/companies_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "screens/company_db/card_frame.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"
#include "ui/flow_layout.h"
#include "ui/network_image.h"
#include "ui/plain_label.h"
#include "ui/scroll_body.h"
#include "ui/responsive.h"
#include "widgets/dialog_shell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>


namespace {

constexpr double kDetailsMaxWidth = 900;
// One fixed width lines the items up in columns. The dialog's 900 less 20 of padding on each side
// leaves at most 860, which holds three items (780 before gaps) but not four (1040).
constexpr int kItemWidth = 260;
constexpr int kThumb = 140;

// A label above a selectable value; "—" for an empty value.
QWidget *item(const QString &label, const QString &value, bool wide = false)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("detailItem"));
    // Keeps the caption as passed in, while the visible one is in capitals.
    box->setProperty("label", label);
    auto *column = ui::bareColumn(box, 3);
    // An empty label leaves the caption out, as for the description, whose section title already
    // names it.
    if (!label.isEmpty())
        column->addWidget(mutedLabel(label.toUpper(), 11.5));
    QLabel *shown = plainLabel(value.isEmpty() ? i18n::kDash : value, 14);
    shown->setObjectName(QStringLiteral("detailValue"));
    shown->setWordWrap(true);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(shown);
    // A wide item grows with the dialog, which suits long text; the others keep the fixed width.
    if (wide)
        box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    else
        box->setFixedWidth(kItemWidth);
    return box;
}

// Items in rows that wrap.
QWidget *flow(const QList<QWidget *> &items)
{
    auto *box = new QWidget;
    auto *layout = ui::paddedFlow(box, {}, 16, 12);
    for (QWidget *w : items)
        layout->addWidget(w);
    return box;
}

// A title above its content.
QWidget *section(const char *name, const QString &title, QWidget *content)
{
    auto *box = new QWidget;
    box->setObjectName(QLatin1String(name));
    auto *column = ui::bareColumn(box, 10);
    column->addWidget(plainLabel(title, 14.5, QFont::Bold));
    column->addWidget(content);
    return box;
}

} // namespace

CompanyDetailsDialog::CompanyDetailsDialog(CdbCompany company, QWidget *parent)
    : QWidget(parent), company_(std::move(company))
{
    setObjectName(QStringLiteral("companyDetails"));
    auto *column = ui::bareColumn(this);
    column->addWidget(header());
    column->addWidget(makeDivider());
    // The stretch gives the remaining height to the scrolling part, so the header and divider stay
    // in view.
    column->addWidget(new ScrollBody(body()), 1);
}

// The company is taken by value and copied into the builder, so the caller's row may change or
// vanish while the dialog is open.
QCoro::Task<> CompanyDetailsDialog::present(QWidget *context, CdbCompany company)
{
    responsive::AppModalOptions options;
    options.maxWidth = kDetailsMaxWidth;
    options.showCloseButton = false;   // the header has one
    const responsive::ContentBuilder build = [company](QWidget *parent) -> QWidget * {
        return new CompanyDetailsDialog(company, parent);
    };
    co_await responsive::showAppModal<bool>(context, build, options);
}

QWidget *CompanyDetailsDialog::header()
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(20, 12, 12, 12);
    auto *title = new ElidedLabel(company_.name);
    title->setObjectName(QStringLiteral("detailsTitle"));
    title->setFont(theme::font(17, QFont::Bold));
    row->addWidget(title, 1);
    row->addWidget(responsive::routeCloseButton(QStringLiteral("detailsClose"), 20, this));
    return box;
}

QWidget *CompanyDetailsDialog::body()
{
    auto *content = new QWidget;
    auto *column = ui::paddedColumn(content, {20, 16, 20, 20}, 20);
    const CdbCompany &c = company_;
    // These six items are shown for every company; an empty one gets a dash, so the layout stays
    // the same.
    column->addWidget(section("basicInfo", i18n::tr("cdb2.basicInfo"),
                              flow({item(i18n::tr("common.name"), c.name), item(i18n::tr("cdb.category"), c.categoryName),
                                    item(i18n::tr("contacts.email"), c.email), item(i18n::tr("contacts.city"), c.city),
                                    item(i18n::tr("cdb2.address"), c.address), item(i18n::tr("cdb2.country"), c.country)})));
    if (!c.phones.isEmpty()) {
        QList<QWidget *> landlines;
        QList<QWidget *> mobiles;
        // Sorts the phones into two groups, each in its original order, with landlines first:
        // mobile a, landline b, mobile c come out as b, a, c.
        for (const QString &phone : c.phones) {
            if (cdb::isLandline(phone))
                landlines.append(item(i18n::tr("cdb.landline"), phone));
            else
                mobiles.append(item(i18n::tr("cdb.mobile"), phone));
        }
        column->addWidget(section("phones", i18n::tr("cdb2.phones"), flow(landlines + mobiles)));
    }
    if (!c.description.isEmpty())
        column->addWidget(section("description", i18n::tr("common.description"), item(QString(), c.description, true)));
    if (!c.socialLinks.isEmpty()) {
        QList<QWidget *> links;
        // The platform serves as the caption and the address as selectable text.
        for (const CdbSocialLink &link : c.socialLinks)
            links.append(item(link.platform, link.url));
        column->addWidget(section("socialLinks", i18n::tr("c2.socialLinks"), flow(links)));
    }
    if (!c.images.isEmpty())
        column->addWidget(imagesGrid());
    // Takes up the spare height, so that a company with few details keeps its sections at the top.
    column->addStretch(1);
    return content;
}

// Called only when there are images, so the section is never an empty title.
QWidget *CompanyDetailsDialog::imagesGrid()
{
    QList<QWidget *> thumbs;
    for (const QString &address : company_.images) {
        NetworkImageOptions options;
        options.fallbackIcon = QStringLiteral("broken_image");
        options.radius = 8;
        options.description = company_.name;
        // The stored address goes through imageUrl() first, and each picture gets the same 140 by
        // 140 square, so the rows stay even whatever the image's own size.
        auto *image = new NetworkImage(CdbCompaniesArea::imageUrl(address), QSize(kThumb, kThumb), options);
        image->setObjectName(QStringLiteral("companyImage"));
        image->setFixedSize(kThumb, kThumb);
        thumbs.append(image);
    }
    return section("images", i18n::tr("c2.images"), flow(thumbs));
}
