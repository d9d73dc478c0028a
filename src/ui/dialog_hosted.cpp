/*
 * Holds a form in a column layout, and answers `of` by climbing the parent chain, the widget
 * included; null gives false.
 */
#include "ui/dialog_hosted.h"

#include "ui/boxes.h"

#include <QVBoxLayout>

DialogHosted::DialogHosted(QWidget *parent) : QWidget(parent)
{
    ui::bareColumn(this);
}

void DialogHosted::setForm(QWidget *form)
{
    layout()->addWidget(form);
}

bool DialogHosted::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<const DialogHosted *>(w))
            return true;
    }
    return false;
}
