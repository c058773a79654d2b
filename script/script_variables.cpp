/*
 * Stores script variables as name–value pairs in a vector searched linearly, keeping first-set
 * order. set overwrites or appends; measurement and text look the name up through find and give
 * nullptr for a missing name or the other kind of value.
 */
#include "script/script_variables.h"

#include <algorithm>

void ScriptVariables::set(std::string_view name, ScriptValue value)
{
    auto it = std::find_if(entries_.begin(), entries_.end(), [name](const Entry& e) { return e.name == name; });
    if (it != entries_.end())
        it->value = std::move(value);
    else
        entries_.push_back({std::string(name), std::move(value)});
}

const ScriptValue* ScriptVariables::find(std::string_view name) const
{
    auto it = std::find_if(entries_.begin(), entries_.end(), [name](const Entry& e) { return e.name == name; });
    return it == entries_.end() ? nullptr : &it->value;
}

Measurement* ScriptVariables::measurement(std::string_view name) const
{
    const ScriptValue* v = find(name);
    // get_if yields nullptr for a text value.
    const Handle<Measurement>* m = v ? std::get_if<Handle<Measurement>>(v) : nullptr;
    return m ? m->get() : nullptr;
}

const std::string* ScriptVariables::text(std::string_view name) const
{
    const ScriptValue* v = find(name);
    return v ? std::get_if<std::string>(v) : nullptr;
}
