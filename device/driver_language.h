// The interface language as drivers learn it: through the program's environment, so that a
// driver's texts for the operator follow the language the program speaks.
#pragma once

#include "base/text_catalogue.h"

// Sets TT_LANGUAGE_VARIABLE for `language`; call before any driver loads.
void driver_language_set(Language language);
