// What a running script needs from whoever shows it to the operator, beyond the host services
// (status bar, posting to the user-interface thread): its errors, the operator balloon, the
// "Script input" prompts, the wavelength input window, the script controls and progress, the
// name the next measurement takes, and refreshing the views. The main window implements it; the
// command line answers from a file or the terminal. Texts are UTF-8. User-interface thread only.
#pragma once

#include "base/result.h"

#include <optional>
#include <string>
#include <string_view>

class ScriptHost {
public:
    virtual ~ScriptHost() = default;

    // The operator balloon: its title (the script name), the text of `MeasureMessage` shown near
    // the top-left of the drawing area (`line`: the statement's line), and hiding it.
    virtual void message_title(std::string_view title) = 0;
    virtual void show_message(int line, std::string_view text) = 0;
    virtual void hide_message() = 0;

    // The modal dialog "Script input": `prompt` over an edit field holding `text`. True with the
    // field's text in `text` on OK; false (text unchanged) on Cancel.
    virtual bool input_text(std::string_view prompt, std::string& text) = 0;
    // Opens the window "Script input" for a wavelength: `prompt` and a field holding `wavelength`
    // (following the wavelength marked in the spectrum graph). It returns at once; the confirmed
    // text comes back later through Script::wavelength_entered.
    virtual void open_wavelength_input(std::string_view prompt, int wavelength) = 0;

    // While a script waits for a measurement, the next result takes this name; nothing: no name.
    virtual void measurement_name(std::optional<std::u16string> name) = 0;
    // @ScrRun is enabled and @ScrCnl disabled unless a script runs.
    virtual void script_running(bool running) = 0;
    // @ScrPrg: `done` statements of `total` (0 of 0 clears it).
    virtual void progress(int done, int total) = 0;
    // The views recompute and redraw.
    virtual void refresh_views() = 0;
    // A statement failed (script_error); the script goes on with the next line. The window shows
    // it in a message box, the command line on stderr.
    virtual void report_error(const Result& error) = 0;
};
