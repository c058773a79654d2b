// Every text the operator reads in one flow with the simulated instrument (connecting, calibrating,
// measuring, its failures, instrument memory, disconnecting) is in the program's language: no
// English among the Russian, no Russian among the English (the program states its language to the
// instrument). Names (the program's, the instrument's) are not texts to translate.
#include "device_fixture.h"
#include "process_state.h"

#include "app/language_file.h"
#include "base/fixed_text.h"
#include "base/settings.h"
#include "base/text_catalogue.h"
#include "colour/colour_conditions.h"
#include "device/connection.h"
#include "readings/readings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The text without the names it may hold, then: does any Latin letter remain?
bool has_latin_words(std::string text)
{
    for (const char* name : {"Tintrack SIM-1", "S/N SIM-000042", "d/8", "Tintrack"})
        for (size_t at = text.find(name); at != std::string::npos; at = text.find(name))
            text.erase(at, std::string(name).size());
    for (char c : text)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            return true;
    return false;
}

// Any Cyrillic letter (UTF-8 lead bytes of U+0400..U+04FF)?
bool has_cyrillic(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b >= 0xD0 && b <= 0xD3;
    });
}

// One flow's world: the instrument's environment, a host and dialogs of its own, the readings
// and a connection.
using Env = std::vector<std::pair<const char*, const char*>>;

class Flow {
public:
    Flow(const fs::path& data, const Env& env)
    {
        for (const auto& [name, value] : env)
            env_.set(name, value);
        ReadingsOptions ro;
        ro.data_folder = data.string();
        readings_ = std::make_unique<Readings>(collections(), current_colour_conditions, *host_, ro);
        ConnectionOptions o;
        o.driver_folder = TINTRACK_BIN_DIR;
        o.readings = readings_.get();
        o.dialogs = &dialogs;
        o.conditions = current_colour_conditions;
        connection_ = std::make_unique<Connection>(*host_, o);
        connection_->start();
        connection_->connect_command();
    }
    ~Flow()
    {
        connection_.reset();
        collections().reset();
    }

    Connection& connection() { return *connection_; }
    RecordingHost& host() { return *host_; }
    bool wait(const std::function<bool()>& done) { return wait_until(*host_, done); }
    bool status_shown(std::string_view text) const
    {
        const std::vector<std::string> shown = host_.statuses(0);
        return std::find(shown.begin(), shown.end(), text) != shown.end();
    }
    // Every text of the flow: message boxes with their captions, status texts, the calibration's
    // windows.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const HostCall& c : host_->calls()) {
            if (c.kind == HostCall::Kind::MessageBox) {
                out.push_back(c.text);
                out.push_back(c.caption);
            } else if (c.kind == HostCall::Kind::StatusText && c.part == 0) {
                out.push_back(c.text);
            }
        }
        // The recorded "open TEXT | TITLE" and "input CAPTION | PROMPT": the texts after the verb.
        for (const std::string& e : dialogs.events) {
            const size_t verb = e.find(' '), bar = e.find(" | ");
            if (verb == std::string::npos || bar == std::string::npos)
                continue;  // "close"
            out.push_back(e.substr(verb + 1, bar - verb - 1));
            out.push_back(e.substr(bar + 3));
        }
        return out;
    }

    RecordingDialogs dialogs;

private:
    ScopedEnv env_;
    ScopedRecordingHost host_;
    std::unique_ptr<Readings> readings_;
    std::unique_ptr<Connection> connection_;
};

// Whether the status bar showed the program's text `key` in the current language.
bool shown(const Flow& f, const char* key)
{
    return f.status_shown(text(key));
}

class FlowLanguage : public ::testing::Test {
protected:
    void SetUp() override
    {
        data_ = fs::path(::testing::TempDir()) / ("flow-language-" + std::to_string(::getpid()));
        fs::remove_all(data_);
        fs::create_directories(data_);
        copy_text(settings().device_name, "simulator.drv");
        settings().device_auto = 0;
        settings().beep = 0;
        settings().backup_measure = 0;
    }
    void TearDown() override
    {
        text_language_set(Language::Russian);
        text_catalogue_clear();
        panel_entries_clear();
        fs::remove_all(data_);
    }

    ScopedColourState colour_{true};
    ScopedCollections collections_;
    fs::path data_;
};

TEST_F(FlowLanguage, EveryFlowSpeaksOneLanguage)
{
    const struct {
        const char* flow;
        Env env;
        std::function<bool(Flow&)> run;  // false: the flow did not come to its end
    } flows[] = {
        {"calibration", {{"TT_SIM_DELAY_MS", "100"}},
         [](Flow& f) {
             f.connection().calibrate();
             return f.wait([&] { return shown(f, "ConnectionCalibrationDone"); });
         }},
        {"calibration asking a number that is refused", {{"TT_SIM_CALIBRATION", "ask"}},
         [](Flow& f) {
             f.dialogs.answers = {"20"};
             f.connection().calibrate();
             return f.wait([&] { return shown(f, "ConnectionCalibrationFailedStatus"); });
         }},
        {"calibration failing at the black trap", {{"TT_SIM_DELAY_MS", "100"}, {"TT_SIM_CALIBRATION", "fail"}},
         [](Flow& f) {
             f.connection().calibrate();
             return f.wait([&] { return shown(f, "ConnectionCalibrationFailedStatus"); });
         }},
        {"reading", {},
         [](Flow& f) {
             f.connection().measure();
             f.host().run_posted();
             return !collections().samples().empty();
         }},
        {"failed reading", {{"TT_SIM_READING_ERROR", "-5"}},
         [](Flow& f) {
             f.connection().measure();
             return shown(f, "ConnectionMeasureError");
         }},
        {"reading while the instrument is busy", {{"TT_SIM_ASYNC", "1"}, {"TT_SIM_DELAY_MS", "200"}},
         [](Flow& f) {
             f.connection().measure();
             f.connection().measure();
             return f.wait([&] { return !collections().samples().empty() && shown(f, "ConnectionMeasureError"); });
         }},
        {"instrument memory that cannot be read", {{"TT_SIM_MEMORY_ERROR", "1"}},
         [](Flow& f) {
             f.connection().aux_op_2();
             f.host().run_posted();
             return !f.host().calls(HostCall::Kind::MessageBox).empty();
         }},
        {"lost connection", {{"TT_SIM_LOSE_AFTER", "1"}},
         [](Flow& f) {
             f.connection().measure();
             return f.wait([&] { return !f.connection().connected(); });
         }},
        {"disconnecting", {},
         [](Flow& f) {
             f.connection().disconnect_command();
             return !f.connection().connected();
         }},
    };
    for (const Language language : {Language::Russian, Language::English}) {
        const bool english = language == Language::English;
        SCOPED_TRACE(english ? "English" : "Russian");
        // Russian is the instrument's language when none is stated.
        ScopedEnv stated;
        if (english) {
            stated.set("TINTRACK_LANGUAGE", "en");
            language_load(std::string(TINTRACK_BIN_DIR) + "/english.lng");
        }
        text_language_set(language);
        for (const auto& c : flows) {
            SCOPED_TRACE(c.flow);
            Flow f(data_, c.env);
            ASSERT_TRUE(f.connection().connected());
            ASSERT_TRUE(c.run(f));
            for (const std::string& t : f.texts())
                EXPECT_FALSE(english ? has_cyrillic(t) : has_latin_words(t)) << t;
        }
    }
}

} // namespace
