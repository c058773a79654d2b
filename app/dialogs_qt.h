// The windows the main window opens over the core's models: the two properties windows, the
// dEcmc coefficients window, the value selector, the colorants and the recipe dialogs. Messages
// go through the host services; each window paints from the models it is given.
#pragma once

#include <functional>

class Collections;
class CommandPanel;
class KeyboardHook;
class QWidget;
struct ColorantDatabase;
struct Measurement;
struct Recipe;
struct SpectrumRecord;

// "Spectrum preferences" (command 1500), modal, on `s` of `collections`. True when OK stored the
// CIELab correction; an invalid number is refused with a message and the window stays open.
bool show_spectrum_properties(QWidget* parent, Collections& collections, SpectrumRecord& s);

// "Measurement preferences" (command 1501), modal, on `m` of `collections`. True when OK stored
// the comment, thickness and, for a standard, tolerances and tolerance points.
bool show_measurement_properties(QWidget* parent, Collections& collections, Measurement& m);

// "Stated colour" for a new standard of `collections` given as L*a*b* (tree command 1113), modal.
// True when OK made the standard.
bool show_new_colour_only_standard(QWidget* parent, Collections& collections);

// "Допуски эталона" (from the measurement preferences of a standard), modal: the standard's
// tolerance set. An invalid field is refused with a message and the window stays open. True when
// OK stored the set (the standard and `collections`, its document, are then marked modified).
bool show_tolerance_dialog(QWidget* parent, Collections& collections, Measurement& standard);

// The dEcmc coefficients window "dEcmcDialog" (command 1303), modal. Every change of a bar or
// field takes effect at once and calls `repaint`; OK keeps the values and writes the caption
// "Ecmc(l:c)..." on the panel's button 1303 (when `panel` is given), Cancel restores the values
// the window opened with. True on OK.
bool show_cmc_parameters(QWidget* parent, CommandPanel* panel, const std::function<void()>& repaint);

// The value selector "Отображение величин" (command 1310), modeless: changes apply to the current
// value set at once and call `repaint`; "OK" closes it. A second call raises the open window.
// `hook`, when given, is removed while the "Save as..." file dialog is open. Returns the window.
QWidget* show_value_selector(QWidget* parent, const std::function<void()>& repaint, KeyboardHook* hook = nullptr);

// The colorants dialog "ColorantsDialog", title "Колоранты" (command 1151), modal. Changes apply
// at once; true when closed with OK.
bool show_colorants_dialog(QWidget* parent, ColorantDatabase& db);

// The recipe dialog "RecipeDialog", title "Рецептура" (commands 1170, 1172), modal, on `recipe`.
// Changes apply at once; true when closed with OK.
bool show_recipe_dialog(QWidget* parent, Recipe& recipe);
