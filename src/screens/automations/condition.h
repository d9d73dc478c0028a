#pragma once
// The view of an automation's SQL condition told in plain words (see
// condition_info.h for how it is read).

#include "screens/automations/condition_info.h"

#include <QString>
#include <QWidget>

// The description above a collapsed copy of the raw SQL; a blank condition
// says that every contact is targeted.
class AutConditionView final : public QWidget
{
    Q_OBJECT
public:
    AutConditionView(const QString &sql, bool compact, QWidget *parent = nullptr);
};
