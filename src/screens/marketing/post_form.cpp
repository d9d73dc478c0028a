/*
 * Lets the user fill in one marketing post in a modal and hands the result to PostsArea::save.
 * open() builds the dialog empty or from a stored post's JSON; the constructor fills the widgets,
 * which hold the input from then on, while id_ and scheduled_ keep what no widget holds. For a
 * save, readyToSave() checks the title and input() gathers the widgets into a PostInput, which the
 * lambda given to FormFrame passes on with id_. hashtags() turns the typed line back into a list,
 * undoing the join made when the dialog was filled.
 */
#include "screens/marketing/post_form.h"

#include "areas/marketing/posts_area.h"
#include "i18n/i18n.h"
#include "models/marketing_post.h"
#include "models/readers.h"
#include "screens/marketing/post_rows.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/code_choice.h"
#include "ui/date_time_pickers.h"
#include "ui/growing_text_edit.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "utils/detached.h"
#include "widgets/form/form_frame.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace post_form {
namespace {

// Equal minimum and maximum pin the content to this width. open() adds 40 for the side margins of
// 20 each given to setFrame(), which makes the modal 600 wide.
constexpr int kPostFormWidth = 560;

QLineEdit *postLine(const char *name, const QString &label, const QString &text)
{
    auto *edit = new QLineEdit(text);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAccessibleName(label);
    return edit;
}

class PostFormDialog final : public FormFrame
{
public:
    // The save lambda is handed to the base class before this class's members exist, so it may run
    // only after the constructor is done: input() dereferences the widgets made below.
    PostFormDialog(const std::optional<Json> &detail, QWidget *parent)
        : FormFrame(
              "postForm",
              [this] { return PostsArea::save(input(), id_); }, detail.has_value(), parent, HeaderSave::none)
    {
        // A new post reads from an empty object, so the same lines fill the fields in both cases.
        const Json stored = detail.value_or(Json::object());
        const MarketingPost post = MarketingPost::fromJson(stored);
        // Stays none for a new post: the id read from an empty object belongs to no stored post
        // and must not reach the save.
        if (detail)
            id_ = post.id;
        scheduled_ = post.scheduledAt;
        auto *content = new QWidget;
        content->setMinimumWidth(kPostFormWidth);
        content->setMaximumWidth(kPostFormWidth);
        auto *column = ui::bareColumn(content, 12);

        title_ = postLine("postTitleInput", i18n::tr("tasks.title"), post.title);
        column->addWidget(ui::labeled(i18n::tr("tasks.title") + QStringLiteral(" *"), title_));
        // A new post starts as "text", a stored one with its own type. typeLabel() makes the
        // visible names of the codes.
        type_ = ui::codeChoice(QStringLiteral("postType"), i18n::tr("common.type"), marketing_posts::postTypes(),
                           detail ? post.postType : QStringLiteral("text"), &marketing_posts::typeLabel);
        // Offers two of the codes in postStatuses(); a new post starts as a draft.
        status_ = ui::codeChoice(QStringLiteral("postStatusInput"), i18n::tr("common.status"),
                             {QStringLiteral("draft"), QStringLiteral("scheduled")},
                             detail ? post.status : QStringLiteral("draft"), &marketing_posts::statusLabel);
        column->addWidget(form::sideBySide({ui::labeled(i18n::tr("common.type"), type_),
                                            ui::labeled(i18n::tr("common.status"), status_)}));

        content_ = new GrowingTextEdit(3, 6);
        content_->setObjectName(QStringLiteral("postContent"));
        content_->setAccessibleName(i18n::tr("post.content"));
        // Tab moves on to the next field; by default a text edit would insert it as a character.
        content_->setTabChangesFocus(true);
        content_->setPlainText(post.content.value_or(QString()));
        column->addWidget(ui::labeled(i18n::tr("post.content"), content_));
        // Joined with ", ", the form that hashtags() takes apart again: the tags "sale" and "new"
        // show as "sale, new". The comma is the separator, so it cannot be part of a tag.
        hashtags_ = postLine("postHashtags", i18n::tr("post.hashtags"),
                             marketing_posts::decodeList(models::member(stored, "hashtags")).join(QStringLiteral(", ")));
        column->addWidget(ui::labeled(i18n::tr("post.hashtags"), hashtags_));

        schedule_ = new QPushButton;
        schedule_->setObjectName(QStringLiteral("postSchedule"));
        schedule_->setProperty("variant", QStringLiteral("outlined"));
        schedule_->setIcon(icons::icon(QStringLiteral("schedule"), &T::text));
        schedule_->setAutoDefault(false);
        // A slot cannot await a coroutine, so the picker runs detached from the click.
        connect(schedule_, &QPushButton::clicked, this, [this] { utils::detached(pickSchedule(), "post schedule"); });
        showSchedule();
        column->addWidget(schedule_, 0, Qt::AlignLeft);

        linkUrl_ = postLine("postLinkUrl", i18n::tr("post.linkUrl"), models::textAt(stored, "link_url"));
        linkUrl_->setInputMethodHints(Qt::ImhUrlCharactersOnly);
        column->addWidget(ui::labeled(i18n::tr("post.linkUrl"), linkUrl_));
        linkTitle_ = postLine("postLinkTitle", i18n::tr("post.linkTitle"), models::textAt(stored, "link_title"));
        column->addWidget(ui::labeled(i18n::tr("post.linkTitle"), linkTitle_));
        linkDesc_ = new GrowingTextEdit(1, 2);
        linkDesc_->setObjectName(QStringLiteral("postLinkDesc"));
        linkDesc_->setAccessibleName(i18n::tr("post.linkDesc"));
        linkDesc_->setTabChangesFocus(true);
        linkDesc_->setPlainText(models::textAt(stored, "link_description"));
        column->addWidget(ui::labeled(i18n::tr("post.linkDesc"), linkDesc_));

        // Comes last because it takes the content and title_ made above.
        setFrame(i18n::tr(detail ? "common.edit" : "act.newPost"), content, title_,
                 cancelSaveFooter(QStringLiteral("post"), QStringLiteral("save")), QMargins(20, 16, 20, 16));
    }

private:
    // The button doubles as the display of scheduled_, so this has to follow each change of that
    // field. The accessible name stays the prompt while the description carries the time.
    void showSchedule()
    {
        const QString text = scheduled_ ? i18n::fmtShortDateTime(*scheduled_) : i18n::tr("post.scheduleAt");
        schedule_->setText(text);
        schedule_->setAccessibleName(i18n::tr("post.scheduleAt"));
        schedule_->setAccessibleDescription(text);
    }

