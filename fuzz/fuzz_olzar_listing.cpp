// What a marketplace page script returns, any bytes: decoded, read as a
// listing, its tiles mapped onto fields of every kind, and the prefill built;
// the same bytes as typed text for the item address.
#include "services/olzar_import.h"

#include <cstddef>
#include <cstdint>

namespace {

// One definition for each listed type name, with ids 1 to 6, so a tile can meet fields of
// different kinds.
const QList<CustomFieldDef> &definitions()
{
    // Built on the first call and then shared by later inputs; it is const, so no input can affect
    // the next.
    static const QList<CustomFieldDef> defs = [] {
        QList<CustomFieldDef> list;
        const char *const types[] = {"text", "number", "decimal", "select", "checkbox", "date"};
        qint64 id = 1;
        for (const char *type : types) {
            CustomFieldDef def;
            def.id = id++;
            def.fieldName = QString::fromLatin1(type) + QStringLiteral("_field");
            def.fieldLabel = QString::fromLatin1(type);
            def.fieldType = custom_field::parseType(QString::fromLatin1(type));
            def.options = {QStringLiteral("Brick"), QStringLiteral("Stone")};
            list.append(def);
        }
        return list;
    }();
    return defs;
}

} // namespace

// Each stage feeds the next, and input refused at one stage ends the run normally; a trap marks a
// broken promise between stages.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QString> address = OlzarImport::normalizeUrl(QString::fromUtf8(bytes));
    if (address && !address->startsWith(QStringLiteral("https://")))
        __builtin_trap();
    const Json raw = json::parse(bytes);
    if (raw.is_discarded())
        return 0;
    const std::optional<Json> map = OlzarImport::decodeScriptResult(raw);
    if (!map)
        return 0;
    std::optional<OnlineListing> listing;
    // A std::exception counts as a refusal here, which is wider than FormatError alone. The
    // listing is declared outside the block so that it outlives it.
    try {
        listing = OlzarImport::listingFromMap(*map);
    } catch (const std::exception &) {
        return 0;
    }
    if (!listing)
        return 0;
    if (listing->title.isEmpty() || listing->currency.isEmpty())
        __builtin_trap();
    const OlzarImport::AttrMapping mapped = OlzarImport::mapAttributes(listing->attrs, definitions());
    // At most one value per definition, so six here, however many tiles the listing has.
    if (!mapped.values.is_object() || mapped.values.size() > size_t(definitions().size()))
        __builtin_trap();
    // The title must reach the prefill's name unchanged.
    const ProductPrefill prefill = OlzarImport::buildPrefill(*listing, {}, mapped.values, mapped.leftover);
    if (prefill.name != listing->title)
        __builtin_trap();
    return 0;
}
