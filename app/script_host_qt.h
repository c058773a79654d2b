// What a running script shows in the main window: the operator balloon over the views, the
// "Script input" dialog, the wavelength input window "WLInput", the script controls and the
// progress bar of the panel, and the name the next reading takes.
#pragma once

#include "script/script_host.h"

#include <functional>

class CommandPanel;
class QDialog;
class QLabel;
class QLineEdit;
class QWidget;
class Readings;
class Script;

class QtScriptHost : public ScriptHost {
public:
    // `balloon_parent`: the drawing area the balloon sits on; `panel` is read when a script
    // starts or moves (it may be set later); `refresh`: redraws the views.
    QtScriptHost(QWidget* balloon_parent, Readings& readings, std::function<CommandPanel*()> panel,
                 std::function<void()> refresh);
    ~QtScriptHost() override;

    // The script the wavelength window hands its text to.
    void set_script(Script* script) { script_ = script; }

    void message_title(std::string_view title) override;
    void show_message(int line, std::string_view text) override;
    void hide_message() override;
    bool input_text(std::string_view prompt, std::string& text) override;
    void open_wavelength_input(std::string_view prompt, int wavelength) override;
    void measurement_name(std::optional<std::u16string> name) override;
    void script_running(bool running) override;
    void progress(int done, int total) override;
    void refresh_views() override;
    // In an error box captioned as the error says ("Script ERROR").
    void report_error(const Result& error) override;

private:
    QWidget* parent_;
    Readings& readings_;
    std::function<CommandPanel*()> panel_;
    std::function<void()> refresh_;
    Script* script_ = nullptr;
    QLabel* balloon_ = nullptr;
    QDialog* wavelength_ = nullptr;
    QLineEdit* wavelength_field_ = nullptr;
    QLabel* wavelength_prompt_ = nullptr;
    std::string title_;
};
