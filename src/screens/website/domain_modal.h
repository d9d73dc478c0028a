#pragma once
// Where the company's site is served: its own domain, or a path name on the
// service's origin, and whether its pages are served at all. Saved through
// the pages area; the dialog stays open with what was typed until the server
// has taken it.

#include "models/website.h"
#include "widgets/form/form_frame.h"

#include <QCoroTask>
#include <optional>

class QLineEdit;
class SwitchToggle;
class WebsitePagesArea;

class DomainModal final : public FormFrame
{
    Q_OBJECT
public:
    // Starts from `address`; without one the site is served once saved.
    DomainModal(WebsitePagesArea *area, const std::optional<WebsiteAddress> &address, QWidget *parent = nullptr);

protected:
    bool readyToSave() override { return true; }

private:
    DomainInput input() const;

    WebsitePagesArea *area_;
    QLineEdit *domain_;
    QLineEdit *context_;
    SwitchToggle *active_;
};

namespace domain_modal {

// Opens the dialog over `context`; true once the address was saved.
QCoro::Task<bool> open(QWidget *context, WebsitePagesArea *area, std::optional<WebsiteAddress> address);

} // namespace domain_modal
