// Built against the colour layer alone, this file includes a header of the application layer
// above it: the build must refuse it. The layering test builds it and expects that failure, and
// builds it against the application layer as well, where it must compile.
#include "app/startup.h"
