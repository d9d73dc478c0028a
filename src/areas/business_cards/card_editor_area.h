#pragma once
// One business card being edited, by the code editor or by the fields dialog:
// its live preview (the server renders what is typed and answers with an
// address; only the reply to the latest request counts), its save with the
// server's refusals in words, a picture uploaded for it, and for the fields
// dialog the stored card with the values found in its code, edited values
// written back into the code they came from.

#include "api/request_types.h"
#include "models/business_card.h"
#include "models/card_fields.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class CardEditorArea final : public QObject
{
    Q_OBJECT
public:
    // What is typed, read when a preview request goes out.
    using PayloadSource = std::function<CardPayload()>;

    explicit CardEditorArea(PayloadSource payload, QObject *parent = nullptr);

    // ---- Preview
    // None until the first counted reply, and after one without an address.
    const std::optional<QString> &previewUrl() const { return previewUrl_; }
    // A preview of what is typed now; a reply to an older request is dropped.
    void refreshPreview();

    // ---- Save and upload
    // Creates a card without `id`, else changes it; the refusal in words.
    // `typed`: the payload already read for the checks (none: read it now).
    QCoro::Task<std::optional<QString>> save(std::optional<qint64> id, std::optional<CardPayload> typed = std::nullopt);
    // The address the server gives an uploaded picture, as it gives it.
    static QCoro::Task<Fetched<QString>> uploadImage(QString filePath);

    // ---- The stored card and its values (fields dialog)
    // Loads the card and finds its values; the failure's text, or nothing.
    QCoro::Task<std::optional<QString>> loadCard(qint64 id);
    bool isLoaded() const { return card_.has_value(); }
    // The loaded card, as stored.
    const CardPayload &card() const;
    const QList<card_fields::Field> &fields() const { return fields_; }
    // Sets a field's value (by its index); false when it was that already.
    bool setFieldValue(int index, const QString &value);
    // The stored code with the edited values written in (empty before the load).
    card_fields::CardCode editedCode() const;

Q_SIGNALS:
    void previewChanged();

private:
    QCoro::Task<> fetchPreview(utils::LatestLoad::Ticket ticket);

    PayloadSource payload_;
    std::optional<QString> previewUrl_;
    utils::LatestLoad previews_;
    std::optional<CardPayload> card_;
    QList<card_fields::Field> fields_;
};
