#pragma once
// The views of the import wizard's steps, each over the page's area: the
// numbered stepper, the file-and-destination step, the mapping step with its
// preview and options, and the result.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;
class QVBoxLayout;
class SupCheckLine;
class SupDropdown;
class SupTextField;
class SupplierImportArea;

namespace supplier_import {

// The mapping grid's columns at a width: 3 from 820 px, 2 from 540 px, else 1.
int mappingColumns(int width);

// Three numbered dots joined by lines: done steps green with a check, the
// current one filled with the accent colour, the later ones plain.
class Stepper final : public QWidget
{
    Q_OBJECT
public:
    explicit Stepper(QWidget *parent = nullptr);
    void setStep(int step);

private:
    QList<QLabel *> dots_;
    QList<QLabel *> labels_;
};

// Step 1: the destination and the file.
class StepOne final : public QWidget
{
    Q_OBJECT
public:
    StepOne(SupplierImportArea *area, std::function<void()> pickFile, std::function<void()> preview,
            QWidget *parent = nullptr);
    // Shows the area's state.
    void refresh();

private:
    QWidget *destinationCard();
    QWidget *fileCard(std::function<void()> pickFile, std::function<void()> preview);

    SupplierImportArea *area_;
    SupDropdown *supplier_ = nullptr;
    SupDropdown *priceList_ = nullptr;
    SupTextField *newName_ = nullptr;
    QWidget *dropZone_ = nullptr;
    QLabel *dropIcon_ = nullptr;
    QLabel *dropTitle_ = nullptr;
    QLabel *dropHint_ = nullptr;
    SupDropdown *currency_ = nullptr;
    QLabel *lockNote_ = nullptr;
    SupDropdown *sheet_ = nullptr;
};

class OptionTile;

// Step 2: the mapping of the columns, the preview of the file and the options.
// Made for one preview; refresh() follows the mapping and options.
class StepTwo final : public QWidget
{
    Q_OBJECT
public:
    StepTwo(SupplierImportArea *area, std::function<void()> commit, QWidget *parent = nullptr);
    void refresh();

private:
    QWidget *mappingCard();
    QWidget *previewCard();
    QWidget *optionsCard(std::function<void()> commit);
    QWidget *fieldBox(const QString &key, const QString &label, bool required, bool identity, const QString &hint);

    SupplierImportArea *area_;
    QHash<QString, SupDropdown *> selectors_;
    QVBoxLayout *notices_ = nullptr;
    QStringList shownIgnored_;
    QStringList shownProblems_;
    bool noticesShown_ = false;
    QList<OptionTile *> modeTiles_;
    QList<OptionTile *> policyTiles_;
    SupCheckLine *publish_ = nullptr;
};

// Step 3: how the import job ended, its counts and ids, and the ways on.
QWidget *resultView(const SupplierImportArea &area, std::function<void()> another, std::function<void()> close);

} // namespace supplier_import
