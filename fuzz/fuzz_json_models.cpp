// The bounded JSON parse, then every model read from the value: whatever the
// bytes, reading ends with a model or a format error.
#include "models/bootstrap.h"
#include "models/call.h"
#include "models/contact.h"
#include "models/custom_field.h"
#include "models/custom_form.h"
#include "models/email.h"
#include "models/location.h"
#include "models/marketing_post.h"
#include "models/notification.h"
#include "models/paged.h"
#include "models/pbx.h"
#include "models/product.h"
#include "models/readers.h"
#include "models/records.h"
#include "models/task.h"
#include "models/team.h"

#include <cstddef>
#include <cstdint>

namespace {

template <typename Model>
void read(const Json &value)
{
    try {
        (void)Model::fromJson(value);
    } catch (const models::FormatError &) {
        // A structure the model refuses: the expected outcome for bad input.
    }
}

void readDerived(const Json &value)
{
    const User user = User::fromJson(value);
    (void)user.fullName();
    (void)user.initials();
    (void)user.displayRole();
    const Contact contact = Contact::fromJson(value);
    (void)contact.fullName();
    (void)contact.initials();
    (void)contact.displayAssignees();
    (void)EmailMessage::fromJson(value).displayBody();
    (void)CallItem::fromJson(value).durationLabel();
    // An analysis sent as text is parsed again, bounded by the same depth limit.
    (void)CallDetail::fromJson(value);
    (void)LiveCall::fromJson(value).elapsed(QDateTime::currentDateTime());
    (void)PbxNumber::fromJson(value).assignedName({});
    (void)CustomFieldDef::isAutoCode(value);
    // The custom field values may be text holding JSON; the media are walked for pictures.
    const Product product = Product::fromJson(value);
    (void)product.imagePaths();
    (void)product.customValue(QStringLiteral("color"));
}

void readAll(const Json &value)
{
    read<User>(value);
    read<Company>(value);
    read<ContactStatus>(value);
    read<LeadSource>(value);
    read<Bootstrap>(value);
    read<Contact>(value);
    read<Interaction>(value);
    read<TaskItem>(value);
    read<ScheduledAction>(value);
    read<Product>(value);
    read<ProductCategory>(value);
    read<CallItem>(value);
    read<CallStats>(value);
    read<PbxAccount>(value);
    read<PbxRule>(value);
    read<AppNotification>(value);
    read<EmailThread>(value);
    read<EmailMessage>(value);
    read<EmailAccount>(value);
    read<MarketingPost>(value);
    read<LocationPhone>(value);
    read<LocationItem>(value);
    read<TeamUser>(value);
    read<UserTeam>(value);
    read<RequestItem>(value);
    read<RequestRecord>(value);
    read<OrderItem>(value);
    read<OrderRecord>(value);
    read<CustomFieldDef>(value);
    read<CustomFormMenuItem>(value);
    read<CustomFormField>(value);
    read<CustomForm>(value);
    read<CustomFormRecord>(value);
    read<CustomFormRecordsPage>(value);
    read<CustomFormMapPoint>(value);
    try {
        (void)Paged<Contact>::fromJson(value, &Contact::fromJson);
        readDerived(value);
    } catch (const models::FormatError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Json value = json::parse(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (value.is_discarded())
        return 0;
    (void)models::textForm(value);
    (void)json::dump(value);
    readAll(value);
    return 0;
}
