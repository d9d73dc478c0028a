/*
 * Draws marketing posts for a list, either as table rows under a header or as cards, and holds the
 * codes, colours and labels that the form and the detail sheet use as well. One column table
 * drives both the header and the wide row, so their widths agree. The row and card builders keep
 * no state: they take a post, its platforms and a set of callbacks, and return a widget without a
 * parent, which the caller has to place. An empty edit, publish or remove callback hides that
 * action; view must be set, as it is wired up without a test.
 */
#include "screens/marketing/post_rows.h"

#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"
#include "ui/hover_feedback.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/menu_position.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "widgets/action_icon_btn.h"
#include "widgets/clamp_text.h"
#include "widgets/entity_list.h"
#include "widgets/pill.h"
#include "widgets/social_platforms.h"

#include <QFrame>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>

namespace marketing_posts {
namespace {

const QColor kPostViewTeal = QColor::fromRgb(0x14B8A6);
const QColor kMaterialGrey = QColor::fromRgb(0x9E9E9E);
constexpr int kMaxPlatformIcons = 5;
constexpr int kWideRowHeight = 52;

// `key` is the translation key of the heading, `flex` the column's stretch in the row layout.
struct PostColumn {
    const char *key;
    int flex;
};
// The stretches add up to 16, so the title gets 4/16, a quarter of the width, and each other
// column an eighth. The order is tied to `cells` in wideRow(), which is matched by index.
constexpr std::array<PostColumn, 7> kPostColumns = {{{"tasks.title", 4},
                                                     {"common.type", 2},
                                                     {"common.status", 2},
                                                     {"post.platforms", 2},
                                                     {"post.scheduled", 2},
                                                     {"common.date", 2},
                                                     {"common.actions", 2}}};

// The first date present wins, and a dash stands for none. wideRow() passes the scheduled and then
// the publishing time, so a post published without a schedule still shows a date.
QString shortDateOr(const std::optional<QDateTime> &first, const std::optional<QDateTime> &second = std::nullopt)
{
    if (first)
        return i18n::fmtShortDate(*first);
    return second ? i18n::fmtShortDate(*second) : i18n::kDash;
}

// A cell takes its column's share of the row, whatever its content asks;
// all but the last keep a gap to the next.
QWidget *cell(QWidget *content, bool last)
{
    auto *box = new QWidget;
    // Ignored makes the layout disregard the content's size hint. The stretch factors alone then
    // set the width, which keeps the columns in line from row to row.
    box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, last ? 0 : 8, 0);
    // Fixed content, such as the box from platformIcons(), gets no stretch and keeps its own
    // width, with the spacer behind it taking the rest. Other content gets stretch 1 and may use
    // the whole cell.
    line->addWidget(content, content->sizePolicy().horizontalPolicy() == QSizePolicy::Fixed ? 0 : 1, Qt::AlignLeft | Qt::AlignVCenter);
    line->addStretch();
    return box;
}

// An action that does not apply is left out, not greyed, so the buttons after it move up. Publish
// needs both its callback and a post that is not published yet.
QWidget *actionButtons(const MarketingPost &post, const RowActions &actions)
{
    auto *box = new QWidget;
    auto *row = ui::bareRow(box);
    const QString title = post.title;
    const auto add = [row, title](const char *name, const char *icon, const QColor &color, const char *tipKey,
                                  const std::function<void()> &run) {
        auto *button = new ActionIconBtn(QString::fromLatin1(icon), color, run, i18n::tr(tipKey), title);
        button->setObjectName(QString::fromLatin1(name));
        row->addWidget(button);
    };
    // Added without a test, so this callback has to be set: calling an empty std::function throws.
    add("postView", "visibility", kPostViewTeal, "common.view", actions.view);
    if (actions.edit)
        add("postEdit", "edit", T::accent, "common.edit", actions.edit);
    if (actions.publish && post.status != u"published")
        add("postPublish", "send", palette::green, "act.publish", actions.publish);
    if (actions.remove)
        add("postDelete", "delete_outline", palette::red, "common.delete", actions.remove);
    row->addStretch();
    return box;
}

// The card's counterpart of actionButtons(). It has no view entry, because a click on the card
// does that. Edit and publish are offered only before the post is published, so a published post
// without a remove callback gets an empty menu and a disabled button.
QToolButton *cardMenu(const MarketingPost &post, const RowActions &actions)
{
    QToolButton *button =
        ui::iconButton(QStringLiteral("postMenu"), QStringLiteral("more_vert"), i18n::tr("common.actions"),
                       ui::IconTone::muted, 16);
    // The button is the menu's parent, so the popup is deleted together with it.
    auto *menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("postMenuPopup"));
    const auto add = [menu](const char *name, const char *labelKey, const std::function<void()> &run) {
        QAction *action = menu->addAction(i18n::tr(labelKey));
        action->setObjectName(QString::fromLatin1(name));
        // connect() stores a copy of the callback, so the entry still works after `actions` is
        // gone.
        QObject::connect(action, &QAction::triggered, menu, run);
    };
    const bool published = post.status == u"published";
    if (actions.edit && !published)
        add("edit", "common.edit", actions.edit);
    if (actions.publish && !published)
        add("publish", "act.publish", actions.publish);
    if (actions.remove)
        add("delete", "common.delete", actions.remove);
    // Has to come after the entries are added, since it judges by whether there are some.
    button->setEnabled(!menu->isEmpty());
    // popup(), not exec(): no nested event loop.
    QObject::connect(button, &QToolButton::clicked, menu,
                     [button, menu] { ui::popUpUnder(menu, button); });
    return button;
}

