/* Drivers may be written in C: the driver header must compile as C11 on its own, and a driver
 * built from it declares its exports with the header's macros. */
#include "device/driver_api.h"

TT_DRIVER_SIGNATURE_SLOT;
TT_DRIVER_EXPORT struct Spectro spectro;

size_t tintrack_driver_api_c_size(void)
{
    return sizeof(struct Spectro) + sizeof signature;
}
