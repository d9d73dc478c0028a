#pragma once
// The filter button of list screens: it shows how many filters are active and
// opens a panel of text, choice and date-range filters that are applied all at
// once. The bar only collects values; the screen puts them into its query.

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

class QPushButton;

enum class FilterType { text, select, dateRange };

// An option of a choice filter or a chip of a list: its label and the id sent to the server.
struct ListFilter {
    QString label{};
    QString id{};
};

struct FilterFieldDef {
    FilterType type = FilterType::text;
    QString key{};                      // for a date range, the key of its start
    std::optional<QString> toKey{};     // for a date range, the key of its end
    QString label{};                    // already translated
    QList<ListFilter> options{};        // the choices of a select field
};

// Query key to value; only non-empty values are ever added by the panel.
using FilterValues = QMap<QString, QString>;

class FilterBar final : public QWidget
{
    Q_OBJECT
public:
    // `onChanged` is told the applied values once per apply, never while editing.
    FilterBar(QList<FilterFieldDef> fields, std::function<void(const FilterValues &)> onChanged,
              FilterValues initialValues = {}, QWidget *parent = nullptr);
    ~FilterBar() override;

    FilterValues values() const { return values_; }
    // Fields with a value (a date range with both ends counts once).
    int activeCount() const;
    QPushButton *button() const { return button_; }

    // Opens the panel; completes when it closes, applied or not.
    QCoro::Task<> openPanel();

    // Inline mode: the button opens and closes the panel in place, inside
    // `panelSlot()`, which the screen puts into its own layout. Every edit
    // applies at once (typing after a pause of 400 ms), so the panel has no
    // apply button, and closing it keeps the values in force.
    void setInline(bool on);
    bool isInline() const { return inline_; }
    QWidget *panelSlot() const { return panelSlot_; }
    bool isPanelOpen() const;
    void setPanelOpen(bool open);
    // New fields (choices that arrived later); an open inline panel is rebuilt
    // with them, the values stay.
    void setFields(QList<FilterFieldDef> fields);

    // Inline, typing applies once it has paused this long.
    static constexpr int kTypingPauseMs = 400;

private:
    void updateButton();
    void apply(const FilterValues &values);
    void edited(const FilterValues &values, bool typed);

    QList<FilterFieldDef> fields_;
    std::function<void(const FilterValues &)> onChanged_;
    FilterValues values_;
    QPushButton *button_;
    bool inline_ = false;
    QPointer<QWidget> panelSlot_;
    QPointer<QWidget> panel_;
    QTimer typingPause_;
    FilterValues typed_;
};
