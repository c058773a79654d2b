// The modal dialogs of the main window: tolerances, the metamerism-index illuminants, the script
// input and the correction values. Each has "&OK" and "&Cancel"; Cancel changes nothing.
#pragma once

#include <string>
#include <string_view>

class QWidget;
struct SpectrumRecord;

// "Tolerances": "Tolerance Eab", "Tolerance Ecmc", "Tolerance WI", "Tolerance E94" and "Tolerance
// E2000". True when OK stored them; a field that is no number or negative is refused with a message
// and the dialog stays open.
bool tolerances_dialog(QWidget* parent);
// "Metamerism Index illuminants": the current illuminant and a choice of the second. True when
// OK changed the metamerism illuminant (and "MI Illuminant").
bool metamerism_dialog(QWidget* parent);
// "Script input": `prompt` over one text field holding `value`, for the script statement Input.
// False when cancelled. An empty prompt asks for a value in the interface language.
bool script_input_dialog(QWidget* parent, std::string& value, std::string_view prompt = {});
// "Correction values": corr_L, corr_a, corr_b of a spectrum. True when OK stored them.
bool correction_dialog(QWidget* parent, SpectrumRecord& record);
