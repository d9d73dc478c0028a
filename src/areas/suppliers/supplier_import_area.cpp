/*
 * Carries an import from the chosen destination and file to a finished job. preview() uploads the
 * file, and takePreview() stores the reply with its batch id, which names the batch in the later
 * commit and job query paths. commit() first previews again if the mapping, policy, mode or sheet
 * moved since, then posts the batch and either finishes at once or lets the timer run pollOnce()
 * until the job ends or the attempts run out. busy_ spans each such run, and changed() tells
 * listeners to read the state anew. Coroutines hold a QPointer to the area and check it after a
 * wait before touching members.
 */
#include "areas/suppliers/supplier_import_area.h"

#include "api/api_exception.h"
#include "api/fetched.h"
#include "areas/suppliers/supplier_requests.h"
#include "i18n/i18n.h"
#include "models/suppliers.h"
#include "state/app_state.h"
#include "utils/detached.h"

#include <QFileInfo>
#include <QPointer>
#include <QUrl>

using namespace supplier_import;

namespace {

const QString kPreviewPath = QStringLiteral("/company/suppliers/imports/preview");
// Ends in a slash because jobPath() appends the batch id directly.
const QString kImports = QStringLiteral("/company/suppliers/imports/");

// The text of a reply whose data is not the object it must be.
const QString kWrongForm = QStringLiteral("Unexpected server response");

// A decimal integer, or null when the text is none.
Json integerOrNull(const std::optional<QString> &text)
{
    // ok stays false when there is no text, so a missing value and an unreadable one both give
    // null: "57" becomes the number 57, while "" and "__new__" become null.
    bool ok = false;
    const qint64 value = text ? text->toLongLong(&ok, 10) : 0;
    return ok ? Json(value) : Json();
}

} // namespace

SupplierImportArea::SupplierImportArea(QObject *parent, Timings timings)
    : QObject(parent), timings_(timings), supplierLoads_([this] { Q_EMIT changed(); }),
      priceListLoads_([this] { Q_EMIT changed(); })
{
    // Single shot, so the next wait begins only when pollOnce() restarts the timer after its
    // reply; two job queries never overlap, however slow the server is.
    pollTimer_.setSingleShot(true);
    pollTimer_.setInterval(timings_.pollGap);
    connect(&pollTimer_, &QTimer::timeout, this, [this] { utils::detached(pollOnce(), "import job query"); });
}

SupplierImportArea::~SupplierImportArea()
{
    pollTimer_.stop();
}

void SupplierImportArea::start()
{
    // The right can only switch publishing off here; a user who has it keeps the current setting.
    if (!AppState::userCan(QStringLiteral("supplier_prices.publish")))
        publish_ = false;
    supplierLoads_.start([this](utils::LatestLoad::Ticket ticket) { return fetchSuppliers(std::move(ticket)); },
                         "import suppliers");
}

QCoro::Task<> SupplierImportArea::fetchSuppliers(utils::LatestLoad::Ticket ticket)
{
    // The area may be destroyed while the request is on its way. The pointer is then null, and the
    // coroutine must leave without reading a member.
    QPointer self(this);
    // One page of at most 1000 active suppliers is asked for, and no further page follows.
    const Query query{{QStringLiteral("status"), QStringLiteral("active")},
                      {QStringLiteral("page"), QStringLiteral("1")},
                      {QStringLiteral("limit"), QStringLiteral("1000")}};
    const std::optional<Json> reply = co_await api::quietReply(supplier_common::supGet(QStringLiteral("/company/suppliers"), query));
    // The choice then offers only its first entry.
    if (!reply)
        co_return;
    if (!self || !ticket.current())
        co_return;
    // Cleared only now that a usable, current reply is in hand, so a failed load leaves the former
    // list in place.
    suppliers_.clear();
    for (const Json &row : supplier_common::supList(*reply))
        suppliers_.append(SupplierChoice::fromJson(row));
}

