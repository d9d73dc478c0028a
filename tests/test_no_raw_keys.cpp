// Every built screen in every language: no shown text looks like a text key
// ("contacts.email") or a stored code ("bank_transfer"). The server's data is
// chosen so that none of its free texts looks like either, while its codes are
// the real ones the screens must turn into labels.
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "app/screen_registry.h"
#include "i18n/i18n.h"
#include "nav/app_nav.h"
#include "screens/contacts/lead_card.h"
#include "screens/customers/customer_card.h"
#include "screens/customers/record_detail.h"
#include "theme.h"
#include "ui/elided_label.h"
#include "widgets/clamp_text.h"
#include "widgets/pill.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QTextDocumentFragment>
#include <QTextEdit>

using namespace Qt::StringLiterals;
using namespace test::verbs;

namespace {

QString texts;
