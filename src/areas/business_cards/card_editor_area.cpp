/*
 * Holds the working state of one card: the preview address, the stored card and the values found
 * in its code. What is typed stays with the opener and is read through a callback when a request
 * needs it. Previews go through a LatestLoad, so replies that were overtaken are dropped. For the
 * fields, loadCard() comes first, then setFieldValue() changes values, and editedCode() writes
 * them into the stored code; saving is a separate step that the caller takes.
 */
#include "areas/business_cards/card_editor_area.h"

#include "api/api_client.h"
#include "areas/business_cards/business_cards_area.h"
#include "i18n/i18n.h"
#include "models/readers.h"

#include <QPointer>

using card_fields::Field;

// The callback is kept and called later, so whatever it captures must live as long as previews and
// saves can be asked for.
CardEditorArea::CardEditorArea(PayloadSource payload, QObject *parent)
    : QObject(parent), payload_(std::move(payload))
{
}

void CardEditorArea::refreshPreview()
{
    previews_.start([this](utils::LatestLoad::Ticket ticket) { return fetchPreview(std::move(ticket)); },
                    "business card preview");
}

QCoro::Task<> CardEditorArea::fetchPreview(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    // Read when the fetch runs, before the first wait, so the request carries the text of that
    // moment.
    const Json body = payload_().body();
    QCoro::Task<Json> request = ApiClient::instance().post(business_cards::kPreviewPath, body);
    std::optional<QString> url;
    // Tells a reply without an address, which clears the preview, from a failed request, which
    // keeps the old one.
    bool answered = false;
    try {
        const Json reply = co_await std::move(request);
        const QString text = models::textAt(reply, "url");
        if (!text.isEmpty())
            url = ApiClient::instance().publicUrl(text);
        answered = true;
    } catch (const std::exception &) {
        // A failed preview leaves the one shown.
    }
    if (!self || !ticket.current())
        co_return;
    if (answered)
        previewUrl_ = url;
    // Emitted after a failure too, although the address is then unchanged.
    Q_EMIT previewChanged();
}

QCoro::Task<std::optional<QString>> CardEditorArea::save(std::optional<qint64> id, std::optional<CardPayload> typed)
{
    const QString path = id ? business_cards::cardPath(*id) : business_cards::kCardsPath;
    // Path and body are made before the wait and no member is used after it, so the save needs no
    // guard against the area being destroyed.
    const Json body = (typed ? *typed : payload_()).body();
    try {
        co_await api::putOrPost(id.has_value(), path, body);
    } catch (const ApiException &e) {
        // A code that slugMessage() knows gives its own wording; any other refusal shows the
        // server's text.
        co_return business_cards::slugMessage(e.code).value_or(e.error);
    }
    co_return std::nullopt;
}

QCoro::Task<Fetched<QString>> CardEditorArea::uploadImage(QString filePath)
{
    Fetched<QString> url;
    QCoro::Task<Json> request = ApiClient::instance().uploadFile(business_cards::kUploadPath, filePath);
    try {
        const Json reply = co_await std::move(request);
        url.value = models::textAt(reply, "url");
        // An answer without an address is of no use to the caller, so it counts as a failure.
        if (url.value.isEmpty())
            url.failure = i18n::tr("common.error");
    } catch (const ApiException &e) {
        url.failure = e.error;
    }
    co_return url;
}

QCoro::Task<std::optional<QString>> CardEditorArea::loadCard(qint64 id)
{
    QPointer self(this);
    QCoro::Task<Json> request = ApiClient::instance().get(business_cards::cardPath(id));
    try {
        const Json reply = co_await std::move(request);
        // With the area gone there is nothing to fill in, and the caller gets the same empty
        // result as after a success.
        if (!self)
            co_return std::nullopt;
        const Json &data = models::member(reply, "data");
        // Thrown inside the try, so a malformed reply ends as failure text like a failed request.
        if (!data.is_object())
            throw models::FormatError("the card is not an object");
        CardPayload card = CardPayload::fromJson(data);
        // Extracted before the card is moved from, and before card_ is set: if the extraction
        // throws, the old card and its old fields both stay.
        fields_ = card_fields::Extractor::extractAll(card_fields::CardCode{card.html, card.css, card.js});
        card_ = std::move(card);
    } catch (const std::exception &e) {
        co_return api::failureText(e);
    }
    co_return std::nullopt;
}

const CardPayload &CardEditorArea::card() const
{
    // Static, so the reference returned before a load stays valid.
    static const CardPayload kNone{};
    return card_ ? *card_ : kNone;
}

bool CardEditorArea::setFieldValue(int index, const QString &value)
{
    for (Field &field : fields_) {
        // Matches the field's own index, not its place in the list. False also comes back when no
        // field has that index.
        if (field.index == index && field.value != value) {
            field.value = value;
            return true;
        }
    }
    return false;
}

card_fields::CardCode CardEditorArea::editedCode() const
{
    using card_fields::Subst::apply;
    // Starts from the stored code on every call and not from an earlier result, so repeated edits
    // do not pile up.
    const CardPayload &stored = card();
    return {apply(fields_, stored.html, card_fields::Subst::kHtml), apply(fields_, stored.css, card_fields::Subst::kCss),
            apply(fields_, stored.js, card_fields::Subst::kJs)};
}
