// The bounded JSON parse, then every model read from the value: whatever the
// bytes, reading ends with a model or a format error.
#include "models/activity_entry.h"
#include "models/agent.h"
#include "models/archived_contact.h"
#include "models/assistant.h"
#include "models/automation.h"
#include "models/autonumber.h"
#include "models/bootstrap.h"
#include "models/bulk_message.h"
#include "models/campaign.h"
#include "models/call.h"
#include "models/communication.h"
#include "models/company_db.h"
#include "models/company_profile.h"
#include "models/contact.h"
#include "models/custom_field.h"
#include "models/custom_field_row.h"
#include "models/custom_form.h"
#include "models/email.h"
#include "models/location.h"
#include "models/lookup.h"
#include "models/marketing_post.h"
#include "models/message_template.h"
#include "models/notification.h"
#include "models/paged.h"
#include "models/pbx.h"
#include "models/product.h"
#include "models/readers.h"
#include "models/records.h"
#include "models/report.h"
#include "models/send_job.h"
#include "models/social_account.h"
#include "models/social_inbox.h"
#include "models/task.h"
#include "models/roles.h"
#include "models/team.h"
#include "models/team_chat.h"
#include "models/warehouse.h"

#include <cstddef>
#include <cstdint>

namespace {

// Reads one value as one model and drops the result, since only the way reading ends matters. Each
// use has its own handler, so a refusal by one model does not keep the next from running. A
// FormatError counts as a normal end; another exception type passes through readAll and the entry
// point, neither of which catches it, and the fuzzer reports it as a crash.
template <typename Model>
void read(const Json &value)
{
    try {
        (void)Model::fromJson(value);
    } catch (const models::FormatError &) {
        // A structure the model refuses: the expected outcome for bad input.
    }
}

// Goes past construction to the labels, lookups and merges computed from the models. The calls
// share one fate: the first FormatError ends the pass and skips what stands below it, so a new
// call that often refuses its input costs the least coverage near the end. The caller must catch
// FormatError, as readAll does.
void readDerived(const Json &value)
{
    // User and Contact come first, so a value that either of them refuses reaches none of the
    // calls further down.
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
    (void)ChatConversation::fromJson(value).shownName();
    (void)ChatContact::fromJson(value).shownName();
    (void)ChatMessage::fromJson(value).senderName();
    (void)UploadedFile::fromJson(value).shownName();
    (void)AutomationRuns::fromReply(value);
    // A list row reads its number under the kind's key; an address under a prefix.
    (void)RecordRow::fromJson(value, "order_number").isRefundable();
    (void)PostalAddress::fromJson(value, QStringLiteral("delivery_"));
    (void)automationChoices(value);
    (void)ChatEvent::fromSocket(QStringLiteral("typing"), value);
    // The filter is given the conversation's own platform and its own last message in lower case,
    // so both terms come from the same input. A fixed search word would rarely meet a match in
    // random bytes.
    const SocialConversation conversation = SocialConversation::fromJson(value);
    (void)conversation.displayName();
    (void)conversation.passes(conversation.platform, conversation.lastMessage.toLower());
    (void)SocialComment::fromJson(value).authorInitial();
    (void)socialSyncTarget({SocialAccount::fromJson(value)}, QString::number(SocialAccount::fromJson(value).id));
    (void)SendJob::fromJson(value).percent();
    (void)SocialAccountTotals::of({SocialAccountRow::fromJson(value)});
    (void)socialCommentSyncText(value);
    (void)socialFullSyncText(value);
    (void)CdbCategories::fromReply(value);
    (void)ContactCampaign::fromJson(value);
    (void)FinanceSummary::fromJson(value);
    (void)DuplicateCheck::fromReply(value);
    (void)CdbCompany::fromJson(value);
    (void)cdb::citiesFromReply(value);
    (void)NotificationRow::fromNotification(value).isDone();
    (void)NotificationRow::fromScheduledAction(value).isDone();
    (void)StockItem::fromJson(value).isLow();
    (void)TaskItem::fromServer(value).isReadOnly();
    (void)TaskDetail::of(TaskItem::fromJson(value), value);
    (void)Warehouse::fromJson(value).title();
    (void)PickOption::user(value);
    (void)PickOption::warehouse(value);
    (void)ChangeBatchItem::listOf(value);
    (void)AutomationFields::fromJson(value).find(QStringLiteral("custom"), QStringLiteral("key"));
    (void)CustomFieldValues::fromJson(value).mergedWith(value);
    (void)SocialAccountDetail::fromJson(value).texts.find(QStringLiteral("bot_token"));
    (void)SocialCredentials::fromJson(value).extraConfig.find(QStringLiteral("base_url"));
    (void)SocialConnectOffer::facebook(value);
    (void)SocialConnectOffer::whatsAppCoexistence(value);
    (void)SocialConnectOffer::instagramLogin(value);
    // A history entry of either kind, and the merge with every filter set.
    (void)CommunicationEntry::fromSocialMessage(value).sender();
    (void)communications::merge(value, models::member(value, "data"),
                                {.search = QStringLiteral("a"), .channel = QStringLiteral("other"),
                                 .type = QStringLiteral("inbound"), .day = QStringLiteral("2026-01-01")});
}

// Offers the same value to the models whatever its shape; it is passed by const reference, so one
// reader cannot change what the next one sees. The order of the read lines is therefore free. A
// call that can refuse its input needs read or a try of its own, because nothing above this
// function catches.
void readAll(const Json &value)
{
    read<Agent>(value);
    read<AgentCatalog>(value);
    read<AgentUser>(value);
    read<AgentRun>(value);
    read<CampaignRow>(value);
    read<ChatSessionRow>(value);
    read<AssistantReply>(value);
    read<ChangeBatchResult>(value);
    read<User>(value);
    read<Company>(value);
    read<ContactStatus>(value);
    read<LeadSource>(value);
    read<Bootstrap>(value);
    // Contact::fromJson meets the value by three routes: alone here, as the row reader handed to
    // Paged at the end, and in readDerived, where its names and assignees are asked for too.
    read<Contact>(value);
    read<Interaction>(value);
    read<TaskItem>(value);
    read<ScheduledAction>(value);
    read<Product>(value);
    read<ProductCategory>(value);
    read<CallItem>(value);
    read<AutomationItem>(value);
    read<AutomationRunResult>(value);
    read<AutomationRunStats>(value);
    read<AutomationRun>(value);
    read<AutomationActionOutcome>(value);
    read<AutomationField>(value);
    read<ReportRow>(value);
    read<ReportRun>(value);
    read<ReportBlock>(value);
    read<ReportSchedule>(value);
    read<ReportUser>(value);
    read<AiTurn>(value);
    (void)models::dataRows(value, &ReportSchedule::fromJson);
    read<CallStats>(value);
    read<AutonumberCounter>(value);
    read<CustomFieldRow>(value);
    (void)autonumber::countersOf(value);
    (void)autonumber::peekedCode(value);
    // Only an object is handed to contactRow: {"id":1} goes in, while [{"id":1}], a bare 7 and
    // null pass it by.
    if (value.is_object())
        (void)lookup::contactRow(value);
    read<PbxAccount>(value);
    read<PbxRule>(value);
    read<AppNotification>(value);
    read<CompanyProfile>(value);
    read<EmailThread>(value);
    read<EmailMessage>(value);
    read<EmailAccount>(value);
    read<EmailAttachment>(value);
    read<EmailStats>(value);
    read<EmailAccountRecord>(value);
    read<EmailConnectionTest>(value);
    read<EmailRule>(value);
    read<MarketingPost>(value);
    read<LocationPhone>(value);
    read<LocationItem>(value);
    read<Warehouse>(value);
    read<WarehouseFigures>(value);
    read<StockItem>(value);
    read<StockMovement>(value);
    read<StockTransfer>(value);
    read<SeedableProduct>(value);
    read<SeedResult>(value);
    read<TeamUser>(value);
    read<UserTeam>(value);
    read<RoleRow>(value);
    read<RoleTemplate>(value);
    read<PermissionCategory>(value);
    (void)roles::catalogueOf(value);
    (void)roles::idsOf(value);
    read<RequestItem>(value);
    read<RequestRecord>(value);
    read<ArchivedContact>(value);
    read<CommunicationEntry>(value);
    read<CommunicationAttachment>(value);
    read<ActivityEntry>(value);
    read<OrderItem>(value);
    read<OrderRecord>(value);
    read<RecordStatus>(value);
    read<CustomerSummary>(value);
    read<RecordChoice>(value);
    read<PaymentLine>(value);
    read<OrderLine>(value);
    read<DeliveryRecord>(value);
    read<TransactionRecord>(value);
    read<RecordDetail>(value);
    read<RecordDetailLine>(value);
    read<CustomFieldDef>(value);
    read<CustomFormMenuItem>(value);
    read<CustomFormField>(value);
    read<CustomForm>(value);
    read<CustomFormRecord>(value);
    // The page is read from the top of the value here, while fuzz_custom_form_readers.cpp reads it
    // from the reply's "data" member, so the two targets need differently shaped inputs to get
    // equally deep.
    read<CustomFormRecordsPage>(value);
    read<CustomFormMapPoint>(value);
    read<ChatMember>(value);
    read<ChatConversation>(value);
    read<ChatUser>(value);
    read<ChatContact>(value);
    read<ChatAttachment>(value);
    read<ChatReaction>(value);
    read<ChatMessage>(value);
    read<SocialAccount>(value);
    read<SocialContact>(value);
    read<SocialConversation>(value);
    read<SocialMessage>(value);
    read<SocialComment>(value);
    read<SocialMessageStats>(value);
    read<SocialCommentStats>(value);
    read<SocialSyncResult>(value);
    read<MessageTemplate>(value);
    read<SendJob>(value);
    read<SendJobBreakdown>(value);
    read<SendJobDetail>(value);
    read<SendJobRecipient>(value);
    read<SenderAccount>(value);
    read<BulkPreview>(value);
    read<BulkFailure>(value);
    read<BulkSendResult>(value);
    read<SocialAccountRow>(value);
    read<SocialRule>(value);
    // One handler covers both steps, so a value that Paged refuses never gets to readDerived. The
    // derived pass stands last because a refusal inside it would skip anything placed after it in
    // this block.
    try {
        (void)Paged<Contact>::fromJson(value, &Contact::fromJson);
        readDerived(value);
    } catch (const models::FormatError &) {
    }
}

} // namespace

// The fuzzer calls this many times in one process, so state kept between calls would make a
// failure hard to repeat from its input alone. Here the parsed value lives for one call only.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The input has no terminating zero, so its length is passed along; zero bytes inside it are
    // kept and reach the parser.
    const Json value = json::parse(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    // Broken JSON such as {"a": comes back as a discarded value and stops here. Valid JSON that is
    // no object, such as 7 or [], goes on, so the readers must cope with scalars and lists at the
    // top level.
    if (value.is_discarded())
        return 0;
    (void)models::textForm(value);
    (void)json::dump(value);
    readAll(value);
    // Zero is returned for refused values as well, which leaves them eligible for the corpus;
    // libFuzzer takes -1 as the sign to keep an input out.
    return 0;
}
