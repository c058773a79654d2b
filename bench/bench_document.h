// The document a bench reads into and works on: one for the whole run.
#pragma once

#include "collections/document.h"

inline Document& bench_document()
{
    static Document document;
    return document;
}
