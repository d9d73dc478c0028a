/*
 * Opens a small form for a website's domain, context name and active state, and tells the caller
 * whether it was saved. The form frame runs the save function, which reads the fields through
 * input at that moment and passes them to the area.
 */
#include "screens/website/domain_modal.h"

#include "areas/website/website_pages_area.h"
#include "i18n/i18n.h"
#include "screens/website/website_controls.h"
#include "ui/boxes.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "ui/switch_toggle.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace domain_modal {

QCoro::Task<bool> open(QWidget *context, WebsitePagesArea *area, std::optional<WebsiteAddress> address)
{
    // The builder holds the area through a QPointer, which becomes null if the area is destroyed
    // before the form is built.
    const QPointer<WebsitePagesArea> lent(area);
    const responsive::ContentBuilder build = [lent, address](QWidget *parent) -> QWidget * {
        return new DomainModal(lent, address, parent);
    };
    responsive::FormRouteOptions options;
    options.maxWidth = 460;
    options.fitHeight = true;
    const std::optional<bool> saved = co_await responsive::openFormRoute<bool>(context, build, options);
    // A route closed without a result counts as not saved.
    co_return saved.value_or(false);
}

} // namespace domain_modal

// The save function is given to the base before area_ and the fields are set. That works because
// it captures only this and reads them when it runs.
DomainModal::DomainModal(WebsitePagesArea *area, const std::optional<WebsiteAddress> &address, QWidget *parent)
    : FormFrame("domainModal", [this] { return area_->saveDomain(input()); }, true, parent, HeaderSave::none),
      area_(area)
{
    saveStep()->setSavedText(i18n::tr("wp.domainSaved"));
    auto *body = new QWidget;
    auto *column = ui::bareColumn(body, 14);
    domain_ = website_ui::lineField(QStringLiteral("domainName"), address ? address->domainName : QString(),
                                    QStringLiteral("www.example.am"));
    column->addWidget(ui::labeled(i18n::tr("wp.customDomain"), domain_));
    context_ = website_ui::lineField(QStringLiteral("domainContext"), address ? address->contextName : QString(),
                                     QStringLiteral("mysite"), QStringLiteral("/"));
    column->addWidget(ui::labeled(i18n::tr("wp.contextName"), context_));
    // Without an existing address the switch starts on, and the two text fields start empty.
    active_ = website_ui::toggle(QStringLiteral("domainActive"), i18n::tr("wp.activeServe"),
                                 address ? address->isActive : true);
    column->addWidget(active_);
    setFrame(i18n::tr("wp.domainSettings"), body, domain_, cancelSaveFooter(QStringLiteral("domain"), QStringLiteral("save")),
             QMargins(20, 16, 20, 16));
}

DomainInput DomainModal::input() const
{
    return DomainInput{
        .domainName = domain_->text(),
        .contextName = context_->text(),
        .isActive = active_->isChecked(),
    };
}
