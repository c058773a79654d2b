// The views that show values and colours as text or patches: the measurements list, the QC
// display, the colour patches, the log and the recipe list. Each widget paints from its document
// (its collections and colour conditions) and the settings when it is painted.
#pragma once

#include <QFont>

class Document;
class QWidget;

QWidget* create_measurements_view(Document& doc, QWidget* parent);
QWidget* create_qc_view(Document& doc, QWidget* parent);
QWidget* create_patches_view(Document& doc, QWidget* parent);
QWidget* create_log_view(Document& doc, QWidget* parent);  // the log has no document of its own
QWidget* create_recipe_list_view(Document& doc, QWidget* parent);

// The font of the "Font name", "Font size" (pixels), "Font weight" and "Font italic" settings.
QFont values_view_font();
// The "Font size" setting at least 1.
int values_view_font_size();
