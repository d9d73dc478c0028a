/*
 * Shows one marketing post read-only in an app modal and reports whether the user asked to edit
 * it. open() suspends on the modal, whose builder makes a PostSheet from a copy of the post; the
 * sheet stacks a header, a body of titled boxes and a footer. The answer travels back as an
 * optional bool: the edit button closes with true, and a modal that ends without a value counts as
 * false. Nothing is loaded or saved here, and opening the edit form is left to the caller.
 */
#include "screens/marketing/post_detail_sheet.h"

#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "screens/marketing/post_rows.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "ui/rounded_box.h"
#include "widgets/entity_list.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace post_detail {
namespace {

// Measured on the SectionPair itself, not on the window. A sheet 720 wide leaves 680 after the
// body's side margins of 20, so the boxes stand side by side; one of 540 leaves 500 and they
// stack.
constexpr int kSideBySide = 520;

// One colour makes the whole pill: full strength for the text, 12 % opacity for the background.
// `padding` goes into the sheet as it stands, so it has to be valid style-sheet lengths such as
// "3px 10px".
QString chipSheet(const QColor &color, const char *padding)
{
    return QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; padding: %3; }")
        .arg(theme::css(color), theme::css(theme::withOpacity(color, 0.12)), QLatin1String(padding));
}

// A titled box of label and value rows; the value of `highlightRow` (when a
// colour is given) is a pill in that colour.
class DetailSection final : public QFrame
{
public:
    struct Row {
        QString label;
        QString value;
    };

    // `highlightRow` counts from 0 in `rows`; -1 or a missing colour gives no pill. A child goes
    // below the rows and is owned by this frame once the layout has it; with no rows it stands
    // right under the title.
    DetailSection(const QString &title, const QList<Row> &rows, int highlightRow = -1,
                  std::optional<QColor> highlightColor = std::nullopt, QWidget *child = nullptr)
    {
        setObjectName(QStringLiteral("postSection"));
        setAccessibleName(title);
        ui::styleRoundedBox(this, T::card, T::border, 12);
        auto *column = ui::paddedColumn(this, {14, 12, 14, 12}, 0);
        column->addWidget(mutedLabel(title.toUpper(), 11.5, QFont::Bold));
        column->addSpacing(10);
        for (int i = 0; i < rows.size(); ++i) {
            auto *line = ui::rowIn(column, 8);
            QLabel *label = mutedLabel(rows[i].label, 13);
            label->setWordWrap(true);
            line->addWidget(label, 4);
            QLabel *value = wrappedLabel(rows[i].value, 13, QFont::DemiBold);
            value->setObjectName(QStringLiteral("postSectionValue"));
            value->setAccessibleName(rows[i].label);
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (i == highlightRow && highlightColor) {
                // The pill has to hug its text, so wrapping is off and the label sits in a holder
                // that takes the value's share of 6, with a stretch in front to push it to the
                // right edge. Put straight into the line, the label would fill that share and its
                // background with it.
                value->setWordWrap(false);
                value->setStyleSheet(chipSheet(*highlightColor, "3px 10px"));
                auto *holder = ui::rowIn(line, ui::kOwnersSpacing, 6);
                holder->addStretch();
                holder->addWidget(value);
            } else {
                line->addWidget(value, 6);
            }
            column->addSpacing(8);
        }
        if (child)
            column->addWidget(child);
    }
};

// Two sections side by side, equally wide and high, when there is room; else one under the other.
class SectionPair final : public QWidget
{
public:
    SectionPair(QWidget *first, QWidget *second)
    {
        box_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
        box_->setContentsMargins(0, 0, 0, 0);
        box_->setSpacing(12);
        box_->addWidget(first, 1);
        box_->addWidget(second, 1);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // Checked at each resize, so the pair turns as the sheet gets narrower or wider: 520 is
        // still side by side, 519 is stacked.
        box_->setDirection(width() >= kSideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    }

private:
    QBoxLayout *box_;
};

// The fallback is the caller's choice: the sheet shows a dash for a missing creation time but
// "N/A" for a post without a scheduled time.
QString dateTimeOr(const std::optional<QDateTime> &at, const QString &none)
{
    return at ? i18n::fmtDateTime(*at) : none;
}

// The flow layout wraps the chips onto further lines when the sheet is narrow.
QWidget *hashtagChips(const QStringList &tags)
{
    auto *chips = new QWidget;
    chips->setObjectName(QStringLiteral("postHashtagChips"));
    auto *flow = ui::paddedFlow(chips, {}, 6, 6);
    for (const QString &tag : tags) {
        QLabel *chip = plainLabel(hashtagText(tag), 12.5, QFont::DemiBold);
        chip->setObjectName(QStringLiteral("postHashtag"));
        chip->setStyleSheet(chipSheet(T::accent, "4px 10px"));
        flow->addWidget(chip);
    }
    return chips;
}

class PostSheet final : public QWidget
{
public:
    PostSheet(const MarketingPost &post, bool canEdit, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("postSheet"));
        auto *column = ui::bareColumn(this);
        column->addWidget(header());

