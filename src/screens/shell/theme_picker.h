#pragma once

#include "screens/shell/shell_parts.h"

namespace shell {

// The theme button: its icon tells light, "dark" or another dark theme.
class ThemePicker final : public IconButton
{
public:
    explicit ThemePicker(QWidget *parent = nullptr);

    void refresh();

private:
    void openMenu();
};

} // namespace shell