// What a click on the row does names it when the post has no title.
QString rowName(const MarketingPost &post) { return post.title.isEmpty() ? i18n::tr("common.view") : post.title; }

// The radius of 20 is half the fixed size of 40, which turns the square label into a circle. The
// icon has the full colour, the fill the same colour at 12 % opacity.
QLabel *megaphone(const QColor &color)
{
    auto *circle = new QLabel;
    circle->setFixedSize(40, 40);
    circle->setAlignment(Qt::AlignCenter);
    circle->setPixmap(icons::icon(QStringLiteral("campaign"), color).pixmap(20, 20));
    circle->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 20px; }")
                              .arg(theme::css(theme::withOpacity(color, 0.12))));
    return circle;
}

} // namespace

// Built on first use and then shared, so the returned reference stays valid. statusColor() has an
// entry for each of these codes; one added here alone would show in the draft's grey.
const QStringList &postStatuses()
{
    static const QStringList statuses = {QStringLiteral("draft"), QStringLiteral("scheduled"), QStringLiteral("published"),
                                         QStringLiteral("failed"), QStringLiteral("cancelled")};
    return statuses;
}

// The form's type choice is filled from this list, and a new post starts as "text", so that code
// has to stay in it.
const QStringList &postTypes()
{
    static const QStringList types = {QStringLiteral("text"),  QStringLiteral("image"), QStringLiteral("video"),
                                      QStringLiteral("carousel"), QStringLiteral("story"), QStringLiteral("reel"),
                                      QStringLiteral("link")};
    return types;
}

// Each tile pairs a category code with the name of its icon. The list is built once and handed out
// by reference.
const QList<marketing_screens::AiTileDef> &aiCategories()
{
    static const QList<marketing_screens::AiTileDef> tiles{
        {QStringLiteral("product_launch"), QStringLiteral("rocket_launch")},
        {QStringLiteral("promotional"), QStringLiteral("campaign")},
        {QStringLiteral("educational"), QStringLiteral("school")},
        {QStringLiteral("event"), QStringLiteral("event")},
        {QStringLiteral("company_news"), QStringLiteral("newspaper")},
        {QStringLiteral("customer_story"), QStringLiteral("favorite_border")},
        {QStringLiteral("tips_tricks"), QStringLiteral("lightbulb")},
        {QStringLiteral("behind_scenes"), QStringLiteral("videocam")},
        {QStringLiteral("contest"), QStringLiteral("emoji_events")},
        {QStringLiteral("poll"), QStringLiteral("bar_chart")},
        {QStringLiteral("quote"), QStringLiteral("format_quote")},
        {QStringLiteral("trending"), QStringLiteral("whatshot")},
        {QStringLiteral("seasonal"), QStringLiteral("card_giftcard")},
        {QStringLiteral("milestone"), QStringLiteral("flag")},
        {QStringLiteral("team_culture"), QStringLiteral("groups")},
        {QStringLiteral("testimonial"), QStringLiteral("star_border")},
        {QStringLiteral("how_to"), QStringLiteral("format_list_numbered")},
        {QStringLiteral("industry_news"), QStringLiteral("business")},
        {QStringLiteral("announcement"), QStringLiteral("volume_up")},
        {QStringLiteral("special_offer"), QStringLiteral("local_offer")}};
    return tiles;
}

