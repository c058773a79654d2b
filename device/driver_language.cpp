#include "device/driver_language.h"

#include "device/driver_api.h"

#include <cstdlib>
#include <string>

void driver_language_set(Language language)
{
    ::setenv(TT_LANGUAGE_VARIABLE, std::string(language_code(language)).c_str(), 1);
}
