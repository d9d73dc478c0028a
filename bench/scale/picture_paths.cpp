// Pictures picked from this computer and the logo stamp preview: a new
// catalog item's thumbnails as `size` photos are picked and one is removed,
// the user form's preview while `size` letters are typed into the name with
// a photo picked, and `size` frames of the preview's marker fade over a
// blurred plate.
#include "scale.h"
#include "scale_session.h"

#include "areas/suppliers/supplier_area.h"
#include "areas/team/user_form_area.h"
#include "models/logo_stamp.h"
#include "screens/company/logo_stamp_preview.h"
#include "screens/suppliers/supplier_forms.h"
#include "screens/team/user_sheets.h"
#include "ui/file_dialogs.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

// Photos of 2400 x 1600 pixels, each its own file.
QString photo(int index)
{
    // The static directory lives until the process exits, so each photo is painted and encoded
    // once and later sizes and runs reuse the file.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo-%1.jpg").arg(index));
    if (!QFile::exists(path)) {
        QImage image(2400, 1600, QImage::Format_RGB32);
        QPainter paint(&image);
        // Steps of 37 degrees set neighbours apart: index 1 gets hue 37, index 10 gets 370 % 360 =
        // 10. As 37 and 360 share no factor, hues repeat only after 360 indexes.
        paint.fillRect(image.rect(), QColor::fromHsv(index * 37 % 360, 120, 200));
        paint.setPen(Qt::white);
        for (int x = 0; x < image.width(); x += 40)
            paint.drawLine(x, 0, image.width() - x, image.height());
        paint.end();
        image.save(path, "JPG", 90);
    }
    return path;
}

const bool catalogPictures = scale::addPath("catalog item pictures (picked, one removed)", 4, [](int size) {
    QStringList paths;
    for (int i = 0; i < size; ++i)
        paths.append(photo(i));
    // The replacement dialog answers at once with the paths, which it holds by value because it is
    // called after this preparation has returned.
    file_dialogs::setOpenFilesDialog([paths](QWidget *, const QString &, const QString &) { return paths; });
    auto area = std::make_shared<SupplierArea>(7);
    // The form gets only a raw pointer to the area, so the returned work captures both to keep the
    // area alive while it runs.
    auto form = std::shared_ptr<SupCatalogForm>(scale::session().show(new SupCatalogForm(area.get(), std::nullopt)));
    QApplication::processEvents();
    auto *add = form->findChild<QPushButton *>(QStringLiteral("supItemAddImages"));
    return [area, form, add, size] {
        // The click only starts the work; the wait after it runs the event loop until the form
        // holds `size` pictures or ten seconds pass.
        add->click();
        (void)QTest::qWaitFor([&] { return form->pending().size() == size; }, 10000);
        form->findChild<QToolButton *>(QStringLiteral("supImageRemove"))->click();
    };
});

const bool userPhoto = scale::addPath("user form photo (letters typed)", 25, [](int size) {
    auto area = std::make_shared<UserFormArea>(std::nullopt, Json::object());
    auto form = std::shared_ptr<UserFormSheet>(scale::session().show(new UserFormSheet(area.get())));
    // Index 1000 stays clear of the catalog path's photos, which end at 31 (4 doubled three times
    // is 32). Picking here keeps the loading started by this call ahead of the letters.
    form->pickAvatarAt(photo(1000));
    QApplication::processEvents();
    auto *name = form->findChild<QLineEdit *>(QStringLiteral("userFirstName"));
    return [area, form, name, size] {
        // Each insert changes the text by itself, so whatever follows the name reacts once per
        // letter, while repaints can merge until the events are processed.
        for (int i = 0; i < size; ++i)
            name->insert(QStringLiteral("a"));
        QApplication::processEvents();
    };
});

const bool stampPreview = scale::addPath("logo stamp preview (fade frames)", 15, [](int size) {
    auto preview = std::make_shared<LogoStampPreview>(true);
    preview->resize(900, 600);
    logo_stamp::Settings stamps;
    stamps.enabled = true;
    stamps.main = {QStringLiteral("center"), 40, 80, QStringLiteral("blur")};
    stamps.extras = {{QStringLiteral("top-left"), 30, 100, QStringLiteral("blur")},
                     {QStringLiteral("bottom-left"), 30, 100, QStringLiteral("blur")}};
    preview->setStamps(stamps);
    QImage frame(preview->size(), QImage::Format_ARGB32_Premultiplied);
    // Mutable because rendering draws into the captured frame, which is reused for all the passes.
    return [preview, frame, size]() mutable {
        // Rendering paints synchronously, so one pass is one full frame and needs no event loop.
        for (int i = 0; i < size; ++i)
            preview->render(&frame);
    };
});

} // namespace
