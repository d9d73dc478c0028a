#pragma once
// The entrance to the company's web tools: one large card per tool the user
// may use, in centred rows, each opening its tool's page. Holds no data and
// asks the server nothing.

#include <QList>
#include <QString>
#include <QWidget>

class HubCard;
class HubCardGrid;
class QHBoxLayout;
class QVariantAnimation;

// The web tools the hub can lead to, in its order.
enum class WebTool { dynamicWebsite, pageBuilder, businessCards };

namespace website_hub {

// The tools whose pages the client has; the hub offers only these.
QList<WebTool> builtTools();
// The page a tool opens and the permissions that show its card (any one suffices).
QString pageOf(WebTool tool);
QStringList permissionsOf(WebTool tool);

// How the cards sit in `width` px: the columns (at most the cards' count, 1
// to 3) and every card's width, 320 to 460 px (one column: the width, at most 460).
struct CardsGeometry {
    int columns = 1;
    int cardWidth = 0;
};
CardsGeometry cardsGeometry(int width, int cardCount);

} // namespace website_hub

class WebsiteHubScreen final : public QWidget
{
    Q_OBJECT
public:
    // `tools`: those the hub may offer (the built ones, unless a test asks for others).
    explicit WebsiteHubScreen(QList<WebTool> tools = website_hub::builtTools(), QWidget *parent = nullptr);

    // The cards shown to the signed-in user, in order.
    QList<HubCard *> cards() const;
    HubCardGrid *grid() const { return grid_; }

private:
    void showCards();

    QList<WebTool> tools_;
    HubCardGrid *grid_;
};

// One tool's card: its gradient tile and icon, title, text and feature lines,
// and "Open". Over it the card lifts a little, its border and the glow of its
// accent behind the top right corner brighten, and the arrow moves out, all
// in 180 ms; a click (or Enter) opens the tool's page.
class HubCard final : public QWidget
{
    Q_OBJECT
public:
    HubCard(WebTool tool, QWidget *parent = nullptr);

    WebTool tool() const { return tool_; }
    // How far the hover look has come: 0 at rest, 1 fully hovered.
    double hover() const { return hover_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void hoverChanged();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void animateTo(double target);
    void setHover(double hover);

    WebTool tool_;
    QVariantAnimation *animation_;
    double hover_ = 0;
    QHBoxLayout *openRow_ = nullptr;
};

// The hub's rows of cards: centred, 22 px apart, as wide as
// website_hub::cardsGeometry says for the width inside its room for shadows;
// it paints the soft shadow of each hovered card under it.
class HubCardGrid final : public QWidget
{
    Q_OBJECT
public:
    // The room left beside the rows for the shadows of the outer cards.
    static constexpr int kShadowRoom = 28;

    explicit HubCardGrid(QWidget *parent = nullptr);

    // Takes the cards (deleting those shown before).
    void setCards(const QList<HubCard *> &cards);
    const QList<HubCard *> &cards() const { return cards_; }
    // The width the cards' rows may take.
    int availableWidth() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Places the cards for `width` (or only measures); returns the height taken.
    int arrange(int width, bool place) const;
    QRect shadowRect(const HubCard *card) const;

    QList<HubCard *> cards_;
};
