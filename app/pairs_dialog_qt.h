// "Secondary illuminant/observer pairs": up to two pairs judged beside the current illuminant and
// observer, each an illuminant (or none) and an observer from the program's lists.
#pragma once

class QWidget;

// Edits the "Secondary pairs" setting; true when OK changed it (the views then recompute).
bool secondary_pairs_dialog(QWidget* parent);