void SupplierImportArea::chooseSupplier(const QString &id)
{
    supplierId_ = id;
    // The lists and the choice belong to the former supplier, so they go before the new load
    // starts; otherwise the old list's id could be sent with the new supplier's.
    priceLists_.clear();
    priceListChoice_.reset();
    if (id.isEmpty()) {
        // Lists still on their way belong to a supplier no longer chosen.
        priceListLoads_.cancel();
        Q_EMIT changed();
        return;
    }
    Q_EMIT changed();
    priceListLoads_.start([this, id](utils::LatestLoad::Ticket ticket) { return fetchPriceLists(id, std::move(ticket)); },
                          "supplier price lists");
}

// The id is taken by value because the coroutine outlives the call that started it; the copy in
// its frame is still valid after the wait.
QCoro::Task<> SupplierImportArea::fetchPriceLists(QString supplierId, utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    const QString path = QStringLiteral("/company/suppliers/") + supplierId + QStringLiteral("/price-lists");
    const std::optional<Json> reply = co_await api::quietReply(supplier_common::supGet(path));
    if (!reply)
        co_return;
    if (!self || !ticket.current() || supplierId_ != supplierId)
        co_return;
    priceLists_.clear();
    for (const Json &row : supplier_common::supList(*reply))
        priceLists_.append(SupplierPriceList::fromJson(row));
    // The supplier's default currency is taken over once its lists have arrived. Without a
    // default, or when the supplier is not among those loaded, currency_ stays as it was.
    for (const SupplierChoice &supplier : std::as_const(suppliers_)) {
        if (QString::number(supplier.id) != supplierId)
            continue;
        if (!supplier.defaultCurrency.isEmpty())
            currency_ = supplier.defaultCurrency;
        break;
    }
}

void SupplierImportArea::choosePriceList(const QString &choice)
{
    priceListChoice_ = choice;
    Q_EMIT changed();
}

void SupplierImportArea::setFile(const QString &path)
{
    const QFileInfo info(path);
    file_ = PickedFile{info.fileName(), info.size(), path};
    // The batch was made from the former file and must not be committed for this one; its sheet
    // names do not apply either.
    batchId_.reset();
    sheetNames_.clear();
    sheetName_.reset();
    Q_EMIT changed();
}

void SupplierImportArea::setHeaderRowText(const QString &text)
{
    // Blanks around the number are ignored: " 3 " gives 3, while "" and "abc" give 1.
    bool ok = false;
    const int row = text.trimmed().toInt(&ok);
    headerRow_ = ok ? row : 1;
}

void SupplierImportArea::setCurrency(const std::optional<QString> &currency)
{
    currency_ = currency.value_or(QStringLiteral("AMD"));
    Q_EMIT changed();
}

void SupplierImportArea::setSheetName(const QString &name)
{
    sheetName_ = name;
    Q_EMIT changed();
}

void SupplierImportArea::mapColumn(const QString &fieldKey, const QString &column)
{
    mapping_.set(fieldKey, column);
    Q_EMIT changed();
}

void SupplierImportArea::setDuplicatePolicy(const QString &policy)
{
    duplicatePolicy_ = policy;
    Q_EMIT changed();
}

void SupplierImportArea::setImportMode(const QString &mode)
{
    importMode_ = mode;
    Q_EMIT changed();
}

void SupplierImportArea::setPublish(bool publish)
{
    publish_ = publish;
    Q_EMIT changed();
}

void SupplierImportArea::back()
{
    step_ = 1;
    Q_EMIT changed();
}

void SupplierImportArea::reset()
{
    // The supplier, price list choice, currency, header row and import options are left alone, so
    // only a file has to be picked for the next import.
    file_.reset();
    batchId_.reset();
    preview_ = ImportPreview();
    // The emptied preview also counts as a new one, so whoever compares revisions notices that the
    // old rows are gone.
    ++previewRevision_;
    mapping_.clear();
    sheetNames_.clear();
    sheetName_.reset();
    result_.reset();
    step_ = 1;
    Q_EMIT changed();
}

