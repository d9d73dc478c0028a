#pragma once
// The management pages of the company's outside connections, as the
// integrations hub opens them without including their screen sets: each
// family's page is registered at start-up; until then it has none.

#include <functional>

class QWidget;

namespace integration_pages {

enum class Family { email, social, telephony };

using PageMaker = std::function<QWidget *(QWidget *parent)>;
void setPage(Family family, PageMaker make);
// A new page of the family, or none when none is registered.
QWidget *makePage(Family family, QWidget *parent);

} // namespace integration_pages