        auto *body = new QWidget;
        auto *sections = ui::paddedColumn(body, {20, 16, 20, 16}, 12);
        const QColor color = marketing_posts::statusColor(post.status);
        // The 2 near the end is the status row's index counted from 0; a row inserted above it
        // means changing that number, or the pill lands on the wrong value.
        auto *info = new DetailSection(i18n::tr("mkt2.postInfo"),
                                       {{i18n::tr("mkt2.fTitle"), post.title},
                                        {i18n::tr("mkt2.fType"), marketing_posts::typeLabel(post.postType)},
                                        {i18n::tr("mkt2.fStatus"), marketing_posts::statusLabel(post.status)},
                                        {i18n::tr("mkt2.fCreated"), dateTimeOr(post.createdAt, i18n::kDash)},
                                        {i18n::tr("marketing.scheduledAt"), dateTimeOr(post.scheduledAt, QStringLiteral("N/A"))}},
                                       2, color);
        auto *performance = new DetailSection(i18n::tr("mkt2.performance"),
                                              {{i18n::tr("marketing.publications"), QString::number(post.publicationsCount)},
                                               {i18n::tr("marketing.reach"), QString::number(post.totalReach)},
                                               {i18n::tr("marketing.engagement"), QString::number(post.totalEngagement)},
                                               {i18n::tr("marketing.clicks"), QString::number(post.totalClicks)}});
        sections->addWidget(new SectionPair(info, performance));
        // Absent and empty content are treated alike: the box is left out instead of showing a
        // title with nothing below.
        if (const QString content = post.content.value_or(QString()); !content.isEmpty()) {
            QLabel *text = wrappedLabel(content, 13.5);
            text->setObjectName(QStringLiteral("postSheetContent"));
            text->setTextInteractionFlags(Qt::TextSelectableByMouse);
            sections->addWidget(new DetailSection(i18n::tr("mkt2.content"), {}, -1, std::nullopt, text));
        }
        if (!post.hashtags.isEmpty())
            sections->addWidget(new DetailSection(i18n::tr("mkt2.hashtags"), {}, -1, std::nullopt, hashtagChips(post.hashtags)));
        // Takes up the spare height, so the boxes stay at the top of a tall sheet instead of
        // spreading out.
        sections->addStretch();
        column->addWidget(body, 1);
        column->addWidget(footer(canEdit));
    }

private:
    QWidget *header()
    {
        auto *bar = new QWidget;
        bar->setObjectName(QStringLiteral("postSheetHeader"));
        // A plain QWidget does not paint a style-sheet border without this attribute. The id
        // selector below keeps the border off the child widgets.
        bar->setAttribute(Qt::WA_StyledBackground);
        bar->setStyleSheet(QStringLiteral("#postSheetHeader { border-bottom: 1px solid %1; }").arg(theme::css(T::border)));
        auto *line = new QHBoxLayout(bar);
        line->setContentsMargins(20, 14, 12, 14);
        line->addWidget(plainLabel(i18n::tr("mkt2.detailTitle"), 19, QFont::Bold), 1);
        line->addWidget(responsive::routeCloseButton(QStringLiteral("postSheetClose"), 20, this));
        return bar;
    }

    QWidget *footer(bool canEdit)
    {
        auto *bar = new QWidget;
        bar->setObjectName(QStringLiteral("postSheetFooter"));
        bar->setAttribute(Qt::WA_StyledBackground);
        bar->setStyleSheet(QStringLiteral("#postSheetFooter { border-top: 1px solid %1; }").arg(theme::css(T::border)));
        auto *line = new QHBoxLayout(bar);
        line->setContentsMargins(20, 12, 20, 12);
        line->addStretch();
        auto *close = new QPushButton(i18n::tr("common.close"));
        close->setObjectName(QStringLiteral("postSheetDone"));
        close->setProperty("variant", QStringLiteral("outlined"));
        // Keeps Enter from pressing the button when the sheet sits in a QDialog.
        close->setAutoDefault(false);
        // Passes no result, unlike the edit button, so open() falls back to false.
        connect(close, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
        line->addWidget(close);
        // Without the right the button is not built at all, so the sheet has no way to close with
        // true.
        if (canEdit) {
            auto *edit = new QPushButton(icons::icon(QStringLiteral("edit"), QColor(Qt::white)), i18n::tr("mkt2.editPost"));
            edit->setObjectName(QStringLiteral("postSheetEdit"));
            edit->setAutoDefault(false);
            connect(edit, &QPushButton::clicked, this, [this] { responsive::closeRoute(this, true); });
            line->addWidget(edit);
        }
        return bar;
    }
};

} // namespace

// "sale" becomes "#sale" and "#sale" stays as it is; an empty tag gives a lone "#".
QString hashtagText(const QString &tag) { return tag.startsWith(u'#') ? tag : u'#' + tag; }

// The post is taken by value because the coroutine goes on after the caller's expression has
// ended; a reference could dangle while the modal is open. The builder keeps a copy of its own.
QCoro::Task<bool> open(QWidget *context, MarketingPost post, bool canEdit)
{
    responsive::AppModalOptions options;
    options.maxWidth = 720;
    // The sheet's header brings its own close button, so the modal's would be a second one.
    options.showCloseButton = false;
    const responsive::ContentBuilder build = [post, canEdit](QWidget *parent) -> QWidget * {
        return new PostSheet(post, canEdit, parent);
    };
    const std::optional<bool> edit = co_await responsive::showAppModal<bool>(context, build, options);
    co_return edit.value_or(false);
}

} // namespace post_detail