std::optional<SupplierPriceList> SupplierImportArea::selectedPriceList() const
{
    if (!priceListChoice_ || priceListChoice_->isEmpty() || *priceListChoice_ == kNewPriceList)
        return std::nullopt;
    for (const SupplierPriceList &list : priceLists_) {
        if (QString::number(list.id) == *priceListChoice_)
            return list;
    }
    return std::nullopt;
}

bool SupplierImportArea::currencyLocked() const
{
    const std::optional<SupplierPriceList> list = selectedPriceList();
    return list && !list->currency.isEmpty();
}

// A list's own currency wins and is sent in capitals, so a list in "usd" gives "USD" even when
// currency_ is "AMD". Without one, currency_ is used as it stands.
QString SupplierImportArea::effectiveCurrency() const
{
    const std::optional<SupplierPriceList> list = selectedPriceList();
    return list && !list->currency.isEmpty() ? list->currency.toUpper() : currency_;
}

// Compares the mapping with the one the server applied, field by field over the known keys, and
// the options with the values takePreview() noted. A sheet name that is unset on one side only
// counts as a difference.
bool SupplierImportArea::mappingChanged() const
{
    for (const QString &key : fieldKeys()) {
        if (preview_.appliedMapping.value(key) != mapping_.value(key))
            return true;
    }
    return duplicatePolicy_ != previewedPolicy_ || importMode_ != previewedMode_ || sheetName_ != previewedSheet_;
}

Query SupplierImportArea::multipartFields() const
{
    Query fields{{QStringLiteral("supplier_id"), supplierId_.value_or(QString())},
                 {QStringLiteral("header_row"), QString::number(headerRow_)},
                 {QStringLiteral("currency"), effectiveCurrency()},
                 {QStringLiteral("duplicate_policy"), duplicatePolicy_},
                 {QStringLiteral("import_mode"), importMode_}};
    // An unset choice equals no text, so it passes both branches and neither price list field is
    // sent. A new list travels by name, an existing one by id.
    if (priceListChoice_ == kNewPriceList)
        fields.append({QStringLiteral("price_list_name"), newPriceListName_.trimmed()});
    else if (priceListChoice_ && !priceListChoice_->isEmpty())
        fields.append({QStringLiteral("price_list_id"), *priceListChoice_});
    if (sheetName_ && !sheetName_->isEmpty())
        fields.append({QStringLiteral("sheet_name"), *sheetName_});
    // Left out while no column is mapped, as on a first upload.
    if (!mapping_.isEmpty())
        fields.append({QStringLiteral("mapping"), QString::fromUtf8(json::dump(mapping_.toJson()))});
    return fields;
}

Json SupplierImportArea::commitBody() const
{
    Json options = Json::object();
    options["duplicate_policy"] = duplicatePolicy_;
    options["import_mode"] = importMode_;
    options["currency"] = effectiveCurrency();
    options["publish"] = publish_;
    options["sheet_name"] = sheetName_ ? Json(*sheetName_) : Json();
    options["header_row"] = headerRow_;
    const bool newList = priceListChoice_ == kNewPriceList;
    Json body = Json::object();
    body["mapping"] = mapping_.toJson();
    body["options"] = options;
    body["supplier_id"] = integerOrNull(supplierId_);
    // Either the id or the name is filled, never both: choice "57" gives price_list_id 57 and a
    // null name, a new list gives a null id and its trimmed name.
    body["price_list_id"] = newList ? Json() : integerOrNull(priceListChoice_);
    body["price_list_name"] = newList ? Json(newPriceListName_.trimmed()) : Json();
    // Each option is sent twice, inside "options" and again at the top level. The option keys
    // differ from the five set above, so the copy overwrites none of them.
    for (auto it = options.begin(); it != options.end(); ++it)
        body[it.key()] = it.value();
    return body;
}

QStringList SupplierImportArea::mappingProblems() const { return validateMapping(mapping_); }

// The qualified name is needed: inside the class, the plain name would find this method instead of
// the free function.
QStringList SupplierImportArea::ignoredColumns() const { return supplier_import::ignoredColumns(preview_.headers, mapping_); }

