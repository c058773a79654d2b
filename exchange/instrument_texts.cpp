#include "exchange/instrument_texts.h"

#include "measure/measurement.h"

#include "base/fixed_text.h"
#include "exchange/cxf_text.h"

bool read_instrument_text(std::string_view name, std::string_view value, Measurement& m)
{
    if (name == kReferenceSerialText)
        copy_bytes_to_field(m.reference_serial_number, value);
    else if (name == kSoftwareText)
        copy_bytes_to_field(m.software_version, value);
    else
        return false;
    return true;
}

std::string cxf3_instrument_tags(const Measurement& m, int indent)
{
    const std::string_view serial = text_view(m.reference_serial_number);
    const std::string_view software = text_view(m.software_version);
    if (serial.empty() && software.empty())
        return {};
    const std::string pad(static_cast<size_t>(indent), ' ');
    std::string out = pad + "<TagCollection Name=\"Instrument\">\n";
    const auto tag = [&](std::string_view name, std::string_view value) {
        if (value.empty())
            return;
        out += pad;
        out += "  <Tag Name=\"";
        out += name;
        out += "\" Value=\"";
        append_escaped_8bit(out, value);
        out += "\"/>\n";
    };
    tag(kReferenceSerialText, serial);
    tag(kSoftwareText, software);
    out += pad + "</TagCollection>\n";
    return out;
}
