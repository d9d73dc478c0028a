#pragma once
// What the tests of the social accounts screen, its wizard and its rules
// share besides the rows (social_account_fixtures.h): the routes they need and
// the dialogs stacked over the window.

#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "social_account_fixtures.h"

#include "i18n/i18n.h"
#include "ui/modal_route.h"
#include "widgets/web_preview.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUrl>

namespace social_test {

using namespace Qt::StringLiterals;

class SocialFixture : public test::ScreenFixture
{
protected:
    QList<QUrl> opened;           // what went to the browser
    bool browserWorks = true;

    void startSocial()
    {
        startClient();
        L10n::instance()->setLanguage(u"en"_s);
        opened.clear();
        browserWorks = true;
        web_preview::setUrlOpener([this](const QUrl &url) {
            opened.append(url);
            return browserWorks;
        });
    }

    void endSocial()
    {
        web_preview::setUrlOpener({});
        endClient();
    }

    // The modal routes over the window, the newest last.
    QList<ModalRoute *> routes() const
    {
        QList<ModalRoute *> shownRoutes;
        for (ModalRoute *r : window->findChildren<ModalRoute *>()) {
            if (r->isVisible())
                shownRoutes.append(r);
        }
        return shownRoutes;
    }
    ModalRoute *top() const
    {
        const QList<ModalRoute *> all = routes();
        return all.isEmpty() ? nullptr : all.last();
    }
    template <typename W = QWidget>
    W *inTop(const QString &name) const
    {
        ModalRoute *r = top();
        if (!r)
            return nullptr;
        for (W *w : r->findChildren<W *>(name)) {
            if (w->isVisibleTo(r))
                return w;
        }
        return nullptr;
    }

    // The alert or question on top: its title and message, or empty texts.
    QString dialogTitle() const
    {
        QLabel *l = inTop<QLabel>(u"appDialogTitle"_s);
        return l ? l->text() : QString();
    }
    QString dialogMessage() const
    {
        QLabel *l = inTop<QLabel>(u"appDialogMessage"_s);
        return l ? l->text() : QString();
    }
    // Presses the alert's or question's confirm button.
    [[nodiscard]] bool confirmDialog()
    {
        QPushButton *b = inTop<QPushButton>(u"appDialogConfirm"_s);
        if (!b)
            return false;
        b->click();
        return QTest::qWaitFor([this, b] { return !inTop<QPushButton>(u"appDialogConfirm"_s) || inTop<QPushButton>(u"appDialogConfirm"_s) != b; });
    }
    [[nodiscard]] bool waitDialog()
    {
        return QTest::qWaitFor([this] { return !dialogTitle().isEmpty(); });
    }
};

} // namespace social_test
