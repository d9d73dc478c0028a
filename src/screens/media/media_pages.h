#pragma once
// The media library's pages in the page map: the files of every kind and of
// each kind, and the categories.

void registerMediaScreens();
