#include "device/driver_fault.h"

Result driver_fault(std::string message, std::string_view driver, std::string_view operation)
{
    const size_t slash = driver.rfind('/');
    const std::string_view file = slash == std::string_view::npos ? driver : driver.substr(slash + 1);
    return Result::failure(ResultCode::Device, std::move(message), {std::string(file), 0, std::string(operation)});
}
