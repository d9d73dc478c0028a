/*
 * Shows a form in a modal, posts what was chosen in it and hands the reply back to the awaiting
 * caller. A tile click sets selectedKey_, Generate runs the generate() coroutine, and refresh()
 * derives the state of the widgets from selectedKey_, generating_ and errorText_, so it has to
 * follow each change to them. A success closes the route with the reply, which comes out of
 * showAiGenerateModal() and then generateWithAi(). A failure leaves the modal open with its text
 * shown, ready for another try.
 */
#include "widgets/ai_generate_modal.h"

#include "areas/marketing/ai_generation.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/growing_text_edit.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "ui/width_grid.h"
#include "utils/detached.h"
#include "utils/json_metatype.h"
#include "widgets/ai_tile.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr double kAiModalWidth = 720;
// At the modal's full 720 px the side margins of 22 leave 676: four tiles with their gaps need 4 *
// 128 + 3 * 10 = 542, five need 680, so a row holds at most four.
constexpr int kAiTileWidth = 128;
constexpr int kAiTileHeight = 84;
constexpr int kAiTileGap = 10;

class AiGenerateModal final : public QWidget
{
public:
    AiGenerateModal(marketing_screens::AiGenerateOptions options, QWidget *parent)
        : QWidget(parent), options_(std::move(options))
    {
        setObjectName(QStringLiteral("aiGenerateModal"));
        setRouteTitle(this, options_.title);
        auto *column = ui::paddedColumn(this, {22, 18, 22, 20}, 12);
        column->addLayout(header());
        QLabel *subtitle = mutedLabel(options_.subtitle, 13);
        subtitle->setWordWrap(true);
        column->addWidget(subtitle);
        column->addWidget(tiles());
        info_ = new GrowingTextEdit(2, 3);
        info_->setObjectName(QStringLiteral("aiInfo"));
        info_->setPlaceholderText(options_.infoHint);
        column->addWidget(ui::labeled(i18n::tr("mkt2.additionalInfo"), info_));
        error_ = plainLabel(QString(), 12.5);
        error_->setObjectName(QStringLiteral("aiError"));
        error_->setWordWrap(true);
        error_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(palette::red)));
        column->addWidget(error_);
        column->addWidget(progress());
        generate_ = new QPushButton(icons::icon(QStringLiteral("auto_awesome"), QColor(Qt::white)),
                                    i18n::tr("mkt2.generate"));
        generate_->setObjectName(QStringLiteral("aiGenerate"));
        generate_->setAccessibleName(generate_->text());
        connect(generate_, &QPushButton::clicked, this, [this] { utils::detached(generate(), "AI generate"); });
        column->addWidget(generate_);
        // Comes last because it dereferences the widgets made above, in header() and in
        // progress(). With no tile chosen yet it leaves Generate disabled and the error and the
        // busy bar hidden.
        refresh();
    }

