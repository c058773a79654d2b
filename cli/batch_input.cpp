#include "cli/batch_input.h"

#include "app/document_service.h"
#include "base/encoding.h"
#include "base/paths.h"
#include "base/settings.h"
#include "cli/command_args.h"
#include "cli/command_session.h"
#include "cli/csv_input.h"
#include "cli/tsv_output.h"
#include "collections/document.h"
#include "colour/qc_judgement.h"
#include "colour/secondary_pairs.h"
#include "colour/weighting.h"
#include "exchange/exchange_files.h"
#include "exchange/reflectance_csv.h"
#include "measure/grid.h"
#include "measure/measurement.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>

#include <unistd.h>

const char* const kBatchOptionsUsage =
    "  --standard NAME       the standard (default: the first spectrum of the file)\n"
    "  --illuminant NAME     illuminant by its name (default CIE_D65)\n"
    "  --observer NAME       CIE1931 (2 degrees) or CIE1964 (10 degrees, default)\n"
    "  --illuminants ILL/OBS,ILL/OBS,...\n"
    "                        up to three illuminant/observer pairs, the first the primary one (in place\n"
    "                        of --illuminant and --observer), e.g. CIE_D65/CIE1964,CIE_A/CIE1964; an\n"
    "                        illuminant by its name or short name (D65), an observer as CIE1931 or 2,\n"
    "                        CIE1964 or 10 (default: the current pair, then the \"Secondary pairs\"\n"
    "                        setting of the window)\n"
    "  --illuminant-dir DIR  folder of the *.ill files (default: the program folder)\n"
    "  --weighting MODE      sum (default), e308-table5 or e308-table6 (ASTM E308 weighting factors)\n"
    "  --percent             a spectra table holds reflectance in percent (100 = 100 %);\n"
    "                        without it, values above 3 get a warning\n";

int batch_file_argument(CommandArgs& args, BatchOptions& opt)
{
    if (args.is_option())
        return args.unknown_option();
    if (!opt.file.empty())
        return args.bad("only one file, please");
    opt.file = std::string(args.current());
    return 0;
}

int batch_have_file(const CommandArgs& args, const BatchOptions& opt)
{
    return opt.file.empty() ? args.bad("no file given") : 0;
}

bool batch_option(CommandArgs& args, BatchOptions& opt)
{
    if (args.flag("--percent")) {
        opt.percent = true;
        return true;
    }
    return args.value("--standard", opt.standard) || args.value("--illuminant", opt.illuminant) ||
           args.value("--observer", opt.observer) || args.value("--illuminant-dir", opt.illuminant_dir) ||
           args.value("--weighting", opt.weighting) || args.value("--illuminants", opt.illuminants);
}

CoreStartOptions batch_core(const BatchOptions& opt)
{
    return {.illuminant_folder = opt.illuminant_dir.empty() ? program_folder() : opt.illuminant_dir};
}

bool batch_conditions(const CommandSession& session, const BatchOptions& opt, Document& doc)
{
    if (!opt.weighting.empty() && !weighting_from_option_name(opt.weighting)) {
        session.say("--weighting is sum, e308-table5 or e308-table6, not '" + tsv_escape(opt.weighting) + "'");
        return false;
    }
    const ConditionNames names{.illuminant = opt.illuminant.empty() ? settings().illuminant_name : opt.illuminant,
                               .observer = opt.observer.empty() ? settings().observer_name : opt.observer,
                               .weighting = opt.weighting};
    if (const Result r = document_choose_conditions(doc, names); !r) {
        // An illuminant the folder lacks is said with the folder: the user may have meant another.
        if (find_observer(names.observer) && !find_illuminant(names.illuminant))
            session.say("no illuminant named '" + tsv_escape(names.illuminant) + "' in '" +
                        tsv_escape(batch_core(opt).illuminant_folder) + "'");
        else
            session.say(tsv_escape(r.message()));
        return false;
    }
    return true;
}