// An unknown or empty status gets the draft's grey instead of an invalid colour, so the pill, the
// card's megaphone and the detail sheet still have something to paint with.
QColor statusColor(const QString &status)
{
    static const QHash<QString, QColor> colors = {{QStringLiteral("draft"), kMaterialGrey},
                                                  {QStringLiteral("scheduled"), QColor::fromRgb(0xFF9800)},
                                                  {QStringLiteral("published"), QColor::fromRgb(0x4CAF50)},
                                                  {QStringLiteral("failed"), QColor::fromRgb(0xF44336)},
                                                  {QStringLiteral("cancelled"), QColor::fromRgb(0x607D8B)}};
    return colors.value(status, kMaterialGrey);
}

// The form passes this function and typeLabel() by address to its choices, so a changed signature
// has to be followed up there.
QString statusLabel(const QString &status) { return i18n::codeLabel(QStringLiteral("post."), status); }

// Types have a longer prefix of their own, which keeps them apart from the status codes under
// "post.".
QString typeLabel(const QString &type) { return i18n::codeLabel(QStringLiteral("post.type."), type); }

// The name is put in lower case first, so "YouTube" finds "youtube"; keys added to the table must
// be lower case too. A platform without an entry gets "public".
QString platformIcon(const QString &platform)
{
    static const QHash<QString, QString> glyphs = {
        {QStringLiteral("facebook"), QStringLiteral("facebook")},  {QStringLiteral("instagram"), QStringLiteral("photo_camera")},
        {QStringLiteral("twitter"), QStringLiteral("alternate_email")}, {QStringLiteral("linkedin"), QStringLiteral("work")},
        {QStringLiteral("youtube"), QStringLiteral("play_circle_outline")}, {QStringLiteral("tiktok"), QStringLiteral("music_note")},
        {QStringLiteral("pinterest"), QStringLiteral("push_pin")}};
    return glyphs.value(platform.toLower(), QStringLiteral("public"));
}

QWidget *platformIcons(const QStringList &platforms)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("postPlatforms"));
    auto *row = ui::bareRow(box, 4);
    // mid() copes with shorter lists and cuts longer ones: of seven platforms the first five are
    // shown and the last two dropped without a mark. An empty list gives an empty box, which still
    // fills its place in the row.
    for (const QString &platform : platforms.mid(0, kMaxPlatformIcons)) {
        QLabel *icon = iconLabel(platformIcon(platform), T::muted, 16);
        icon->setObjectName(QStringLiteral("postPlatform"));
        const QString label = social_platforms::platformLabel(platform);
        icon->setToolTip(ui::plainToolTip(label));
        icon->setAccessibleName(label);
        row->addWidget(icon);
    }
    // cell() looks for this Fixed policy and then gives the box no stretch, so the icons stay
    // together at the left.
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return box;
}

QWidget *wideHeader()
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("postsWideHeader"));
    // Needed for a plain QWidget to paint the fill and the bottom line of its style sheet.
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("#postsWideHeader { background: %1; border-bottom: 1px solid %2; }")
                              .arg(theme::css(T::field), theme::css(T::border)));
    // The side margins of 14 and the zero spacing are the same as in wideRow(); changing them in
    // one place only would shift the headings off their columns.
    auto *row = ui::paddedRow(header, {14, 10, 14, 10}, 0);
    for (const PostColumn &column : kPostColumns) {
        QLabel *title = mutedLabel(i18n::tr(column.key).toUpper(), 11, QFont::Bold);
        // As in cell(), the text's own width is disregarded, so a long translated heading cannot
        // widen its column.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(title, column.flex);
    }
    return header;
}

