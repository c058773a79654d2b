// Scoped guards for the process-wide state tests change: each puts the defaults in place when it
// is made and again when it goes, so a failed assertion never leaks a setting into the next test.
#pragma once

#include "app/core_start.h"
#include "base/host_services.h"
#include "base/log.h"
#include "base/recording_host.h"
#include "base/settings.h"
#include "collections/collections.h"
#include "test_document.h"
#include "colour/colour_selections.h"
#include "recipe/colorant_db.h"
#include "values/value_catalogue.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Default settings for the guard's lifetime.
class ScopedSettings {
public:
    ScopedSettings() { settings() = Settings{}; }
    ~ScopedSettings() { settings() = Settings{}; }
    ScopedSettings(const ScopedSettings&) = delete;
    ScopedSettings& operator=(const ScopedSettings&) = delete;
};

// Default settings and colour selections; with `start`, the core started on the illuminant files
// shipped beside the test programs. Everything is freed and reset when the guard goes.
class ScopedColourState {
public:
    explicit ScopedColourState(bool start = false)
    {
        core_stop();
        if (start)
            core_start({.illuminant_folder = TINTRACK_BIN_DIR});
    }
    ~ScopedColourState() { core_stop(); }
    ScopedColourState(const ScopedColourState&) = delete;
    ScopedColourState& operator=(const ScopedColourState&) = delete;

private:
    ScopedSettings settings_;  // made first, so the core starts on default settings
};

// A fresh document of the test's own (test_document.h), no colorants database and default
// settings for the guard's lifetime; the document goes with everything in it when the guard goes.
class ScopedCollections {
public:
    ScopedCollections() = default;
    ScopedCollections(const ScopedCollections&) = delete;
    ScopedCollections& operator=(const ScopedCollections&) = delete;
    Document& document() { return document_.document(); }

private:
    // The colorants database is the program's and outlives a document while another one's
    // recipes use it: the guard starts and ends without one, whatever a test left behind.
    struct NoColorants {
        NoColorants() { colorant_db_free(colorant_db()); }
        ~NoColorants() { colorant_db_free(colorant_db()); }
    };

    NoColorants colorants_;  // first made, last gone: after the document
    ScopedSettings settings_;
    ScopedTestDocument document_;
};

// The value catalogue in its start-up state (every row visible at its own position, no captions
// or comments) for the guard's lifetime.
class ScopedValueCatalogue {
public:
    ScopedValueCatalogue() { value_catalogue_reset(); }
    ~ScopedValueCatalogue() { value_catalogue_reset(); }
    ScopedValueCatalogue(const ScopedValueCatalogue&) = delete;
    ScopedValueCatalogue& operator=(const ScopedValueCatalogue&) = delete;
};

// A recording host for the guard's lifetime: message boxes and status texts are kept in host();
// the previous host comes back when the guard goes.
class ScopedRecordingHost {
public:
    ScopedRecordingHost()
    {
        auto h = std::make_unique<RecordingHost>();
        host_ = h.get();
        previous_ = set_host(std::move(h));
    }
    ~ScopedRecordingHost() { set_host(std::move(previous_)); }
    ScopedRecordingHost(const ScopedRecordingHost&) = delete;
    ScopedRecordingHost& operator=(const ScopedRecordingHost&) = delete;

    RecordingHost& host() { return *host_; }
    RecordingHost& operator*() const { return *host_; }
    RecordingHost* operator->() const { return host_; }
    std::vector<HostCall> boxes() const { return host_->calls(HostCall::Kind::MessageBox); }
    // The status texts set on a part, in order.
    std::vector<std::string> statuses(int part) const
    {
        std::vector<std::string> out;
        for (const HostCall& c : host_->calls(HostCall::Kind::StatusText))
            if (c.part == part)
                out.push_back(c.text);
        return out;
    }

private:
    RecordingHost* host_;
    std::unique_ptr<HostServices> previous_;
};

// The log lines written during the guard's lifetime.
class ScopedLogCapture {
public:
    ScopedLogCapture() { log_set_sink([this](std::string_view t) { text_ += t; }); }
    ~ScopedLogCapture() { log_set_sink({}); }
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

    const std::string& text() const { return text_; }
    bool contains(std::string_view part) const { return text_.find(part) != std::string::npos; }

private:
    std::string text_;
};
