// The document a fuzz target reads into: one for the whole run, which each target empties
// between inputs.
#pragma once

#include "collections/document.h"

inline Document& fuzz_document()
{
    static Document document;
    return document;
}
