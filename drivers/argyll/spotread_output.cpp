#include "spotread_output.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace {

constexpr size_t kRecentLines = 4;

std::string_view trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

bool starts_with(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

bool ends_with(std::string_view s, std::string_view suffix)
{
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool contains(std::string_view s, std::string_view part)
{
    return s.find(part) != std::string_view::npos;
}

// Numbers separated by commas and blanks; false at anything else.
bool parse_values(std::string_view s, std::vector<double>& out)
{
    const char* p = s.data();
    const char* end = p + s.size();
    for (;;) {
        while (p < end && (*p == ',' || std::isspace(static_cast<unsigned char>(*p))))
            ++p;
        if (p == end)
            return true;
        double v = 0.0;
        const auto [next, ec] = std::from_chars(p, end, v);
        if (ec != std::errc() || next == p)
            return false;
        out.push_back(v);
        p = next;
    }
}

// "Spectrum from 380.000 to 730.000 nm in 36 steps"
bool parse_spectrum_header(std::string_view s, double& first, double& last, int& steps)
{
    const std::string text(s);
    char tail[8] = {};
    return std::sscanf(text.c_str(), "Spectrum from %lf to %lf nm in %d step%7s", &first, &last, &steps, tail) == 4 &&
           steps > 0;
}

} // namespace

std::vector<SpotreadEvent> SpotreadOutput::feed(std::string_view bytes)
{
    std::vector<SpotreadEvent> out;
    for (char c : bytes) {
        if (c == '\r' || c == '\0')
            continue;
        if (c != '\n') {
            pending_.push_back(c);
            continue;
        }
        const std::string whole = std::move(pending_);
        pending_.clear();
        line(trim(whole), out);
    }
    if (!pending_.empty() && prompt(trim(pending_), out))
        pending_.clear();
    return out;
}

std::string SpotreadOutput::last_words() const
{
    std::string out;
    for (const std::string& l : recent_)
        out += (out.empty() ? "" : " ") + l;
    const std::string_view tail = trim(pending_);
    if (!tail.empty())
        out += (out.empty() ? "" : " ") + std::string(tail);
    return out;
}

void SpotreadOutput::line(std::string_view text, std::vector<SpotreadEvent>& out)
{
    if (text.empty())
        return;
    recent_.emplace_back(text);
    if (recent_.size() > kRecentLines)
        recent_.erase(recent_.begin());
    if (want_values_) {
        const size_t before = spectrum_.values.size();
        if (!parse_values(text, spectrum_.values) || spectrum_.values.size() > static_cast<size_t>(steps_)) {
            want_values_ = false;
            std::string what(text);
            if (before > 0)
                what = "a spectrum cut short after " + std::to_string(before) + " of " + std::to_string(steps_) +
                       " values: " + what;
            out.push_back({SpotreadEvent::Kind::Unparsable, what, 0.0, 0.0, {}});
        } else if (spectrum_.values.size() == static_cast<size_t>(steps_)) {
            want_values_ = false;
            out.push_back(std::move(spectrum_));
        }
        return;
    }
    if (starts_with(text, "Spectrum from")) {
        spectrum_ = {SpotreadEvent::Kind::Spectrum, {}, 0.0, 0.0, {}};
        if (parse_spectrum_header(text, spectrum_.first, spectrum_.last, steps_))
            want_values_ = true;
        else
            out.push_back({SpotreadEvent::Kind::Unparsable, std::string(text), 0.0, 0.0, {}});
        return;
    }
    if (contains(text, "Calibration complete")) {
        context_.clear();
        out.push_back({SpotreadEvent::Kind::CalibrationComplete, {}, 0.0, 0.0, {}});
        return;
    }
    if (prompt(text, out))
        return;
    context_.emplace_back(text);
}

// The prompts spotread leaves waiting for a key.
bool SpotreadOutput::prompt(std::string_view tail, std::vector<SpotreadEvent>& out)
{
    const auto context_with = [&](std::string_view part) {
        std::string found;
        for (const std::string& l : context_)
            if (!found.empty() || contains(l, part))
                found += (found.empty() ? "" : " ") + l;
        return found;
    };
    if (ends_with(tail, "to take a reading:") || ends_with(tail, "to use reading:")) {
        // A prompt while a spectrum's values are still missing: the spectrum was cut short.
        if (want_values_) {
            want_values_ = false;
            out.push_back({SpotreadEvent::Kind::Unparsable, "a spectrum without all its values", 0.0, 0.0, {}});
        }
        context_.clear();
        recent_.clear();
        out.push_back({SpotreadEvent::Kind::ReadyForReading, {}, 0.0, 0.0, {}});
        return true;
    }
    if (ends_with(tail, "any other key to retry:")) {
        std::string reason = context_with("failed");
        if (reason.empty())
            reason = context_.empty() ? std::string("The reading failed") : context_.back();
        context_.clear();
        recent_.clear();
        out.push_back({SpotreadEvent::Kind::ReadingFailed, reason, 0.0, 0.0, {}});
        return true;
    }
    if (ends_with(tail, "to abort:") || ends_with(tail, "to skip:")) {
        SpotreadEvent e{SpotreadEvent::Kind::CalibrationPrompt, {}, 0.0, 0.0, {}};
        if (std::string reason = context_with("Calibration failed"); !reason.empty()) {
            e.kind = SpotreadEvent::Kind::CalibrationFailed;
            e.text = reason;
        } else {
            // The instruction: what the operator must do, without the key hints and notices.
            for (const std::string& l : context_) {
                if (starts_with(l, "and then") || starts_with(l, "or hit") || starts_with(l, "Hit ") ||
                    contains(l, "eeds a calibration") || contains(l, "eed a calibration"))
                    continue;
                std::string_view part = trim(l);
                while (!part.empty() && (part.back() == ',' || part.back() == ' '))
                    part.remove_suffix(1);
                e.text += (e.text.empty() ? "" : " ") + std::string(part);
            }
            if (e.text.empty())
                e.text = "Place the instrument on its calibration reference";
        }
        context_.clear();
        recent_.clear();
        out.push_back(std::move(e));
        return true;
    }
    return false;
}
