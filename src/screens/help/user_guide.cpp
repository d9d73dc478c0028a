/*
 * Builds a scrolling page of collapsible cards from a fixed table of icons and translation keys.
 * GuideScreen asks guideSections() for the translated texts once, in its constructor, and makes
 * one GuideCard of each section. A card keeps its own open state, so several can be open at a
 * time. Each click on a header goes through setOpen(), which keeps body, arrow and header in step.
 */
#include "screens/help/user_guide.h"

#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/glyph.h"
#include "ui/hover_feedback.h"
#include "ui/icons.h"
#include "ui/plain_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QList>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Holds finished texts, not keys: a card built from it keeps the language it was made in.
struct Section {
    QString icon;
    QString title;
    QString body;
};

// Translated on every call, so the texts follow the current language.
QList<Section> guideSections()
{
    // The table holds keys only, so it can be static while the translation happens on each call.
    // Its order is the order of the cards.
    static const struct {
        const char *icon;
        const char *titleKey;
        const char *bodyKey;
    } kSections[] = {
        {"home", "nav.dashboard", "guide.dashboard.body"},
        {"contacts", "nav.contacts", "guide.contacts.body"},
        {"handshake", "nav.customers", "guide.customers.body"},
        {"warehouse", "nav.warehouse", "guide.warehouse.body"},
        {"campaign", "nav.marketing", "guide.marketing.body"},
        {"forum", "nav.comms", "guide.comms.body"},
        {"bolt", "nav.automation", "guide.automation.body"},
        {"checklist", "nav.tasks", "guide.tasks.body"},
        {"perm_media", "nav.media", "guide.media.body"},
        {"business", "nav.company", "guide.company.body"},
    };
    QList<Section> sections;
    for (const auto &s : kSections) {
        sections.append({QString::fromLatin1(s.icon), i18n::tr(QString::fromLatin1(s.titleKey)),
                         i18n::tr(QString::fromLatin1(s.bodyKey))});
    }
    return sections;
}

// Wraps its text, so a long translation grows in height instead of widening the page.
QLabel *guideLabel(const QString &objectName, double px, QFont::Weight weight, QWidget *parent)
{
    QLabel *label = namedLabel(objectName, px, weight, parent);
    label->setWordWrap(true);
    return label;
}

// One area: a header that opens and closes the card, and the body under it.
class GuideCard final : public QFrame
{
public:
    GuideCard(const Section &section, QWidget *parent) : QFrame(parent)
    {
        setObjectName(QStringLiteral("guideCard"));
        setProperty("kind", QStringLiteral("card"));
        // Makes the icon name readable from outside as a dynamic property; the glyph below gets it
        // separately.
        setProperty("icon", section.icon);
        auto *column = ui::bareColumn(this);

        header_ = new QWidget(this);
        header_->setObjectName(QStringLiteral("guideCardHeader"));
        header_->setAccessibleName(section.title);
        auto *row = ui::paddedRow(header_, {16, 12, 16, 12}, 16);
        row->addWidget(new Glyph(section.icon, 24, &T::accent, header_));
        QLabel *title = guideLabel(QStringLiteral("guideCardTitle"), 14.5, QFont::Bold, header_);
        title->setText(section.title);
        row->addWidget(title, 1);
        arrow_ = new QLabel(header_);
        arrow_->setFixedSize(24, 24);
        row->addWidget(arrow_);
        column->addWidget(header_);
        // The whole header is the click target, not just the arrow. The feedback object must be
        // attached before setOpen() runs, since that looks it up again through
        // HoverFeedback::of().
        connect(HoverFeedback::attach(header_, 12, HoverFeedback::Role::expander), &HoverFeedback::clicked, this,
                [this] { setOpen(!open_); });

        // Rich text only for the line height: the body is escaped first.
        body_ = new QLabel(this);
        body_->setObjectName(QStringLiteral("guideCardBody"));
        body_->setTextFormat(Qt::RichText);
        // Escaping turns a text such as "A < B" into "A &lt; B", so it shows as written and cannot
        // open a tag.
        body_->setText(QStringLiteral("<div style=\"line-height: 145%;\">%1</div>").arg(section.body.toHtmlEscaped()));
        body_->setFont(theme::font(13.5));
        body_->setProperty("kind", QStringLiteral("muted"));
        body_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        body_->setWordWrap(true);
        body_->setContentsMargins(20, 0, 20, 16);
        // Gives assistive tools the bare text, without the markup and escapes of the label.
        body_->setAccessibleName(section.body);
        column->addWidget(body_);
        // Comes last because it uses the header, the arrow and the body; it also sets the first
        // arrow picture.
        setOpen(false);
    }

private:
    void setOpen(bool open)
    {
        open_ = open;
        body_->setVisible(open);
        header_->setProperty("expanded", open);
        HoverFeedback::of(header_)->setOn(open);
        // The arrow is a fixed picture, so it is drawn for the pixel ratio of the moment: at a
        // ratio of 2, the 24 px icon has 48 device pixels a side.
        const qreal ratio = devicePixelRatioF();
        arrow_->setPixmap(icons::icon(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), &T::muted)
                              .pixmap(QSize(24, 24), ratio));
    }

    QWidget *header_;
    QLabel *arrow_;
    QLabel *body_;
    bool open_ = false;
};

} // namespace

GuideScreen::GuideScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("guideScreen"));
    auto *page = ui::bareColumn(this);

    auto *header = ui::paddedRow(nullptr, {20, 18, 20, 0}, 8);
    header->addWidget(new Glyph(QStringLiteral("menu_book"), 22, &T::accent, this));
    QLabel *title = guideLabel(QStringLiteral("guideTitle"), 21, QFont::Bold, this);
    title->setText(i18n::tr(QStringLiteral("common.guide")));
    header->addWidget(title, 1);
    page->addLayout(header);

    auto *list = new QWidget;
    // The list has no parent yet; setWidget() below hands it to the scroll area, which then owns
    // it.
    auto *cards = ui::paddedColumn(list, {16, 16, 16, 16}, 10);
    for (const Section &section : guideSections())
        cards->addWidget(new GuideCard(section, list));
    // Takes the spare height, so closed cards stay at the top at their own height.
    cards->addStretch(1);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("guideList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    page->addWidget(scroll, 1);
}
