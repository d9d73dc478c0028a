#pragma once
// AI translation of the company's product texts, besides the two settings
// keys the card saves through CompanySettingsArea: the status of the terms
// ("/company/settings/autotranslate-terms"), a translation run started at
// once, and the terms editor's list of terms with their translations, the
// cells changed in it (in the order they were changed) and their save.

#include "models/autotranslate.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>
#include <utility>

class AutotranslateArea final : public QObject
{
    Q_OBJECT
public:
    explicit AutotranslateArea(QObject *parent = nullptr);

    const std::optional<autotranslate::TermsStatus> &status() const { return status_; }
    bool isTranslating() const { return translating_; }

    // GET of the status; a failure keeps the last one.
    QCoro::Task<> loadStatus();
    // POST {} of a run, then the status again; the message to show (the
    // run's outcome or the server's refusal). Nothing while one runs.
    QCoro::Task<std::optional<QString>> translateNow();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> fetchStatus(utils::LatestLoad::Ticket ticket);

    std::optional<autotranslate::TermsStatus> status_;
    bool translating_ = false;
    utils::LatestLoad statusLoads_;
};

// The terms editor's data.
class TermsEditorArea final : public QObject
{
    Q_OBJECT
public:
    explicit TermsEditorArea(QObject *parent = nullptr);

    bool isLoading() const { return loading_; }
    bool isSaving() const { return saving_; }
    const std::optional<QString> &error() const { return error_; }
    const autotranslate::TermsList &list() const { return list_; }

    // GET of the list. False when it names no language: the editor has nothing to edit.
    QCoro::Task<bool> load();

    const QString &group() const { return group_; }
    void setGroup(const QString &group);
    void setSearch(const QString &text);
    // The groups of the order that the terms use, after "all".
    QStringList groupsInUse() const;
    // The positions shown, by the group and the search.
    QList<int> visible() const;

    QString loaded(const autotranslate::Cell &cell) const;
    QString current(const autotranslate::Cell &cell) const;
    bool isChanged(const autotranslate::Cell &cell) const;
    const QList<std::pair<autotranslate::Cell, QString>> &edits() const { return edits_; }
    // A cell's text as typed: an edit while it differs from the loaded
    // value. True when the cell's changed state flipped.
    bool setCell(const autotranslate::Cell &cell, const QString &text);

    // PUT of the edits; the refusal text, or nothing once stored.
    QCoro::Task<std::optional<QString>> save();

Q_SIGNALS:
    void changed();

private:
    bool loading_ = false;
    bool saving_ = false;
    std::optional<QString> error_;
    autotranslate::TermsList list_;
    QString group_ = QStringLiteral("all");
    QString search_;
    QList<std::pair<autotranslate::Cell, QString>> edits_;
};
