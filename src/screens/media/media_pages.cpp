/*
 * Registers a builder for each media page under its name in the navigation, with one screen class
 * serving all the file pages.
 */
#include "screens/media/media_pages.h"

#include "models/media.h"
#include "nav/app_nav.h"
#include "screens/media/media_categories_screen.h"
#include "screens/media/media_screen.h"

void registerMediaScreens()
{
    // Makes the builder for one kind; no kind means all files. The kind is captured by value
    // because the builder is called after this function has returned.
    const auto library = [](std::optional<QString> mediaType) {
        return [mediaType](const auto &, QWidget *parent) -> QWidget * { return new MediaScreen(mediaType, parent); };
    };
    app_nav::registerPage(QStringLiteral("media"), library(std::nullopt));
    app_nav::registerPage(QStringLiteral("media-images"), library(media::kImage));
    app_nav::registerPage(QStringLiteral("media-videos"), library(media::kVideo));
    app_nav::registerPage(QStringLiteral("media-documents"), library(media::kDocument));
    app_nav::registerPage(QStringLiteral("media-others"), library(media::kOther));
    app_nav::registerPage(QStringLiteral("media-categories"),
                          [](const auto &, QWidget *parent) -> QWidget * { return new MediaCategoriesScreen(parent); });
}