QWidget *wideRow(const MarketingPost &post, const QStringList &platforms, int index, const RowActions &actions)
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("postRow"));
    frame->setAccessibleName(rowName(post));
    frame->setAttribute(Qt::WA_StyledBackground);
    // `index` serves only to stripe the table: rows 0, 2 and 4 get the card colour, rows 1, 3 and
    // 5 the field colour at half opacity.
    const QColor fill = index % 2 == 0 ? T::card : theme::withOpacity(T::field, 0.5);
    frame->setStyleSheet(QStringLiteral("#postRow { background: %1; }").arg(theme::css(fill)));
    frame->setFixedHeight(kWideRowHeight);
    auto *row = ui::paddedRow(frame, {14, 0, 14, 0}, 0);
    auto *title = new ClampText(post.title, 46);
    title->setObjectName(QStringLiteral("postTitle"));
    ElidedLabel *type = elidedLine(typeLabel(post.postType), 13, T::muted);
    auto *status = new Pill(statusLabel(post.status), statusColor(post.status), true);
    status->setObjectName(QStringLiteral("postStatus"));
    ElidedLabel *scheduled = elidedLine(shortDateOr(post.scheduledAt, post.publishedAt), 13, T::text);
    ElidedLabel *created = elidedLine(shortDateOr(post.createdAt), 13, T::muted);
    // Must have the order and the number of kPostColumns, because the loop below gives cell i the
    // stretch of column i. Only cell 6, the last, goes without the gap on its right.
    const std::array<QWidget *, 7> cells = {title, type, status, platformIcons(platforms), scheduled, created,
                                            actionButtons(post, actions)};
    for (size_t i = 0; i < cells.size(); ++i)
        row->addWidget(cell(cells[i], i + 1 == cells.size()), kPostColumns[i].flex);
    // A click on the row does the same as its view button. With the frame as context object, the
    // connection ends when the row is deleted.
    QObject::connect(HoverFeedback::attach(frame), &HoverFeedback::clicked, frame, actions.view);
    return frame;
}

// Leaves out the type and puts status, date and creator into one subtitle line, with the actions
// gathered in a menu. The status colour shows in the megaphone instead of a pill.
QWidget *cardTile(const MarketingPost &post, const QStringList &platforms, const RowActions &actions)
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("postCard"));
    frame->setAccessibleName(rowName(post));
    auto *row = ui::paddedRow(frame, {14, 8, 8, 8}, 12);
    const QColor color = statusColor(post.status);
    row->addWidget(megaphone(color));
    auto *texts = ui::columnIn(row, 2, 1);
    auto *titleLine = ui::rowIn(texts, 8);
    ElidedLabel *title = elidedLine(post.title, 14, T::text, QFont::DemiBold);
    title->setObjectName(QStringLiteral("postCardTitle"));
    // The stretch goes to the title, so on a narrow card it is the title that gets shortened while
    // the icons keep their width at the right.
    titleLine->addWidget(title, 1);
    titleLine->addWidget(platformIcons(platforms));
    QStringList parts{statusLabel(post.status)};
    // The publishing time comes first, then the scheduled one, then creation, so a post that was
    // scheduled and has gone out shows when it was published. The wide row asks for the scheduled
    // time first.
    const std::optional<QDateTime> when = post.publishedAt ? post.publishedAt : post.scheduledAt ? post.scheduledAt : post.createdAt;
    if (when)
        parts.append(i18n::fmtShortDate(*when));
    if (!post.creatorName.isEmpty())
        parts.append(post.creatorName);
    // Only the parts present are joined, so a missing date or creator leaves no stray separator;
    // with neither, the line is just the status.
    ElidedLabel *subtitle = elidedLine(parts.join(QStringLiteral(" · ")), 12.5, T::muted);
    subtitle->setObjectName(QStringLiteral("postCardSubtitle"));
    texts->addWidget(subtitle);
    row->addWidget(cardMenu(post, actions));
    QObject::connect(HoverFeedback::attach(frame, 10), &HoverFeedback::clicked, frame, actions.view);
    return frame;
}

} // namespace marketing_posts
