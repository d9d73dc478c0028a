#pragma once

#include "state/app_state.h"

// What the application state needs from the widget side: the theme, the
// navigation icons and the picture cache.
class GuiStateServices final : public AppStateServices
{
public:
    QString applyTheme(const QString &name) override;
    void loadCachedNavIcons() override;
    QCoro::Task<bool> refreshNavIcons() override;
    void clearNavIcons() override;
    void evictImage(const QString &url) override;
};
