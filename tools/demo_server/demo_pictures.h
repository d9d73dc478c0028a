#pragma once
// The painted pictures of the demo's files: the media library's goods and
// store, and the ready-made website's free images.

#include <QByteArray>
#include <QImage>

namespace media_demo {

// A sky-to-ground wash in `hue` with a sun and two shapes; `variant` moves them.
QImage painting(int hue, int variant);
// The picture in that format ("PNG", "JPG").
QByteArray encoded(const QImage &image, const char *format);

} // namespace media_demo
