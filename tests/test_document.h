// The document a test works on: each ScopedCollections guard (process_state.h) gives the test a
// fresh one for its lifetime, the innermost guard's being in force; without a guard, one the test
// program keeps. Its current standard reaches the colour operations that read the process-wide
// selection, as the window's document's does.
#pragma once

#include "collections/document.h"

Document& test_document();
// test_document().collections()
Collections& collections();

// Makes a fresh document the test document while it lives (the one before comes back after).
class ScopedTestDocument {
public:
    ScopedTestDocument();
    ~ScopedTestDocument();
    ScopedTestDocument(const ScopedTestDocument&) = delete;
    ScopedTestDocument& operator=(const ScopedTestDocument&) = delete;
    Document& document() { return document_; }

private:
    Document document_;
};
