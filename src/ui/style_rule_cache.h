#pragma once
// The application style sheet's rule caches stay as large as the widgets alive.
// Qt 6.4's style sheet style caches the rules it matched for every widget it is
// asked about and drops a widget's entries when it hears the widget is destroyed,
// but it only listens to the widgets it styles itself: the line edit inside a
// drop-down or a number field, a scroll area's viewport, a drop-down's pop-up
// frame and a tab bar's dragged tab are styled through their container, so their
// entries stayed for the whole run, some hundred bytes for each one ever built
// (every list and drop-down of every page visited).

namespace style_rule_cache {

// Passes the end of each such widget on to the caches, from its polish on
// (once; later calls do nothing).
void install();

} // namespace style_rule_cache
