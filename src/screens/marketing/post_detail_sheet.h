#pragma once
// The read-only sheet of one marketing post: what it is and how it did, its
// content and hashtags, and (with the right) the way into its edit form.

#include "models/marketing_post.h"

#include <QCoroTask>
#include <QString>

class QWidget;

namespace post_detail {

// A hashtag as a chip shows it: with one "#" in front.
QString hashtagText(const QString &tag);

// Shows the sheet; true when its edit button closed it.
QCoro::Task<bool> open(QWidget *context, MarketingPost post, bool canEdit);

} // namespace post_detail
