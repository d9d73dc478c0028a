#pragma once
// What the setting cards of the company settings page load besides the
// settings map: the help desk's custom forms and call assignees, the task
// approvers, the company logo the stamp preview shows, and the address of a
// country's flag. A failed load is a failure text the cards drop quietly.

#include "api/request_types.h"
#include "models/task_settings.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

namespace setting_card_loads {

// GET "/custom-forms": the active forms.
QCoro::Task<Fetched<QList<helpdesk::Form>>> helpdeskForms();
// GET "/calls/assignees".
QCoro::Task<Fetched<QList<task_settings::Person>>> callAssignees();
// GET "/tasks/meta": the users that can approve tasks.
QCoro::Task<Fetched<QList<task_settings::Person>>> approvers();
// GET "/company/profile": the loadable address of its trimmed `logo_url`,
// "" when it has none (or the profile is no object).
QCoro::Task<Fetched<QString>> companyLogoUrl();

// The server's public SVG of a country's flag (outside "/api"); empty while
// the client knows no server origin.
QUrl flagUrl(const QString &code);

} // namespace setting_card_loads
