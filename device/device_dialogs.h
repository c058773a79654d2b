// The two windows of the calibration dialogue that are not message boxes (those go through the
// host services): the non-modal information window, and the input dialog for a number. The Qt
// window implements it; tests record, the command line asks on the terminal.
#pragma once

#include <string>
#include <string_view>

class DeviceDialogs {
public:
    virtual ~DeviceDialogs() = default;
    // Opens the non-modal information window ("InfoBox") with the text and the title.
    virtual void info_box_open(std::string_view text, std::string_view title) = 0;
    // Closes it; nothing happens when none is open.
    virtual void info_box_close() = 0;
    // The input dialog: caption, prompt and an empty field. False when the operator cancels.
    virtual bool input_text(std::string_view caption, std::string_view prompt, std::string& value) = 0;
};