    // A day from yesterday to 1 January three years on, then its time; a
    // cancelled time gives midnight, a cancelled day leaves the time as it was.
    QCoro::Task<> pickSchedule()
    {
        // The dialog may be destroyed while the picker is awaited. The guarded pointer is null
        // then, so it is tested before a member is touched again.
        QPointer self(this);
        const QDateTime now = QDateTime::currentDateTime();
        // A stored time is turned into local time, so the picker opens on the user's own day and
        // hour.
        const QDateTime from = scheduled_ ? scheduled_->toLocalTime() : now;
        const pickers::DateTimePick pick{from.date(), from.time(), now.addSecs(-24 * 3600).date(),
                                         QDate(now.date().year() + 3, 1, 1), QTime(0, 0)};
        const std::optional<QDateTime> picked = co_await pickers::pickDateTime(this, pick);
        if (!self || !picked)
            co_return;
        scheduled_ = picked;
        showSchedule();
    }

    // A title of nothing but spaces counts as missing. The trim serves this test only: input()
    // passes the title on as typed.
    bool readyToSave() override
    {
        if (title_->text().trimmed().isEmpty())
            return faultAt(title_, i18n::tr("common.required"));
        return true;
    }

    // Reads the widgets afresh for each save, so another try after a failed one sends what the
    // form shows by then.
    PostInput input() const
    {
        PostInput input;
        input.title = title_->text();
        input.content = content_->toPlainText();
        // The entry's data is the code, such as "video"; its visible text is a translated label
        // and must not be sent.
        input.postType = type_->currentData().toString();
        input.status = status_->currentData().toString();
        input.scheduledAt = scheduled_;
        input.hashtags = hashtags(hashtags_->text());
        input.linkUrl = linkUrl_->text();
        input.linkTitle = linkTitle_->text();
        input.linkDescription = linkDesc_->toPlainText();
        return input;
    }

    std::optional<qint64> id_;
    // Kept here because schedule_ only shows it as formatted text, which could not be read back
    // reliably.
    std::optional<QDateTime> scheduled_;
    QLineEdit *title_ = nullptr;
    QComboBox *type_ = nullptr;
    QComboBox *status_ = nullptr;
    GrowingTextEdit *content_ = nullptr;
    QLineEdit *hashtags_ = nullptr;
    QPushButton *schedule_ = nullptr;
    QLineEdit *linkUrl_ = nullptr;
    QLineEdit *linkTitle_ = nullptr;
    GrowingTextEdit *linkDesc_ = nullptr;
};

} // namespace

QStringList hashtags(const QString &typed)
{
    QStringList out;
    for (QString piece : typed.split(u',')) {
        // The "#" goes first and the trim second: "# sale" becomes " sale" and then "sale", while
        // the other way round would leave the space. "#sale, , ##, new" gives "sale" and "new";
        // order and duplicates are kept.
        piece = piece.remove(u'#').trimmed();
        if (!piece.isEmpty())
            out.append(piece);
    }
    return out;
}

QCoro::Task<bool> open(QWidget *context, std::optional<Json> detail)
{
    responsive::AppModalOptions options;
    options.maxWidth = kPostFormWidth + 40;
    options.scrollsItself = true;
    options.showCloseButton = false;
    const responsive::ContentBuilder build = [detail](QWidget *parent) -> QWidget * { return new PostFormDialog(detail, parent); };
    const std::optional<bool> saved = co_await responsive::showAppModal<bool>(context, build, options);
    // A dialog closed without a value counts as not saved.
    co_return saved.value_or(false);
}

} // namespace post_form
