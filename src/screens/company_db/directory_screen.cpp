/*
 * Builds a page of two stacked views, a category list and the companies of one category, and
 * switches between them. Opening a category hands it to the companies view before the stack turns
 * to it; going back turns the stack and loads the categories anew. Both views stay alive through
 * each switch, so neither is rebuilt on the way. Server loads are started detached, and nothing
 * here waits for their answers.
 */
#include "screens/company_db/directory_screen.h"

#include "areas/company_db/categories_area.h"
#include "areas/company_db/companies_area.h"
#include "screens/company_db/categories_view.h"
#include "i18n/i18n.h"
#include "screens/company_db/card_frame.h"
#include "state/app_state.h"
#include "ui/boxes.h"
#include "ui/plain_label.h"
#include "ui/scroll_body.h"
#include "utils/detached.h"
#include "widgets/bulk_message/bulk_message_sheet.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Given to the companies view as its send callback. The values are copied into args because the
// detached sheet can go on after the reference to handOver has ended.
void openBulkSend(QWidget *context, const CdbBulkHandOver &handOver)
{
    BulkMessageArgs args;
    args.filters = handOver.filters;
    args.endpointBase = handOver.basePath;
    args.initialChannel = handOver.channel;
    args.placeholders = handOver.placeholders;
    args.selectedCount = handOver.selectedCount;
    utils::detached(bulk_message::open(context, std::move(args)), "bulk message");
}

} // namespace

CdbCompaniesScreen::CdbCompaniesScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cdbCompaniesScreen"));
    auto *column = ui::paddedColumn(this, {20, 16, 20, 12}, 4);
    QLabel *title = plainLabel(i18n::tr("nav.contacts.import_leads"), 21, QFont::Bold);
    title->setObjectName(QStringLiteral("pageTitle"));
    column->addWidget(title);
    QLabel *subtitle = mutedLabel(i18n::tr("cdb2.subtitle"), 13);
    subtitle->setWordWrap(true);
    column->addWidget(subtitle);
    column->addSpacing(12);

    categoriesArea_ = new CdbCategoriesArea(this);
    companiesArea_ = new CdbCompaniesArea(this);
    categories_ = new CdbCategoriesView(categoriesArea_, [this](const CdbCategory &c) { openCategory(c); });
    const AppState *state = AppState::instance();
    // Read once and passed on as a plain value; without an app state it counts as not granted.
    const bool maySend = state && state->can(QStringLiteral("contacts.send_message"));
    companies_ = new CdbCompaniesView(companiesArea_, [this] { backToCategories(); }, maySend, openBulkSend);
    views_ = new QStackedWidget;
    auto *scroll = new ScrollBody(categories_);
    scroll->setObjectName(QStringLiteral("categoriesScroll"));
    // The scroll area goes in first: backToCategories() relies on index 0, since categories_
    // itself sits inside the scroll area and is not a page of the stack.
    views_->addWidget(scroll);
    views_->addWidget(companies_);
    column->addWidget(views_, 1);

    utils::detached(categoriesArea_->reload(), "categories");
    utils::detached(companiesArea_->loadCities(), "cities");
}

bool CdbCompaniesScreen::showsCompanies() const { return views_->currentWidget() == companies_; }

void CdbCompaniesScreen::openCategory(const CdbCategory &category)
{
    companies_->open(category);
    views_->setCurrentWidget(companies_);
}

void CdbCompaniesScreen::backToCategories()
{
    views_->setCurrentIndex(0);
    // Fresh statuses: a request may have been approved meanwhile.
    utils::detached(categoriesArea_->reload(), "categories");
}
