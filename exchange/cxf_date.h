// Dates in CxF files: ISO 8601 date and time with the zone offset of the writer
// ("2021-05-06T07:08:09.000+03:00"), read into the records' UTC seconds and written from them as
// the local time of this machine with its offset at that instant.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What the start of a date text holds: "YYYY-MM-DD<sep>hh:mm:ss", an optional fraction of a
// second, and an optional zone ("Z", "±hh", "±hh:mm" or "±hhmm").
struct CxfDateFields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int count = 0;          // how many of the six date and time fields were read, in order
    bool zone = false;      // a zone followed the complete date and time
    int zone_seconds = 0;   // east of UTC
};

// Reads the fields after leading blanks; `separator` stands between date and time ('T', or '/'
// in the older layout). Unread fields stay 0.
CxfDateFields cxf_date_fields(std::string_view text, char separator = 'T');
// The instant the fields name, as UTC seconds: the date and time minus the zone offset (no
// zone: offset 0). False, `out` unchanged, when it does not fit the records' 32-bit dates.
bool cxf_date_utc(const CxfDateFields& fields, int32_t& out);
// The fields as a local time of this machine (daylight saving as in force then). False, `out`
// unchanged, when it does not fit 32 bits.
bool cxf_date_local(const CxfDateFields& fields, int32_t& out);

// Appends the local time of `utc` as "YYYY-MM-DDThh:mm:ss", then ".000" when `milliseconds`,
// then the zone offset of that instant as "±hh:mm".
void append_cxf_date(std::string& out, int64_t utc, bool milliseconds);
