#include "exchange/cxf3_writer.h"

#include "base/fixed_text.h"
#include "collections/collections.h"
#include "colour/illuminant.h"
#include "colour/observer.h"
#include "exchange/cxf3_colour_only.h"
#include "exchange/cxf_date.h"
#include "exchange/cxf_text.h"
#include "exchange/cxf_tolerance.h"
#include "exchange/cxf_vocabulary.h"
#include "exchange/cxf_writing.h"
#include "exchange/instrument_texts.h"
#include "exchange/software_identity.h"
#include "measure/grid.h"

#include <algorithm>
#include <unordered_map>

namespace {

class Cxf3Document {
public:
    Cxf3Document(const CxfWriteOptions& options, CxfDocumentText& doc)
        : options_(options), out_(doc.text), written_(doc.written)
    {
    }

    void write(const CxfSelection& selection)
    {
        out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        out_ += "<CxF xmlns=\"";
        out_ += kCxf3Namespace;
        out_ += "\">\n";
        out_ += "  <FileInformation>\n";
        out_ += "    <Creator>";
        out_ += tintrack_creator();
        out_ += "</Creator>\n";
        out_ += "    <CreationDate>";
        append_cxf_date(out_, options_.now, false);
        out_ += "</CreationDate>\n";
        out_ += "    <Description>CXFv3 Export</Description>\n";
        out_ += "  </FileInformation>\n";
        out_ += "  <Resources>\n";
        out_ += "    <ObjectCollection>\n";
        int id = 0;
        for (const CxfGroup& group : selection.groups)
            for (Measurement* m : group)
                object(*m, id++);
        out_ += "    </ObjectCollection>\n";
        out_ += "    <ColorSpecificationCollection>\n";
        for (const Key& k : keys_)
            specification(k);
        out_ += "    </ColorSpecificationCollection>\n";
        out_ += "  </Resources>\n";
        out_ += "</CxF>\n";
    }

private:
    struct Key {
        std::string text;
        const SpectrumRecord* first;  // the spectrum that produced the key first
    };

    // Instrument model, serial number, geometry and filter of a spectrum: "%s-%S-%S-%S".
    static std::string condition_key(const SpectrumRecord& s)
    {
        const Measurement& o = *s.header.owner;
        std::string key;
        append_escaped(key, name_view(o.model));
        key += '-';
        append_escaped_8bit(key, text_view(o.serial_number));
        key += '-';
        append_escaped_8bit(key, cxf3_geometry_key(s.geometry, s.angle, text_view(s.geometry_text)));
        key += '-';
        key += cxf3_filter_name(s.filter).key;
        return key;
    }

    // The key of a spectrum's conditions, registered with the spectrum when new. A key met before
    // with another grid gets the grid appended: its specification would give this spectrum's
    // measurement that other grid.
    std::string key_of(const SpectrumRecord& s)
    {
        const Measurement& o = *s.header.owner;
        const std::optional<StatedColour> stated = stated_colour(s);
        std::string key = stated ? cxf3_stated_key(*stated) : condition_key(s);
        auto found = index_.find(key);
        if (found != index_.end() && !stated && !same_grid(*keys_[found->second].first, s)) {
            key += '-';
            key += std::to_string(o.first_wavelength);
            key += '-';
            key += std::to_string(o.step);
            found = index_.find(key);
        }
        if (found == index_.end()) {
            index_.emplace(key, keys_.size());
            keys_.push_back(Key{key, &s});
        }
        return key;
    }

    static bool same_grid(const SpectrumRecord& a, const SpectrumRecord& b)
    {
        return a.header.owner->first_wavelength == b.header.owner->first_wavelength &&
               a.header.owner->step == b.header.owner->step;
    }

    void object(Measurement& m, int id)
    {
        out_ += "      <Object ObjectType=\"";
        out_ += m.header.kind == MeasurementKind::Standard ? "Target" : "Trial";
        out_ += "\" Name=\"";
        append_escaped(out_, name_view(m.header.name));
        out_ += "\" Id=\"";
        append_int(out_, id);
        out_ += "\">\n";
        out_ += "        <CreationDate>";
        append_cxf_date(out_, m.header.created, false);
        out_ += "</CreationDate>\n";
        out_ += "        <Comment>";
        append_escaped(out_, name_view(m.comment, kCommentCapacity));
        out_ += "</Comment>\n";
        out_ += "        <ColorValues>\n";
        for (int i = 0; i < std::clamp(m.spectrum_count(), 0, kMaxSpectra); ++i)
            if (m.spectra[i]->header.owner) {
                if (const std::optional<StatedColour> stated = stated_colour(*m.spectra[i])) {
                    append_cxf3_lab(out_, *stated, key_of(*m.spectra[i]));
                    written_.push_back(&m.spectra[i]->header);
                } else {
                    spectrum(*m.spectra[i]);
                }
            }
        out_ += "        </ColorValues>\n";
        out_ += "        <ColorDifferenceValues/>\n";
        out_ += "        <DeviceColorValues/>\n";
        out_ += cxf3_instrument_tags(m, 8);
        out_ += "        <PhysicalAttributes/>\n";
        if (m.header.kind == MeasurementKind::Standard)
            out_ += cxf3_tolerance_line(tolerance_set(m), 8);
        out_ += "      </Object>\n";
        written_.push_back(&m.header);
    }

