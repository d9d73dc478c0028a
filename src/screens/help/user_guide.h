#pragma once
// The user guide page: a static overview of the application's main areas, one
// collapsible card per area, in the current language. It loads nothing.

#include <QWidget>

class GuideScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit GuideScreen(QWidget *parent = nullptr);
};
