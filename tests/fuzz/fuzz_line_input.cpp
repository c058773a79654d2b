// Feeds arbitrary text to the line reader of standard input, a few bytes per read, and checks it
// against the text split the plain way: the same lines, numbers and too-long marks.
#include "line_input_oracle.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const LineInputCase c = line_input_case(std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<LineResult> got;
    if (!line_input_results(c.text, c.limit, c.chunk, got))
        return 0;  // no descriptor to be had: nothing to check
    if (got != expected_lines(c.text, c.limit))
        __builtin_trap();
    return 0;
}
