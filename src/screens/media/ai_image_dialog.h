#pragma once
// A picture made by AI for the media library: one of eight styles and, if the
// user likes, further instructions. Generate needs a style; while the request
// runs nothing can be changed and the dialog cannot be closed. A refusal is
// said in a snack bar and keeps the choice and the text.

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class AiTile;
class BusyButton;
class MediaLibraryArea;
class QPlainTextEdit;
class QPushButton;

namespace ai_image {

struct Style {
    QString key;     // what the server gets
    QString label;   // the translation keys of its name and line
    QString description;
    QString icon;
};
// The eight styles, in the order they are offered.
const QList<Style> &styles();

// Opens the dialog over `context`; true once the server took the request.
QCoro::Task<bool> open(QWidget *context, MediaLibraryArea *area);

} // namespace ai_image

class AiImageDialog final : public QWidget
{
    Q_OBJECT
public:
    AiImageDialog(MediaLibraryArea *area, QWidget *parent = nullptr);

    const std::optional<QString> &style() const { return style_; }
    QCoro::Task<> generate();

private:
    void present();

    QPointer<MediaLibraryArea> area_;
    std::optional<QString> style_;
    bool generating_ = false;
    QList<std::pair<QString, AiTile *>> tiles_;
    QPlainTextEdit *prompt_ = nullptr;
    QWidget *busy_ = nullptr;
    QPushButton *cancel_ = nullptr;
    QPushButton *generate_ = nullptr;
};
