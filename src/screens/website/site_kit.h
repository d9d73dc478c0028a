#pragma once
// The pieces every tab of the ready-made website's editor is built from: the
// card with its heading, a wrapping group of captioned fields, the controls
// bound to the area's values (each re-reads its value whenever the area
// changes or fills its inputs anew, and is off without the edit right), the
// content-language chips, and a row list that makes its rows' editors afresh
// when rows come or go or the language changes.

#include "models/dynamic_website.h"
#include "widgets/app_dialog.h"

#include <QCoroTask>

#include <QList>
#include <QObject>
#include <QString>
#include <QWidget>
#include <functional>
#include <utility>

class DynamicWebsiteArea;
class QComboBox;
class QFrame;
class QLineEdit;
class QPlainTextEdit;
class QLayout;
class SwitchToggle;
class QCheckBox;

namespace site_kit {

// A card with its children in a column.
QFrame *card(const QList<QWidget *> &children, const QString &objectName = QString());
// The bold title of a card and the muted line under it (when given).
QWidget *cardTitle(const QString &title, const QString &subtitle = QString());
// Cells side by side that wrap to the next line.
QWidget *flow(const QList<QWidget *> &cells, int spacing = 12);
// The caption above `input`, the pair `width` px wide when given.
QWidget *field(const QString &label, QWidget *input, int width = 0);
// A muted line of explanation.
QWidget *note(const QString &text);
// A line in amber, shown and hidden by its owner.
QWidget *warning(const QString &objectName, const QString &text);
// The editor's alert: the snack bar of the moment goes, the alert's title
// follows its type; completes when it is closed.
QCoro::Task<> notify(QWidget *context, QString message, ConfirmType type);

} // namespace site_kit

// Where a text of the inputs lives in the area's form.
using FormText = std::function<QString &(SiteForm &)>;
// The (value, label) pairs of a drop-down.
using Choices = QList<std::pair<QString, QString>>;

class SiteBindings final : public QObject
{
    Q_OBJECT
public:
    explicit SiteBindings(DynamicWebsiteArea *area, QObject *parent = nullptr);

    DynamicWebsiteArea *area() const { return area_; }
    bool canEdit() const;

    // A text input over a form text; `lines` above 1 gives a multi-line one.
    QWidget *text(const QString &objectName, FormText ref, const QString &hint = QString(), int lines = 1);
    QLineEdit *line(const QString &objectName, FormText ref, const QString &hint = QString());
    // A switch or a check box over a flag.
    SwitchToggle *toggle(const QString &objectName, const QString &label, std::function<bool()> get,
                         std::function<void(bool)> set);
    QCheckBox *check(const QString &objectName, const QString &label, std::function<bool()> get,
                     std::function<void(bool)> set);
    // A drop-down over a value; a choice not among `choices` shows none.
    QComboBox *dropdown(const QString &objectName, const Choices &choices, std::function<QString()> get,
                        std::function<void(const QString &)> set);
    // The chips of the site languages: the content language's is on; any user may switch.
    QWidget *languageChips(const QString &objectName);
    // Runs `refresh` now and whenever the area changed.
    void follow(QObject *owner, std::function<void()> refresh);

private:
    QCheckBox *bindFlag(QCheckBox *box, const QString &objectName, std::function<bool()> get,
                        std::function<void(bool)> set);

    DynamicWebsiteArea *area_;
};

// The heading of a row list with its Add button, over its rows, which `row`
// builds (index) and which are made again whenever the list or the content
// language changes; "dw.no_items" while there are none.
class SiteRowList final : public QWidget
{
    Q_OBJECT
public:
    using RowBuilder = std::function<QWidget *(int index)>;

    // `wraps`: the rows stand side by side and wrap (picture tiles), else one under another.
    SiteRowList(SiteBindings *bind, const QString &key, const QString &icon, const QString &title,
                std::function<void()> add, RowBuilder row, bool wraps = false, QWidget *parent = nullptr);
    // The button that removes row `index`: a delete icon beside a row, or a
    // small dark round close badge over a picture tile.
    enum class RemoveLook { row, badge };
    static QWidget *removeButton(SiteBindings *bind, const QString &key, int index, RemoveLook look = RemoveLook::row);

private:
    void rebuild();

    SiteBindings *bind_;
    QString key_;
    RowBuilder row_;
    QLayout *rows_ = nullptr;
};
