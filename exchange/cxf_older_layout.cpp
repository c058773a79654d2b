// The older CxF layout, without namespace: SampleSet > Sample > (Name, Created, SampleAttributes,
// Spectrum > Value). Every sample is read as a sample without standard.
#include "exchange/cxf_layout.h"

#include "base/log.h"
#include "exchange/cxf_date.h"
#include "exchange/cxf_text.h"

#include <string>

namespace {

enum class Element : uint8_t { Unknown, SampleSet, Sample, Name, Created, SampleAttributes, Spectrum, Value, Count };

constexpr struct {
    std::string_view name;
    Element element;
} kElements[] = {
    {"SampleSet", Element::SampleSet}, {"Sample", Element::Sample},     {"Name", Element::Name},
    {"Created", Element::Created},     {"SampleAttributes", Element::SampleAttributes},
    {"Spectrum", Element::Spectrum},   {"Value", Element::Value},
};

Element element_of(std::string_view name)
{
    for (const auto& e : kElements)
        if (e.name == name)
            return e.element;
    return Element::Unknown;
}

bool text_used(Element e)
{
    return e == Element::Name || e == Element::Created || e == Element::Value;
}

// Which record the next Name and Created go to.
enum class Target { None, Measurement, Spectrum };

class OlderLayout : public CxfLayout {
public:
    explicit OlderLayout(CxfImport& import) : import_(import) {}

    void reset() override
    {
        import_.discard();
        stack_.clear();
        text_.clear();
        target_ = Target::None;
    }

    void start(std::string_view name, XmlAttributes attributes) override
    {
        const Element e = element_of(name);
        text_.start(text_used(e));
        switch (e) {
        case Element::Sample:
            if (stack_.in(Element::SampleSet)) {
                import_.begin();
                target_ = Target::Measurement;
            }
            break;
        case Element::Spectrum:
            if (stack_.in(Element::Sample) && import_.begin_spectrum())
                target_ = Target::Spectrum;
            break;
        case Element::Value:
            if (stack_.in(Element::Spectrum) && import_.spectrum())
                import_.widen_grid(cxf_int(attributes.get("Name")));
            break;
        default:
            break;
        }
        stack_.push(e);
    }

    void end(std::string_view) override
    {
        const Element e = stack_.top();
        stack_.pop();
        const std::string_view text = text_.view();
        switch (e) {
        case Element::Value:
            if (stack_.in(Element::Spectrum) && import_.spectrum())
                import_.add_value(cxf_double(text));
            break;
        case Element::Spectrum:
            if (stack_.in(Element::Sample) && import_.spectrum()) {
                const int values = import_.values_seen();
                if (import_.end_spectrum())
                    import_.step_from_range(values);
                target_ = Target::Measurement;
            }
            break;
        case Element::Name:
            if (NodeHeader* h = target())
                copy_utf8_to_field(h->name, text);
            break;
        case Element::Created:
            if (NodeHeader* h = target()) {
                const CxfDateFields fields = cxf_date_fields(text, '/');
                if (fields.count < 6)
                    log_printf("CXF: Date parse error! '%.*s'\n", static_cast<int>(text.size()), text.data());
                cxf_date_local(fields, h->created);
            }
            break;
        case Element::Sample:
            if (stack_.in(Element::SampleSet) && import_.scratch()) {
                import_.finish(MeasurementKind::Sample, nullptr);
                target_ = Target::None;
            }
            break;
        default:
            break;
        }
        text_.end(text_used(e));
    }

    void text(std::string_view chars) override { text_.append(chars); }

private:
    NodeHeader* target()
    {
        if (target_ == Target::Spectrum && import_.spectrum())
            return &import_.spectrum()->header;
        if (target_ != Target::None && import_.scratch())
            return &import_.scratch()->header;
        return nullptr;
    }

    CxfImport& import_;
    ElementStack<Element, static_cast<size_t>(Element::Count)> stack_;
    ElementText text_;
    Target target_ = Target::None;
};

} // namespace

std::unique_ptr<CxfLayout> make_cxf_older_layout(CxfImport& import)
{
    return std::make_unique<OlderLayout>(import);
}