// Checks in a fixed order and reports only the first gap; with no supplier and no file, the text
// is about the supplier.
std::optional<QString> SupplierImportArea::destinationProblem() const
{
    if (!supplierId_ || supplierId_->isEmpty())
        return i18n::tr("sup.imp_supplier_required");
    if (!priceListChoice_ || priceListChoice_->isEmpty())
        return i18n::tr("sup.imp_price_list_required");
    if (*priceListChoice_ == kNewPriceList && newPriceListName_.trimmed().isEmpty())
        return i18n::tr("sup.imp_new_price_list_required");
    if (!file_)
        return i18n::tr("sup.imp_file_required");
    return std::nullopt;
}

QString SupplierImportArea::failureText(const std::exception &failure)
{
    // Only an ApiException carries a server code. A code without a known text falls through to the
    // server's own message.
    if (const auto *api = dynamic_cast<const ApiException *>(&failure)) {
        if (api->code) {
            if (const std::optional<QString> known = errorCodeText(*api->code))
                return *known;
        }
        return api->error;
    }
    return QString::fromUtf8(failure.what());
}

QCoro::Task<Json> SupplierImportArea::runPreview()
{
    const Query fields = multipartFields();
    const QList<UploadPart> files{UploadPart{QStringLiteral("file"), file_ ? file_->path : QString(), std::nullopt}};
    co_return co_await supplier_common::supUpload(kPreviewPath, fields, files);
}

// The sheet the server says it read wins, and a lone sheet is chosen by itself. With several
// sheets and none named, the current choice stays.
void SupplierImportArea::populateSheets(const ImportPreview &preview)
{
    sheetNames_ = preview.sheetNames;
    if (!preview.sheetName.isEmpty())
        sheetName_ = preview.sheetName;
    else if (sheetNames_.size() == 1)
        sheetName_ = sheetNames_.first();
}

std::optional<QString> SupplierImportArea::takePreview(const Json &reply, const QString &missingBatchKey,
                                                       bool rebuildMapping)
{
    // Both checks come before any member is changed, so an unusable reply leaves the former
    // preview, batch and mapping intact.
    std::optional<ImportPreview> fresh = ImportPreview::fromReply(reply);
    if (!fresh)
        return kWrongForm;
    if (fresh->batchId.isEmpty())
        return i18n::tr(missingBatchKey);
    // The card shows what this preview found; a commit's fresh preview keeps the user's mapping.
    preview_ = std::move(*fresh);
    ++previewRevision_;
    batchId_ = preview_.batchId;
    previewedPolicy_ = duplicatePolicy_;
    previewedMode_ = importMode_;
    populateSheets(preview_);
    // Noted after populateSheets(), which may have just set the sheet name. Noted earlier, the
    // server's own choice would look like a user's change and make commit() preview again.
    previewedSheet_ = sheetName_;
    if (rebuildMapping)
        mapping_ = buildMapping(preview_);
    return std::nullopt;
}

void SupplierImportArea::setBusy(bool busy)
{
    busy_ = busy;
    Q_EMIT changed();
}

// Nothing is awaited between the test and the set, so two calls on the area's thread cannot both
// get in. A caller that gets true must end through endWork() or finish(), or the area stays busy.
bool SupplierImportArea::beginWork()
{
    if (busy_)
        return false;
    setBusy(true);
    return true;
}

QCoro::Task<std::optional<QString>> SupplierImportArea::preview()
{
    // Checked before the area turns busy, so this early return has nothing to undo. A call made
    // while busy also returns no text, just as a success does.
    if (std::optional<QString> problem = destinationProblem())
        co_return problem;
    QPointer self(this);
    if (!beginWork())
        co_return std::nullopt;
    std::optional<QString> failure;
    try {
        const Json reply = co_await runPreview();
        if (!self)
            co_return std::nullopt;
        failure = takePreview(reply, QStringLiteral("sup.imp_missing_batch"), true);
        if (!failure)
            step_ = 2;
    } catch (const std::exception &e) {
        failure = failureText(e);
    }
    if (!self)
        co_return std::nullopt;
    co_return endWork(failure, QStringLiteral("sup.imp_preview_failed_x"));
}

