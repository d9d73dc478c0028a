#pragma once
// The company logo stamped on product pictures uploaded from now on: on or
// off, and while on a studio of a live preview (whose markers move the main
// stamp) beside the controls of the main stamp (size, opacity, backdrop) and
// of up to four extra stamps. Every change is saved at once as its one key,
// after the card's earlier changes (a marker that takes an extra's place
// saves the extras, then the place); a slider saves once, when its drag
// ends, and only redraws the preview meanwhile.

#include "models/logo_stamp.h"
#include "screens/company/settings_card.h"

#include <QCoroTask>
#include <QList>
#include <QUrl>
#include <functional>
#include <optional>

class ChipGroup;
class CompanySettingsArea;
class LogoStampPreview;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;
class SwitchListRow;

class ImageLogoCard final : public SettingsCard
{
    Q_OBJECT
public:
    ImageLogoCard(CompanySettingsArea *area, bool canManage, QWidget *parent = nullptr);

    const logo_stamp::Settings &state() const { return state_; }
    // A usable logo was found and has not failed to load.
    bool hasLogo() const;

private:
    // The widgets of one extra stamp's card.
    struct ExtraControls {
        QComboBox *position;
        QSlider *size;
        QSlider *opacity;
        QLabel *sizeValue;
        QLabel *opacityValue;
        ChipGroup *backdrops;
    };

    QWidget *buildStudio();
    QWidget *buildControls();
    QWidget *extraCard(int index);
    QSlider *slider(const QString &name, const QString &label, int min, int max, int step,
                    std::function<void(int)> moved, std::function<void(int)> committed);
    // The main stamp's size or opacity: a drag redraws, its end saves through `commit`.
    QSlider *mainSlider(const QString &name, const char *titleKey, int logo_stamp::Stamp::*field, QLabel *value,
                        void (ImageLogoCard::*commit)(int));
    // Extra stamp `index`'s small heading and slider of its size or opacity.
    QWidget *extraTuner(int index, const QString &title, int logo_stamp::Stamp::*field, QLabel *&value, QSlider *&bar);
    QCoro::Task<> loadLogo();
    void showLogo();

    void toggle(bool on);
    void setSize(int size);
    void setOpacity(int opacity);
    void setBackdrop(const QString &backdrop);
    void setPosition(const QString &position);
    void addExtra();
    void removeExtra(int index);
    void commitExtra(int index, const logo_stamp::Stamp &stamp);
    void saveExtras();
    void reread();
    void present();
    void presentExtras();

    SettingsBinding *settings_;
    logo_stamp::Settings state_;
    std::optional<QUrl> logoUrl_;   // none until the lookup has ended; empty without a usable logo
    bool logoFailed_ = false;

    SwitchListRow *enable_;
    QWidget *studio_;
    LogoStampPreview *preview_;
    QWidget *noLogo_;
    QLabel *positionValue_;
    QLabel *sizeValue_;
    QLabel *opacityValue_;
    QLabel *backdropValue_;
    ChipGroup *presets_;
    QSlider *size_;
    QSlider *opacity_;
    ChipGroup *backdrops_;
    QPushButton *add_;
    QVBoxLayout *extrasColumn_;
    QStringList extrasShape_;   // what the extra cards were built for
    QList<ExtraControls> extras_;
};
