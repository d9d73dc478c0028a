#pragma once
// The map card of a records view: one static picture framing every point,
// a chip per marker it shows whose tooltip is the record's summary, and the
// count of the points past the markers.

#include "models/custom_form.h"

#include <QFrame>
#include <QList>
#include <functional>

class FlowLayout;
class NetworkImage;
class Pill;
class QToolButton;

class RecordsMapCard final : public QFrame
{
    Q_OBJECT
public:
    // A chip opens its record through `onOpen`; without it chips only tell their summary.
    explicit RecordsMapCard(std::function<void(qint64 recordId)> onOpen, QWidget *parent = nullptr);

    void setPoints(const QList<CustomFormMapPoint> &points);
    bool isOpen() const { return open_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void toggle();
    void updatePicture();

    std::function<void(qint64)> onOpen_;
    QList<CustomFormMapPoint> points_;
    bool open_ = true;
    Pill *count_;
    QToolButton *toggle_;
    QWidget *body_;
    NetworkImage *picture_;
    QWidget *chips_;
    FlowLayout *chipFlow_;
};
