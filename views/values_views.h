// The views that show values and colours as text or patches: the measurements list, the QC
// display, the colour patches, the log and the recipe list. Each widget paints from the current
// collections, selections and settings when it is painted.
#pragma once

#include <QFont>

class QWidget;

QWidget* create_measurements_view(QWidget* parent);
QWidget* create_qc_view(QWidget* parent);
QWidget* create_patches_view(QWidget* parent);
QWidget* create_log_view(QWidget* parent);
QWidget* create_recipe_list_view(QWidget* parent);

// The font of the "Font name", "Font size" (pixels), "Font weight" and "Font italic" settings.
QFont values_view_font();
// The "Font size" setting at least 1.
int values_view_font_size();
