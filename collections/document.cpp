/*
 * Builds a document's colour conditions and attaches its current standard.
 */
#include "collections/document.h"

ColourConditions Document::conditions() const
{
    // Conditions chosen for the document win; otherwise the program's current ones are read at
    // each call, and in both cases the current standard is overwritten with the collections' own.
    ColourConditions c = chosen_ ? *chosen_ : current_colour_conditions();
    c.current_standard = collections_.current_standard();
    return c;
}
