#include "test_document.h"

#include "colour/colour_selections.h"

#include <vector>

namespace {

void publish(Document& d)
{
    d.collections().set_current_standard_listener(
        [](const SpectrumRecord* s) { colour_selections().current_standard = s; });
}

std::vector<Document*>& in_force()
{
    static std::vector<Document*> stack;
    return stack;
}

Document& kept()
{
    static Document& d = [] () -> Document& {
        static Document document;
        publish(document);
        return document;
    }();
    return d;
}

} // namespace

Document& test_document()
{
    return in_force().empty() ? kept() : *in_force().back();
}

Collections& collections()
{
    return test_document().collections();
}

ScopedTestDocument::ScopedTestDocument()
{
    publish(document_);
    in_force().push_back(&document_);
}

ScopedTestDocument::~ScopedTestDocument()
{
    document_.collections().set_current_standard_listener(nullptr);
    colour_selections().current_standard = nullptr;
    std::erase(in_force(), &document_);
    // The document that is in force again publishes its own current standard.
    test_document().collections().set_current_standard_listener(
        [](const SpectrumRecord* s) { colour_selections().current_standard = s; });
}