private:
    QHBoxLayout *header()
    {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(iconLabel(QStringLiteral("auto_awesome"), palette::violet, 20));
        QLabel *title = plainLabel(options_.title, 17, QFont::DemiBold);
        title->setObjectName(QStringLiteral("aiTitle"));
        title->setWordWrap(true);
        row->addWidget(title, 1);
        close_ = responsive::routeCloseButton(QStringLiteral("aiClose"), 20, this);
        row->addWidget(close_, 0, Qt::AlignTop);
        return row;
    }

    QWidget *tiles()
    {
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("aiTiles"));
        // The tiles share the row out between them: as many as fit, none narrower than its least.
        auto *grid = new WidthGridLayout(WidthGridLayout::fitting(kAiTileWidth, kAiTileGap, int(options_.tiles.size())),
                                         kAiTileGap, box);
        for (const marketing_screens::AiTileDef &def : options_.tiles) {
            auto *tile = new AiTile(QStringLiteral("aiTile_") + def.key, def.icon, i18n::tr(options_.labelPrefix + def.key));
            tile->setMinimumWidth(kAiTileWidth);
            tile->setFixedHeight(kAiTileHeight);
            // The key is copied into the lambda. refresh() then sets the check of each tile from
            // selectedKey_, which unticks the one chosen before and keeps a tile ticked when it is
            // clicked twice.
            connect(tile, &QAbstractButton::clicked, this, [this, key = def.key] {
                selectedKey_ = key;
                refresh();
            });
            tiles_.append({def.key, tile});
            grid->addWidget(tile);
        }
        return box;
    }

    QWidget *progress()
    {
        busy_ = new QWidget;
        busy_->setObjectName(QStringLiteral("aiBusy"));
        auto *column = ui::bareColumn(busy_, 6);
        auto *bar = new QProgressBar;
        // An empty range turns the bar into a moving busy indicator, as the progress of the
        // request is not known.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedHeight(3);
        bar->setAccessibleName(i18n::tr("mkt2.generating"));
        column->addWidget(bar);
        column->addWidget(mutedLabel(i18n::tr("mkt2.generating"), 12.5), 0, Qt::AlignHCenter);
        return busy_;
    }

    void refresh()
    {
        for (const auto &[key, tile] : std::as_const(tiles_)) {
            tile->setChecked(selectedKey_ && *selectedKey_ == key);
            tile->setEnabled(!generating_);
        }
        info_->setEnabled(!generating_);
        close_->setEnabled(!generating_);
        error_->setText(errorText_);
        error_->setVisible(!errorText_.isEmpty());
        busy_->setVisible(generating_);
        generate_->setEnabled(selectedKey_.has_value() && !generating_);
        // A click outside or Escape must not drop a generation under way.
        holdRoute(this, generating_);
    }

    QCoro::Task<> generate()
    {
        // Keeps a second request from starting and guarantees the key that is dereferenced for the
        // body below.
        if (!selectedKey_ || generating_)
            co_return;
        generating_ = true;
        errorText_.clear();
        refresh();
        const Json body = ai_generation::body(options_.bodyKey, *selectedKey_, info_->toPlainText());
        // The modal can be destroyed while the request is under way, so after the await no member
        // may be touched until `self` has been checked.
        QPointer self(this);
        Fetched<Json> reply = co_await ai_generation::generate(options_.endpoint, body);
        if (!self)
            co_return;
        generating_ = false;
        if (reply.ok()) {
            // With generating_ already false, this lifts the hold on the route before the route is
            // closed.
            refresh();
            responsive::closeRoute(this, QVariant::fromValue(reply.value));
            co_return;
        }
        // The chosen tile and the typed text stay as they were, so the user can press Generate
        // again; the next run clears this text first.
        errorText_ = *reply.failure;
        refresh();
    }

    marketing_screens::AiGenerateOptions options_;
    // None until the first tile click; a choice can be changed but not taken back.
    std::optional<QString> selectedKey_;
    bool generating_ = false;
    QString errorText_;
    QList<std::pair<QString, AiTile *>> tiles_;
    GrowingTextEdit *info_ = nullptr;
    QLabel *error_ = nullptr;
    QWidget *busy_ = nullptr;
    QToolButton *close_ = nullptr;
    QPushButton *generate_ = nullptr;
};

} // namespace

namespace marketing_screens {

QCoro::Task<std::optional<Json>> showAiGenerateModal(QWidget *context, AiGenerateOptions options)
{
    responsive::AppModalOptions modal;
    modal.maxWidth = kAiModalWidth;
    modal.showCloseButton = false;   // the header has its own
    // The builder owns the options and lives in this coroutine's frame, so it outlasts the await.
    // Each call copies them into a new modal.
    const responsive::ContentBuilder build = [options = std::move(options)](QWidget *parent) -> QWidget * {
        return new AiGenerateModal(options, parent);
    };
    co_return co_await responsive::showAppModal<Json>(context, build, modal);
}

QCoro::Task<std::optional<Json>> generateWithAi(QWidget *context, AiGenerateOptions options)
{
    // Taken before the await, since the screen behind the modal may be destroyed while it is open;
    // the raw `context` may be used afterwards only if this is still set.
    const QPointer<QWidget> guard(context);
    std::optional<Json> reply = co_await showAiGenerateModal(context, std::move(options));
    if (!reply || !guard)
        co_return std::nullopt;
    SnackBar::enqueue(context, i18n::tr("mkt2.generated"));
    co_return reply;
}

} // namespace marketing_screens
