#pragma once
// The ready-made website's editor data: the settings record with its `config`
// tree edited in place (keys the client does not know stay where they were),
// the themes, stock images and icons the server offers, all four loaded
// together; the inputs' values and the texts of the content language; the
// row lists of the sections; the one save of the settings followed by the
// public address when it changed; the rendered preview, the newest request
// winning; and the upload of a site image.

#include "api/request_types.h"
#include "models/dynamic_website.h"
#include "utils/json.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class DynamicWebsiteArea final : public QObject
{
    Q_OBJECT
public:
    // A value that no save may send as it is, and where it stands.
    enum class Fault { popupDelay, statValue };
    struct Problem {
        Fault fault;
        int row = -1;   // the stat row, for a stat value
    };

    explicit DynamicWebsiteArea(QObject *parent = nullptr);

    // The four start-up reads; again after a failure.
    void start();
    QCoro::Task<> load();
    bool isLoading() const { return loading_; }
    bool isForbidden() const { return forbidden_; }
    bool loadFailed() const { return loadFailed_; }
    bool canEdit() const { return canEdit_; }

    const Json &record() const { return record_; }
    // The working copy the tabs edit; a save sends it whole.
    Json &config() { return config_; }
    const QList<SiteTheme> &themes() const { return themes_; }
    const QList<StockImage> &images() const { return images_; }
    const QStringList &iconIds() const { return iconIds_; }
    int classicPagesCount() const;

    const SiteChoices &choices() const { return choices_; }
    void setEnabled(bool on);
    void setTheme(const QString &id);
    void setPrimaryColor(const std::optional<QString> &colour);
    void setAccentColor(const std::optional<QString> &colour);
    // The chosen theme; an empty one when the list has none of that id.
    SiteTheme chosenTheme() const;

    // The inputs' values: the screen writes what is typed here.
    SiteForm &form() { return form_; }

    // The languages and the one whose texts the inputs show.
    QStringList siteLangs() const { return dynamic_website::siteLangs(config_); }
    const QString &contentLang() const { return contentLang_; }
    // Stashes the texts of the language left, then shows those of `code`.
    void switchContentLang(const QString &code);
    // Ticks or unticks a site language; the last one stays.
    void setLanguage(const QString &code, bool on);
    QString defaultLanguage() const { return dynamic_website::startLanguage(config_); }
    void setDefaultLanguage(const QString &code);
    bool feature(const QString &key) const;
    void setFeature(const QString &key, bool on);
    bool productOption(const QString &key) const;
    void setProductOption(const QString &key, bool on);

    // The row lists of `config` ("services", "stats", "gallery_images", "faqs", "links").
    const Json &rows(const QString &key);
    // Each row's identity, to key its editors by.
    quint64 rowId(const QString &key, int index);
    // Appends the list's new row (the gallery's: `image`).
    void addRow(const QString &key, const QString &image = QString());
    void removeRow(const QString &key, int index);
    // The text of `field` of a row in the content language.
    QString rowText(const QString &key, int index, const QString &field);
    void setRowText(const QString &key, int index, const QString &field, const QString &text);
    // A plain field of a row (an icon, a suffix, an address).
    void setRowValue(const QString &key, int index, const QString &field, const QString &value);
    // A stat's value as typed: false when it is no whole number (nothing stored then).
    bool setStatValue(int index, const QString &text);
    // The first value that blocks a save.
    std::optional<Problem> problem() const;

    // The names of the switched-on list sections that have no rows.
    QStringList emptyEnabledSections();
    // The site's public address as saved; "" while it has none.
    QString siteUrl() const;
    bool domainChanged() const;
    // Writes the inputs into `config` and gives the settings body.
    Json collect();

    // What a save tells the user of its outcome (the refusal, or none once
    // saved), awaited before the save ends.
    using Told = std::function<QCoro::Task<>(std::optional<QString> refusal)>;
    // Saves the settings, then the address when it changed: the refusal's
    // text, or none once saved. The save runs (isSaving) until `tell` has
    // ended too. A call while a save runs sends nothing and gives an empty
    // text (nothing to show).
    QCoro::Task<std::optional<QString>> save(Told tell = {});
    bool isSaving() const { return saving_; }

    const QString &previewPage() const { return previewPage_; }
    // The stored settings rendered on that page (nothing saved first).
    void setPreviewPage(const QString &page);
    const QString &previewHtml() const { return previewHtml_; }
    // The preview again, after saving what was edited when the user may
    // edit: the save's refusal, or none.
    QCoro::Task<std::optional<QString>> refreshPreview();
    QString origin() const;
    // Where a stored image address is fetched from.
    QString imageUrl(const QString &stored) const;

    // Uploads an image file: its address, or the refusal.
    QCoro::Task<Fetched<QString>> uploadImage(QString path);

Q_SIGNALS:
    void changed();
    // The inputs were filled anew (a load, a language switch).
    void formFilled();
    // A row list gained or lost a row, or its texts changed language.
    void rowsChanged(const QString &key);

private:
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket);
    QCoro::Task<> fetchPreview(utils::LatestLoad::Ticket ticket);
    QCoro::Task<std::optional<QString>> saveDomain();
    void loadPreview();
    Json &row(const QString &key, int index);
    QList<quint64> &idsOf(const QString &key);

    bool loading_ = false;
    bool forbidden_ = false;
    bool loadFailed_ = false;
    bool canEdit_ = false;
    bool saving_ = false;
    Json record_ = Json::object();
    Json config_ = Json::object();
    QList<SiteTheme> themes_;
    QList<StockImage> images_;
    QStringList iconIds_;
    SiteChoices choices_;
    SiteForm form_;
    QString contentLang_ = QStringLiteral("hy");
    QHash<QString, QList<quint64>> rowIds_;
    quint64 nextRowId_ = 1;
    QSet<quint64> badStats_;
    QString previewPage_ = QStringLiteral("home");
    QString previewHtml_;
    utils::LatestLoad loads_;
    utils::LatestLoad previews_;
};

namespace dynamic_website {

inline const QString kSettingsPath = QStringLiteral("/dynamic-website/settings");
inline const QString kThemesPath = QStringLiteral("/dynamic-website/themes");
inline const QString kImagesPath = QStringLiteral("/dynamic-website/images");
inline const QString kIconsPath = QStringLiteral("/dynamic-website/icons");
inline const QString kEditRight = QStringLiteral("dynamic_website.edit");

// The message of a refused address by the server's code; none for another code.
std::optional<QString> domainErrorMessage(const std::optional<QString> &code);

} // namespace dynamic_website
