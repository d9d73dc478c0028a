#pragma once

#include <QMenu>
#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace shell {

// The pop-up list of the theme and language pickers: header rows and option
// rows with a check on the current one, scrolling above a height limit.
class PickerMenu final : public QMenu
{
public:
    PickerMenu(QWidget *anchor, const QString &objectName, int minWidth, int maxHeight);

    void addHeader(const QString &text);
    void addOption(const QString &objectName, QWidget *leading, const QString &label, double labelPixels,
                   bool current, int height, int checkSize, std::function<void()> choose);
    void popupUnder(QWidget *anchor);

private:
    int minWidth_;
    int maxHeight_;
    QWidget *list_;
    QVBoxLayout *rows_;
    QScrollArea *scroll_;
};

} // namespace shell
