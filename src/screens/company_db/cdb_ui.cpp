#include "screens/company_db/cdb_ui.h"

#include "i18n/i18n.h"
#include "i18n/strings_contacts2.h"
#include "theme.h"
#include "ui/icons.h"

#include <QFrame>
#include <QLabel>
#include <QLayout>

namespace cdb_ui {

QString text(const char *key)
{
    const QString k = QString::fromLatin1(key);
    return k.startsWith(u"cdb2.") || k.startsWith(u"c2.") ? strings_contacts2::tr2(k) : i18n::tr(k);
}

QFrame *card(QLayout *content)
{
    auto *frame = new QFrame;
    frame->setProperty("kind", QStringLiteral("card"));
    content->setContentsMargins(16, 14, 16, 14);
    frame->setLayout(content);
    return frame;
}

QLabel *label(const QString &text, double pixels, QFont::Weight weight)
{
    auto *l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setFont(theme::font(pixels, weight));
    return l;
}

QLabel *mutedLabel(const QString &text, double pixels)
{
    QLabel *l = label(text, pixels);
    l->setProperty("kind", QStringLiteral("muted"));
    return l;
}

QLabel *iconLabel(const QString &icon, const QColor &color, int pixels)
{
    auto *l = new QLabel;
    l->setPixmap(icons::icon(icon, color).pixmap(pixels, pixels));
    l->setFixedSize(pixels, pixels);
    l->setProperty("iconName", icon);
    return l;
}

} // namespace cdb_ui