    void spectrum(SpectrumRecord& s)
    {
        const Measurement& o = *s.header.owner;
        const std::string key = key_of(s);
        out_ += "          <ReflectanceSpectrum Name=\"";
        append_escaped(out_, name_view(s.header.name));
        out_ += "\" StartWL=\"";
        append_int(out_, o.first_wavelength);
        out_ += "\" ColorSpecification=\"";
        out_ += key;
        out_ += "\">";
        const WavelengthGrid grid = grid_of(o);
        const int points = grid.points();
        for (int i = 0; i < points; ++i) {
            if (i > 0)
                out_ += ' ';
            append_fixed(out_, s.values[i], 6);
        }
        out_ += "</ReflectanceSpectrum>\n";
        written_.push_back(&s.header);
    }

    void specification(const Key& k)
    {
        const SpectrumRecord& s = *k.first;
        const Measurement& o = *s.header.owner;
        if (const std::optional<StatedColour> stated = stated_colour(s)) {
            // The conditions of a colour given as L*a*b*: its illuminant and observer, no spectrum.
            out_ += "      <ColorSpecification Id=\"";
            out_ += k.text;
            out_ += "\">\n";
            append_cxf3_stated_tristimulus_spec(out_, *stated);
            out_ += "        <MeasurementSpec>\n";
            out_ += "          <MeasurementType>Colorimetric_Reflectance</MeasurementType>\n";
            out_ += "        </MeasurementSpec>\n";
            out_ += "      </ColorSpecification>\n";
            return;
        }
        out_ += "      <ColorSpecification Id=\"";
        out_ += k.text;
        out_ += "\">\n";
        tristimulus_spec();
        out_ += "        <MeasurementSpec>\n";
        out_ += "          <MeasurementType>Spectrum_Reflectance</MeasurementType>\n";
        out_ += "          <GeometryChoice>\n";
        switch (s.geometry) {
        case TT_GEOMETRY_SPIN:
        case TT_GEOMETRY_SPEX:
            out_ += "            <SphereGeometry>";
            out_ += cxf3_sphere_text(s.geometry);
            out_ += "</SphereGeometry>\n";
            break;
        case TT_GEOMETRY_ANGLE:
            out_ += "            <SingleAngle>\n";
            out_ += "              <SingleAngleConfiguration>Annular</SingleAngleConfiguration>\n";
            out_ += "              <IlluminationAngle>";
            append_fixed(out_, s.angle, 0);
            out_ += "</IlluminationAngle>\n";
            out_ += "              <MeasurementAngle>0.0</MeasurementAngle>\n";
            out_ += "            </SingleAngle>\n";
            break;
        default:
            out_ += "            <UnknownGeometry>";
            append_escaped_8bit(out_, text_view(s.geometry_text));
            out_ += "</UnknownGeometry>";
            break;
        }
        out_ += "          </GeometryChoice>\n";
        out_ += "          <WavelengthRange StartWL=\"";
        append_int(out_, o.first_wavelength);
        out_ += "\" Increment=\"";
        append_int(out_, o.step);
        out_ += "\"/>\n";
        out_ += "          <Device>\n";
        out_ += "            <Manufacturer>";
        append_escaped(out_, name_view(o.manufacturer));
        out_ += "</Manufacturer>\n";
        out_ += "            <Model>";
        append_escaped(out_, name_view(o.model));
        out_ += "</Model>\n";
        out_ += "            <SerialNumber>";
        append_escaped_8bit(out_, text_view(o.serial_number));
        out_ += "</SerialNumber>\n";
        const Cxf3FilterName& filter = cxf3_filter_name(s.filter);
        out_ += "            <DeviceFilter>";
        out_ += filter.device_filter;
        out_ += "</DeviceFilter>\n";
        out_ += "            <DeviceIllumination>";
        out_ += filter.illumination;
        out_ += "</DeviceIllumination>\n";
        out_ += "            <DevicePolarization>";
        out_ += filter.polarization ? "true" : "false";
        out_ += "</DevicePolarization>\n";
        out_ += "          </Device>\n";
        out_ += "        </MeasurementSpec>\n";
        out_ += "      </ColorSpecification>\n";
    }

    // The illuminant, observer and method the program computes colour values with, so that a
    // reader of the file computes the same values from its spectra.
    void tristimulus_spec()
    {
        const ColourConditions& cc = options_.conditions;
        if (!cc.illuminant || !cc.observer)
            return;
        out_ += "        <TristimulusSpec>\n";
        out_ += "          <Illuminant>";
        out_ += cxf3_illuminant_text(text_view(cc.illuminant->short_name));
        out_ += "</Illuminant>\n";
        out_ += "          <Observer>";
        out_ += cxf3_observer_text(cc.observer->field_angle);
        out_ += "</Observer>\n";
        out_ += "          <Method>";
        out_ += cxf3_method_text(cxf3_method_of(cc.weighting));
        out_ += "</Method>\n";
        out_ += "        </TristimulusSpec>\n";
    }

    const CxfWriteOptions& options_;
    std::string& out_;
    std::vector<NodeHeader*>& written_;
    std::vector<Key> keys_;                        // in the order first met
    std::unordered_map<std::string, size_t> index_;
};

} // namespace

CxfDocumentText cxf3_document(const Collections& from, NodeHeader* what, const CxfWriteOptions& options)
{
    CxfDocumentText doc;
    CxfSelection selection;
    if (!cxf_select(from, what, options.with_standards, CxfOrder::Version3, selection))
        return doc;
    doc.text.reserve(selection.points * 10 + selection.measurements * 400 + 1024);
    Cxf3Document(options, doc).write(selection);
    return doc;
}

Result cxf3_save(const Collections& from, const std::string& path, NodeHeader* what, const CxfWriteOptions& options)
{
    if (path.empty())
        return cxf_write_document(path, {});
    return cxf_write_document(path, cxf3_document(from, what, options));
}