std::optional<QString> SupplierImportArea::endWork(const std::optional<QString> &failure, const QString &textKey)
{
    setBusy(false);
    if (!failure)
        return std::nullopt;
    return i18n::trv(textKey, {{QStringLiteral("e"), *failure}});
}

// Percent-encodes the batch id so that it stays one path segment: "a/b" ends the path as "a%2Fb".
// The characters !*'() are kept as they are, besides those the encoding never touches.
QString SupplierImportArea::jobPath() const
{
    return kImports + QString::fromLatin1(QUrl::toPercentEncoding(batchId_.value_or(QString()), "!*'()"));
}

QCoro::Task<std::optional<QString>> SupplierImportArea::commit()
{
    const QStringList problems = mappingProblems();
    if (!problems.isEmpty())
        co_return problems.first();
    QPointer self(this);
    if (!beginWork())
        co_return std::nullopt;
    std::optional<QString> failure;
    try {
        if (mappingChanged()) {
            const Json reply = co_await runPreview();
            if (!self)
                co_return std::nullopt;
            // Passing false keeps the user's mapping, which is what is about to be committed.
            failure = takePreview(reply, QStringLiteral("sup.imp_no_batch"), false);
        }
        if (!failure) {
            // Body and path are built only after a possible second preview, since that one may
            // have replaced batchId_ and the sheet name.
            const Json body = commitBody();
            const QString path = jobPath() + QStringLiteral("/commit");
            const Json reply = co_await supplier_common::supPost(path, body);
            if (!self)
                co_return std::nullopt;
            const Json &data = supplier_common::supData(reply);
            if (!data.is_object()) {
                failure = kWrongForm;
            } else {
                const ImportJob job = ImportJob::fromJson(data);
                // The job goes on at the server: the reply is kept as the result to show if the
                // queries run out, and commit() returns no text while the area stays busy until
                // finish().
                if (job.status == u"processing" || job.status == u"queued") {
                    // Busy until the job's queries end.
                    pendingJob_ = job;
                    polls_ = 0;
                    pollTimer_.start();
                    co_return std::nullopt;
                }
                // Unfinished is asked first, so a job in some other unfinished state is shown as
                // still processing without being queried.
                finish(job, job.unfinished() ? Outcome::stillProcessing : job.failed() ? Outcome::failed : Outcome::complete);
                co_return std::nullopt;
            }
        }
    } catch (const std::exception &e) {
        failure = failureText(e);
    }
    if (!self)
        co_return std::nullopt;
    co_return endWork(failure, QStringLiteral("sup.imp_failed_x"));
}

// Makes one query and then either finishes or sets the timer again. With the default timings, the
// last of 12 queries goes out no sooner than 12 × 1200 ms = 14.4 s after the commit reply.
QCoro::Task<> SupplierImportArea::pollOnce()
{
    QPointer self(this);
    ++polls_;
    std::optional<ImportJob> ended;
    try {
        const QString path = jobPath();
        const Json reply = co_await supplier_common::supGet(path);
        const Json &data = supplier_common::supData(reply);
        // A reply without an object, or one with an unfinished job, leaves `ended` empty and uses
        // up an attempt, just as a failed query does.
        if (data.is_object()) {
            ImportJob job = ImportJob::fromJson(data);
            if (!job.unfinished())
                ended = std::move(job);
        }
    } catch (const std::exception &) {
        // A failed query counts as an attempt; the next one follows.
    }
    if (!self)
        co_return;
    // The end is looked at before the count, so a job that ends on the last allowed query still
    // shows its real result.
    if (ended)
        finish(*ended, ended->failed() ? Outcome::failed : Outcome::complete);
    else if (polls_ >= timings_.pollAttempts)
        finish(pendingJob_, Outcome::stillProcessing);
    else
        pollTimer_.start();
}

// Sets everything before the one signal, so a listener that sees step 3 also finds the result, its
// outcome and an area that is free again.
void SupplierImportArea::finish(const ImportJob &job, Outcome outcome)
{
    result_ = job;
    outcome_ = outcome;
    step_ = 3;
    busy_ = false;
    Q_EMIT changed();
}
