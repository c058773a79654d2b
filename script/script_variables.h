// The variables of a running script, in the order they were first set: each holds a measurement
// of the collections (a handle: empty once the measurement is deleted) or a text (owned). Setting an
// existing name replaces its value.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "measure/record_handle.h"

struct Measurement;

using ScriptValue = std::variant<Handle<Measurement>, std::string>;

class ScriptVariables {
public:
    void set(std::string_view name, ScriptValue value);
    // The value of `name`, or nullptr when no variable has that name.
    const ScriptValue* find(std::string_view name) const;
    // The measurement `name` holds: nullptr when it is missing, empty or holds a text.
    Measurement* measurement(std::string_view name) const;
    // The text `name` holds: nullptr when it is missing or holds a measurement.
    const std::string* text(std::string_view name) const;
    void clear() { entries_.clear(); }
    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::string name;
        ScriptValue value;
    };
    std::vector<Entry> entries_;
};
