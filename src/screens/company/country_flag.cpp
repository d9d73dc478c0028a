#include "screens/company/country_flag.h"

#include "areas/company/setting_card_loads.h"
#include "theme.h"
#include "ui/network_image.h"
#include "ui/plain_label.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel *codeBox(const QString &code, QSize size)
{
    QLabel *box = mutedLabel(code, 8, QFont::Bold);
    box->setAlignment(Qt::AlignCenter);
    box->setFixedSize(size);
    return box;
}

} // namespace

CountryFlag::CountryFlag(QString code, int width, int height, QWidget *parent)
    : QWidget(parent), code_(code.toUpper())
{
    const QSize size(width, height);
    setFixedSize(size);
    setObjectName(QStringLiteral("countryFlag-") + code_);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const QUrl url = setting_card_loads::flagUrl(code_);
    if (url.isEmpty()) {
        layout->addWidget(codeBox(code_, size));
        return;
    }
    NetworkImageOptions options;
    options.radius = 2;
    options.description = code_;
    auto *picture = new NetworkImage(url, size, options);
    picture->setPlaceholder(codeBox(code_, size));
    picture->setFallback(codeBox(code_, size));
    layout->addWidget(picture);
}
