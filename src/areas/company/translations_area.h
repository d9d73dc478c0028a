#pragma once
// The company's own texts of the interface, one language at a time
// ("/company/translations", scope "app"): the built-in texts of the language
// (L10n::defaultsFor, nothing stored here), the overrides the server keeps,
// how many each language has, the unsaved edits typed on the page (in the
// order they were made), the filters and the page of keys shown. A save or
// a reset ends in a reload, and the running client takes the new texts
// (AppState::refreshAppTranslations).
//
// Changing needs "translations.manage"; without it nothing is sent.

#include "api/request_types.h"
#include "models/text_overrides.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// How a save ended: the count the server stored or reset, or its refusal.
struct TextsSaved {
    int count = 0;
    std::optional<QString> failure;   // "trp.save_error" in place of an empty refusal
};

class TranslationsArea final : public QObject
{
    Q_OBJECT
public:
    explicit TranslationsArea(QObject *parent = nullptr);

    static bool mayManage();

    const QString &language() const { return lang_; }
    bool isLoading() const { return loads_.isRunning(); }
    bool isSaving() const { return saving_; }
    const std::optional<QString> &error() const { return error_; }

    const QStringList &allKeys() const { return allKeys_; }
    const QStringList &visibleKeys() const { return visible_; }
    // The visible keys of the page shown.
    QStringList pageKeys() const;
    int page() const { return page_; }
    int pageCount() const { return text_overrides::pageCount(visible_.size()); }
    const text_overrides::Filter &filter() const { return filter_; }
    int overrideCount() const { return int(overrides_.size()); }
    int countOf(const QString &lang) const { return counts_.value(lang, 0); }

    QString defaultOf(const QString &key) const { return defaults_.value(key); }
    std::optional<QString> storedOf(const QString &key) const;
    std::optional<QString> unsavedOf(const QString &key) const;
    int unsavedCount() const { return int(unsaved_.size()); }
    bool isModified(const QString &key) const { return storedOf(key) || unsavedOf(key); }
    // What a row's field starts with: the unsaved edit, else the stored text, else "".
    QString effectiveValue(const QString &key) const;

    void start();
    QCoro::Task<> load();

    // Each sets page 1 and filters again.
    void setSearch(const QString &text);
    void setSection(const QString &section);
    void setOnlyModified(bool on);
    // Within 1 and the page count; the filters are not run again.
    void setPage(int page);

    // A text typed into a key's field, kept or dropped by the typing rule;
    // ignored while a load runs (the page is read-only then).
    void type(const QString &key, const QString &text);

    // Another language, from page 1; its unsaved edits go at once (the page
    // asks first).
    QCoro::Task<> switchLanguage(QString code);

    // PUT of every unsaved edit; nothing when there is none, or a save or a
    // load runs. Once stored the edits sent go (those typed meanwhile stay),
    // the running client takes the new texts, and the language loads again.
    QCoro::Task<TextsSaved> save();
    // Drops a key's unsaved edit; when it has a stored text, DELETE of it and
    // a reload, in which the other keys keep their unsaved edits. The refusal
    // text, or nothing.
    QCoro::Task<std::optional<QString>> resetKey(QString key);
    // DELETE of every override of the language, then a reload; the edits
    // typed while the DELETE runs stay. Resets do nothing while a load runs.
    QCoro::Task<std::optional<QString>> resetAll();

Q_SIGNALS:
    void changed();
    // A load replaced the texts: every field starts again from its key's value.
    void textsReplaced();
    // A key's unsaved edit came or went (its row's marks, the save button).
    void editsChanged(const QString &key);

private:
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket, QString lang, QList<std::pair<QString, QString>> kept);
    QCoro::Task<> reloadKeeping(QList<std::pair<QString, QString>> kept);
    void applyFilters();
    void setUnsaved(const QString &key, const std::optional<QString> &text);
    // DELETE, then a reload that keeps the unsaved edits other than `covered`
    // (those the reset takes back), typed ones included.
    QCoro::Task<std::optional<QString>> remove(Query query, QList<std::pair<QString, QString>> covered);
    // The unsaved edits not in `before` as they are: typed or changed since.
    QList<std::pair<QString, QString>> editsSince(const QList<std::pair<QString, QString>> &before) const;
    static void refreshRunningTexts();

    QString lang_;
    QHash<QString, QString> defaults_;
    QHash<QString, QString> overrides_;
    QMap<QString, int> counts_;
    QList<std::pair<QString, QString>> unsaved_;   // in the order the edits were made
    QStringList allKeys_;
    QStringList visible_;
    text_overrides::Filter filter_;
    int page_ = 1;
    bool saving_ = false;
    std::optional<QString> error_;
    utils::LatestLoad loads_;
};
