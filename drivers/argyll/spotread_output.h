// Reading what ArgyllCMS's spotread prints: its prompts (the main "take a reading" prompt, the
// calibration instructions, the retry prompt after a failed reading), its calibration outcome,
// its spectra ("Spectrum from 380.000 to 730.000 nm in 36 steps" and a line of values), and its
// fatal errors. Fed with the bytes as they arrive; prompts end without a newline, so an
// unterminated tail is examined as well as whole lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct SpotreadEvent {
    enum class Kind {
        ReadyForReading,     // the main prompt: any key takes a reading
        CalibrationPrompt,   // an instruction (text), then any key continues the calibration
        CalibrationComplete,
        CalibrationFailed,   // text: spotread's reason
        ReadingFailed,       // text: spotread's reason; any key retries
        Spectrum,            // first, last (nm), values as printed (percent for reflectance)
        Unparsable,          // text: the spectrum or line that could not be read
    };
    Kind kind;
    std::string text;
    double first = 0.0, last = 0.0;
    std::vector<double> values;
};

class SpotreadOutput {
public:
    // Takes more output; returns the events it completes, in order.
    std::vector<SpotreadEvent> feed(std::string_view bytes);
    // The last lines with text since the last prompt (at most a few), for the message when
    // spotread ends.
    std::string last_words() const;

private:
    void line(std::string_view text, std::vector<SpotreadEvent>& out);
    bool prompt(std::string_view tail, std::vector<SpotreadEvent>& out);

    std::string pending_;               // bytes after the last newline
    std::vector<std::string> context_;  // text lines since the last event (instruction, reasons)
    std::vector<std::string> recent_;   // the last lines with text
    bool want_values_ = false;          // a spectrum header was read; its values follow
    SpotreadEvent spectrum_{SpotreadEvent::Kind::Spectrum, {}, 0.0, 0.0, {}};
    int steps_ = 0;
};
