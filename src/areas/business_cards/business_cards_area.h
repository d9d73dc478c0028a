#pragma once
// The company's business cards in the order of the reply, with the base
// address of their public pages; a thumbnail address per card; a card deleted.
// The latest load wins.

#include "models/business_card.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class BusinessCardsArea final : public QObject
{
    Q_OBJECT
public:
    explicit BusinessCardsArea(QObject *parent = nullptr);

    const QList<BusinessCard> &cards() const { return list_.cards; }
    const std::optional<QString> &baseUrl() const { return list_.baseUrl; }
    bool isLoading() const { return loading_; }
    bool failed() const { return failed_; }
    // Read from the signed-in user at the start of every load.
    bool canManage() const { return canManage_; }

    // The list again; a reload asked for while one runs follows it.
    void reload();
    QCoro::Task<> load();

    // The public address of a card of this list.
    QString cardUrl(const QString &slug) const;
    // The address of a card's rendered preview, or none (any failure too).
    static QCoro::Task<std::optional<QString>> thumbnail(qint64 id);
    // Deletes a card, then loads the list again.
    QCoro::Task<std::optional<QString>> remove(qint64 id);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket);

    CardList list_;
    bool loading_ = true;
    bool failed_ = false;
    bool canManage_ = false;
    utils::LatestLoad loads_;
};

namespace business_cards {

inline const QString kCardsPath = QStringLiteral("/business-cards");
inline const QString kPreviewPath = QStringLiteral("/business-cards/preview");
inline const QString kUploadPath = QStringLiteral("/business-cards/upload-image");
// The right to create, change and delete cards.
inline const QString kManage = QStringLiteral("business_cards.manage");

QString cardPath(qint64 id);
// The server's origin, for the addresses of cards.
QString origin();

} // namespace business_cards
