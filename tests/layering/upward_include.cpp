// Built against the colour layer alone, this file includes a header of the application layer
// above it: the build must refuse it. The layering test builds it and expects that failure.
#include "app/startup.h"