bool batch_pairs(const CommandSession& session, const BatchOptions& opt, Document& doc,
                 std::vector<ColourConditions>& pairs)
{
    pairs.clear();
    if (opt.illuminants.empty()) {
        // The user's secondary pairs join the primary one, as in the window; a setting that names
        // an illuminant not loaded is said and the primary pair judged alone.
        std::string error;
        pairs = setting_pair_conditions(doc.conditions(), &error);
        if (!error.empty())
            session.say(tsv_escape(error) + "; judged under the first pair alone");
        return true;
    }
    if (!opt.illuminant.empty() || !opt.observer.empty()) {
        session.say("--illuminants names the primary pair; give it without --illuminant and --observer");
        return false;
    }
    std::vector<IlluminantObserverPair> given;
    std::string error;
    if (!parse_pairs(opt.illuminants, 1 + kMaxSecondaryPairs, given, error) || given.empty()) {
        session.say("--illuminants: " + tsv_escape(given.empty() && error.empty() ? "no pair given" : error));
        return false;
    }
    ColourConditions primary = doc.conditions();
    primary.illuminant = given[0].illuminant;
    primary.observer = given[0].observer;
    primary.current_standard = nullptr;  // the document's own, filled in when its conditions are read
    doc.set_conditions(primary);
    pairs = pair_conditions(doc.conditions(), std::span(given).subspan(1));
    return true;
}

namespace {

bool load_reflectance_csv(const CommandSession& session, const BatchOptions& opt, Document& doc)
{
    ReflectanceCsv table;
    if (!read_spectra_csv(session.command(), opt.file, opt.percent, table))
        return false;
    size_t standard_column = 0;
    if (!opt.standard.empty()) {
        standard_column = std::find(table.names.begin(), table.names.end(), opt.standard) - table.names.begin();
        if (standard_column == table.names.size()) {
            session.say("no spectrum named '" + tsv_escape(opt.standard) + "' in " + tsv_escape(opt.file));
            return false;
        }
    }
    // Each column becomes a measurement of one spectrum, made from a template on the file's grid.
    Collections& c = doc.collections();
    auto make = [&](size_t column, MeasurementKind kind, Measurement* linked) -> Measurement* {
        const MeasurementPtr tmpl = reflectance_csv_measurement(table, column, kind);
        return tmpl ? c.create_measurement(tmpl.get(), kind, linked) : nullptr;
    };
    Measurement* standard = make(standard_column, MeasurementKind::Standard, nullptr);
    if (!standard) {
        session.say("out of memory");
        return false;
    }
    for (size_t column = 0; column < table.names.size(); ++column)
        if (column != standard_column && !make(column, MeasurementKind::Sample, standard)) {
            session.say("out of memory");
            return false;
        }
    return true;
}

} // namespace

bool batch_load(const CommandSession& session, const BatchOptions& opt, Document& doc)
{
    if (exchange_extension(opt.file) == "csv")
        return load_reflectance_csv(session, opt, doc);
    // Any other file goes to the reader its extension chooses, as Open does in the program.
    if (::access(opt.file.c_str(), R_OK) != 0) {
        session.say("cannot open '" + tsv_escape(opt.file) + "': " + std::strerror(errno));
        return false;
    }
    if (!session.open(doc, opt.file)) {
        session.say("cannot read '" + tsv_escape(opt.file) + "' (not a file of a format the program reads)");
        return false;
    }
    if (!opt.standard.empty() && !doc.collections().find_standard(utf8_to_utf16(opt.standard))) {
        session.say("no standard named '" + tsv_escape(opt.standard) + "' in " + tsv_escape(opt.file));
        return false;
    }
    return true;
}

std::vector<Measurement*> batch_samples_of(const Document& doc, const Measurement* standard)
{
    std::vector<Measurement*> out;
    for (Measurement* m : doc.collections().samples())
        if (m->linked_standard == standard && m->spectrum_count() > 0)
            out.push_back(m);
    return out;
}

std::vector<Measurement*> batch_standards(const Document& doc, const BatchOptions& opt)
{
    std::vector<Measurement*> out;
    const Collections& c = doc.collections();
    if (!opt.standard.empty()) {
        if (Measurement* m = c.find_standard(utf8_to_utf16(opt.standard)); m && m->spectrum_count() > 0)
            out.push_back(m);
        return out;
    }
    for (Measurement* m : c.standards())
        if (m->spectrum_count() > 0 && !batch_samples_of(doc, m).empty())
            out.push_back(m);
    return out;
}

void batch_select(Document& doc, Measurement* standard)
{
    Collections& c = doc.collections();
    c.set_current_standard(standard->spectra[0]);
    c.selection_clear();
    SpectrumRecord* first = nullptr;
    for (Measurement* m : batch_samples_of(doc, standard)) {
        c.selection_add(m->spectra[0]);
        if (!first)
            first = m->spectra[0];
    }
    c.set_current_sample(first);
}
