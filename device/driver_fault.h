// A fault of the instrument or its driver as the program reports it: the driver's negative
// result codes and failure messages become a Result (code Device) naming the driver file and the
// operation that failed. The driver's binary interface stays as it is; this is the program's side.
#pragma once

#include "base/result.h"

#include <string>
#include <string_view>

// `message` is the text the operator reads; `driver` the driver's file (its name is kept);
// `operation` what was asked of it ("connect", "measure", "read", "calibrate").
Result driver_fault(std::string message, std::string_view driver, std::string_view operation);
