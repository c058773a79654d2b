#include "exchange/software_identity.h"

#include "measure/measurement.h"

#include "base/fixed_text.h"
#include "base/text_scan.h"
#include "exchange/cxf_text.h"

#ifndef TINTRACK_VERSION
#error "the build gives TINTRACK_VERSION, the project version"
#endif

std::string_view tintrack_version()
{
    return TINTRACK_VERSION;
}

std::string tintrack_creator()
{
    std::string s(kTintrackName);
    s += ' ';
    s += tintrack_version();
    return s;
}

bool created_by_tintrack(std::string_view creator)
{
    creator = trim(creator);
    if (creator == "Tin_track")
        return true;
    if (creator.substr(0, kTintrackName.size()) != kTintrackName)
        return false;
    return creator.size() == kTintrackName.size() || is_blank(creator[kTintrackName.size()]);
}

std::string foreign_software(std::string_view creator, std::string_view version)
{
    creator = trim(creator);
    version = trim(version);
    if (creator.empty() || created_by_tintrack(creator))
        return {};
    std::string s(creator);
    if (!version.empty()) {
        s += ' ';
        s += version;
    }
    return s;
}

void keep_file_software(Measurement& m, std::string_view software)
{
    if (!software.empty() && text_view(m.software_version).empty())
        copy_bytes_to_field(m.software_version, software);
}
