#pragma once

#include <QString>

namespace ui {

// A tooltip that shows `text` as it is: tooltips guess rich text, so the text is
// escaped and marked up once.
inline QString plainToolTip(const QString &text)
{
    if (text.isEmpty())
        return text;
    return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped()
           + QStringLiteral("</p>");
}

} // namespace ui
