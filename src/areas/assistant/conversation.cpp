/*
 * Builds the history sent with a message, recognises confirm words, cleans titles and restored
 * texts, and places the chat window. The functions hold no state apart from constant word and
 * pattern tables, so each result depends on the arguments and, for an untitled chat, on the
 * translation. windowPlace() and defaultTopLeft() both take the window's size from floatingSize(),
 * which keeps the default corner and the final rectangle in agreement.
 */
#include "areas/assistant/conversation.h"

#include "i18n/i18n.h"
#include "models/readers.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace ai_chat {

namespace {

constexpr int kCompactWidth = 700;
constexpr int kHistoryCap = 10;
constexpr int kTitleLength = 60;

QSize floatingSize(QSize area)
{
    // An area of 1280 x 800 gives a width of min(1232, 1010) = 1010 and a height of min(720, 670)
    // = 670. The 130 margin decides the height up to an area 1300 high, the 0.9 share above that.
    const int width = std::min(area.width() - 48, 1010);
    const int height = int(std::min(0.9 * area.height(), double(area.height() - 130)));
    return {width, height};
}

} // namespace

Json historyEntry(const QString &role, const QString &text)
{
    Json part = Json::object();
    part["text"] = text;
    Json entry = Json::object();
    entry["role"] = role;
    entry["parts"] = Json::array({part});
    return entry;
}

Json safeHistory(const Json &history)
{
    Json out = Json::array();
    const size_t size = history.is_array() ? history.size() : 0;
    // With 13 entries the window starts at index 3. Anything that is not an array counts as empty.
    size_t from = size > kHistoryCap ? size - kHistoryCap : 0;
    // The cut may land on a reply, so entries before the first "user" one are skipped too. With no
    // "user" entry in the window the result is an empty array.
    while (from < size && models::asString(models::member(history[from], "role")) != u"user")
        ++from;
    for (size_t i = from; i < size; ++i)
        out.push_back(history[i]);
    return out;
}

bool isConfirmWord(const QString &text)
{
    static const QStringList words = {
        QStringLiteral("ayo"),     QStringLiteral("այո"),  QStringLiteral("yes"),  QStringLiteral("ha"),
        QStringLiteral("հա"),      QStringLiteral("confirm"), QStringLiteral("ok"), QStringLiteral("okay"),
        QStringLiteral("հաստատ"), QStringLiteral("հաստատել"), QStringLiteral("agree"),
    };
    // The comparison is with the whole text: "Yes" matches after lowering, "yes please" does not.
    return words.contains(text.toLower());
}

QString sessionTitle(const QString &firstUserMessage)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    QString title = QString(firstUserMessage).remove(tag);
    // Tags are gone before the length is measured, so markup does not use up the 60 characters.
    if (title.size() > kTitleLength)
        title.truncate(kTitleLength);
    return title.trimmed().isEmpty() ? i18n::tr("ai.untitledChat") : title;
}

QString restoredText(const QString &message)
{
    static const QRegularExpression marker(QStringLiteral("\\[Executed actions[^\\]]*\\]"));
    return QString(message).remove(marker).trimmed();
}

QPointF defaultTopLeft(QSize area)
{
    const QSize size = floatingSize(area);
    // For 1280 x 800 the window is 1010 x 670, which puts the corner at x = 1280 - 1010 - 24 = 246
    // and y = 800 - 670 - 96 = 34.
    return {double(area.width() - size.width() - 24), double(area.height() - size.height() - 96)};
}

WindowPlace windowPlace(QSize area, bool fullscreen, std::optional<QPointF> dragOffset)
{
    if (fullscreen || area.width() < kCompactWidth)
        return {QRect(QPoint(0, 0), area), true};
    const QSize size = floatingSize(area);
    const QPointF corner = dragOffset.value_or(defaultTopLeft(area));
    // The max with 0 keeps the upper bound from falling below the lower one, which std::clamp
    // requires. A drag past an edge stops at that edge.
    const double x = std::clamp(corner.x(), 0.0, double(std::max(area.width() - size.width(), 0)));
    const double y = std::clamp(corner.y(), 0.0, double(std::max(area.height() - size.height(), 0)));
    return {QRect(QPoint(qRound(x), qRound(y)), size), false};
}

} // namespace ai_chat
