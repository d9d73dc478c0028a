#pragma once
// The tabs of the ready-made website's editor that edit the settings: the
// general tab (the site switch, its address, the basics), the appearance
// (theme, colours, layout), the content (languages, features, texts, links)
// and the sections (the four row lists and the pop-up). Each is a scrolling
// view over the area's values.

#include <QString>

class SiteBindings;
class QWidget;

namespace site_tabs {

QWidget *general(SiteBindings *bind);
QWidget *appearance(SiteBindings *bind);
QWidget *content(SiteBindings *bind);
QWidget *sections(SiteBindings *bind);

// A scrolling view of cards 12 px apart, 16 px from its edges.
QWidget *scrolling(const QString &objectName, const QList<QWidget *> &cards);
// The translated name of a feature.
QString featureName(const QString &key);

} // namespace site_tabs
