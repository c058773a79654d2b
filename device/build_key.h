// The public key of this build: generated in the build tree when the program is built (never
// kept with the sources) and compiled in; the build signs its own drivers with its secret half.
#pragma once

#include "device/driver_signature.h"

const DriverPublicKey& build_public_key();
