// Text of the tab-separated results: names escaped so that each stays one field of one line, and
// numbers with a point and "nan" for anything that is not a finite number.
#pragma once

#include <string>
#include <string_view>

// `text` with tab, line feed and carriage return written as \t, \n, \r, a backslash as \\ (so
// that the escaping can be undone) and every other control byte as \xHH. Other bytes, UTF-8
// included, are kept.
std::string tsv_escape(std::string_view text);

// The number as "%.10g" in the "C" locale; "nan" for NaN and for infinities, which no value of a
// measured colour can be.
std::string tsv_number(double value);
