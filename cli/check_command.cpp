// tintrack-cli check: the pass/fail gate of every sample against its standard, under one or more
// illuminant/observer pairs, by the standard's tolerance set or the global one.
#include "cli/commands.h"

#include "base/encoding.h"
#include "base/number_text.h"
#include "cli/batch_input.h"
#include "cli/command_args.h"
#include "cli/command_session.h"
#include "cli/tsv_output.h"
#include "collections/document.h"
#include "colour/qc_judgement.h"
#include "measure/measurement.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitBadArguments = 2;

void check_usage()
{
    std::printf(
        "Usage: tintrack-cli check [--de2000 TOL] [--de94 TOL] [--ecmc TOL] [--eab TOL] [--cmc L:C]\n"
        "                          [--standard NAME] [--illuminant NAME] [--observer NAME]\n"
        "                          [--illuminants ILL/OBS,...] [--percent] FILE\n"
        "\n"
        "Judges every sample against its linked standard under each illuminant/observer pair: the\n"
        "standard's own tolerance set when the file gives one (its formula and factors, dE limit and\n"
        "component limits), else the global dE limit: dE2000 if set, else dE94, else dE CMC (default 1,\n"
        "with the l:c of --cmc), else dE*ab. A sample passes when, under every pair, its dE by the\n"
        "formula is within the limit and every component limit holds. A colour-only standard is\n"
        "judged under its own stated illuminant and observer only.\n"
        "\n"
        "Prints a header line and one line per sample, tab-separated:\n"
        "  name  standard  dEab  dEcmc  dE00  verdict\n"
        "  then per secondary pair P: dEab@P  dEcmc@P  dE00@P  MI@P  verdict@P\n"
        "  then: tolerance  Pass  reason\n"
        "dEcmc and dE00 are computed with the factors of the tolerance applied; verdict is Pass or\n"
        "Fail under that pair alone; MI@P is the metamerism index of P against the first pair (the\n"
        "dE*ab left under P once the first pair's dL*, da*, db* are taken away); tolerance is the\n"
        "set applied (e.g. dEcmc(2:1) 1.50); Pass is Pass or Fail over all pairs; reason is empty on\n"
        "a pass, else each failing pair and what failed, e.g. 'CIE_A/CIE1964: dE; CIE_D65/CIE1964: dL'.\n"
        "Exit code 0 when every sample passes, 1 when any fails under any pair (or has no standard),\n"
        "2 on bad arguments or an unreadable file. FILE is read as by 'tintrack-cli report'.\n"
        "\n"
        "  --de2000 TOL          global dE2000 tolerance\n"
        "  --de94 TOL            global dE94 tolerance\n"
        "  --ecmc TOL            global dE CMC tolerance (0 = none)\n"
        "  --eab TOL             global dE*ab tolerance\n"
        "                        (any of these four given: those not given are cleared)\n"
        "  --cmc L:C             l and c of dE CMC(l:c) for the global tolerance (default: the settings)\n"
        "%s"
        "  --help                this text\n",
        kBatchOptionsUsage);
}

// The global tolerances a formula flag sets; negative = not given.
struct GlobalTolerances {
    double e2000 = -1.0, e94 = -1.0, ecmc = -1.0, eab = -1.0;

    bool any() const { return e2000 >= 0.0 || e94 >= 0.0 || ecmc >= 0.0 || eab >= 0.0; }
};

double* tolerance_flag(std::string_view arg, GlobalTolerances& t)
{
    return arg == "--de2000" ? &t.e2000
           : arg == "--de94" ? &t.e94
           : arg == "--ecmc" ? &t.ecmc
           : arg == "--eab"  ? &t.eab
                             : nullptr;
}

bool parse_cmc_factors(const std::string& text, CmcFactors& f)
{
    const size_t colon = text.find(':');
    return colon != std::string::npos && parse_number(text.substr(0, colon).c_str(), f.l) &&
           parse_number(text.c_str() + colon + 1, f.c) && f.l > 0.0 && f.c > 0.0;
}

// The global tolerance and the CMC factors given on the command line, in place of the settings'
// in the document's conditions.
void apply_tolerances(Document& doc, const GlobalTolerances& given, const std::optional<CmcFactors>& cmc)
{
    ColourConditions cc = doc.conditions();
    // A formula given here decides the global tolerance: the ones not given are cleared.
    if (given.any()) {
        cc.tolerance_e2000 = std::max(given.e2000, 0.0);
        cc.tolerance_e94 = std::max(given.e94, 0.0);
        cc.tolerance_ecmc = std::max(given.ecmc, 0.0);
        cc.tolerance_eab = std::max(given.eab, 0.0);
    }
    if (cmc)
        cc.cmc = *cmc;
    cc.current_standard = nullptr;  // the document's own, filled in when its conditions are read
    doc.set_conditions(cc);
}

void add_cell(std::string& line, const std::string& cell)
{
    line += '\t';
    line += cell;
}

std::string header(const std::vector<ColourConditions>& pairs)
{
    std::string h = "name\tstandard\tdEab\tdEcmc\tdE00\tverdict";
    for (size_t i = 1; i < pairs.size(); ++i) {
        const std::string p = "@" + pair_text(pairs[i].illuminant, pairs[i].observer);
        for (const char* key : {"dEab", "dEcmc", "dE00", "MI", "verdict"})
            add_cell(h, key + p);
    }
    return h + "\ttolerance\tPass\treason";
}

// The cells of one pair's block; a pair that was not judged (a colour-only standard is judged
// under its own pair only) has no values and no verdict.
void add_block(std::string& line, const PairJudgement* p, bool secondary)
{
    add_cell(line, tsv_number(p ? p->de_ab : kNotAvailable));
    add_cell(line, tsv_number(p ? p->de_cmc : kNotAvailable));
    add_cell(line, tsv_number(p ? p->de_2000 : kNotAvailable));
    if (secondary)
        add_cell(line, tsv_number(p ? p->metamerism : kNotAvailable));
    add_cell(line, p ? (p->passes() ? "Pass" : "Fail") : "");
}

std::string reason(const Judgement& j)
{
    std::string text;
    for (const PairJudgement& p : j.pairs) {
        if (p.passes())
            continue;
        if (!text.empty())
            text += "; ";
        text += pair_text(p.illuminant, p.observer) + ": " + failure_text(p);
    }
    return text;
}

} // namespace

int cli_check(int argc, char** argv)
{
    BatchOptions opt;
    GlobalTolerances given;
    std::optional<CmcFactors> cmc;
    CommandArgs args("check", argc, argv);
    while (args.next()) {
        if (args.is_help()) {
            check_usage();
            return kExitOk;
        }
        if (batch_option(args, opt)) {
            if (args.failed())
                return kExitBadArguments;
        } else if (double* target = tolerance_flag(args.current(), given)) {
            const std::string flag(args.current());
            double v = 0.0;
            if (!args.next() || !parse_number(std::string(args.current()).c_str(), v) || v < 0.0)
                return args.bad(flag + " wants a tolerance of 0 or more");
            *target = v;
        } else if (args.flag("--cmc")) {
            CmcFactors f;
            if (!args.next() || !parse_cmc_factors(std::string(args.current()), f))
                return args.bad("--cmc wants L:C, two numbers above 0 such as 2:1");
            cmc = f;
        } else if (const int rc = batch_file_argument(args, opt); rc != 0) {
            return rc;
        }
    }
    if (const int rc = batch_have_file(args, opt); rc != 0)
        return rc;

    const CommandSession session("check", batch_core(opt));
    Document doc;
    std::vector<ColourConditions> pairs;
    if (!batch_conditions(session, opt, doc))
        return kExitBadArguments;
    apply_tolerances(doc, given, cmc);
    if (!batch_pairs(session, opt, doc, pairs) || !batch_load(session, opt, doc))
        return kExitBadArguments;
    int rc = kExitOk;
    std::printf("%s\n", header(pairs).c_str());
    for (Measurement* sample : doc.collections().samples()) {
        if (sample->spectrum_count() == 0)
            continue;
        const std::string name = tsv_escape(utf16_to_utf8(name_view(sample->header.name)));
        Measurement* standard = sample->linked_standard;
        if (!opt.standard.empty() && (!standard || utf16_to_utf8(name_view(standard->header.name)) != opt.standard))
            continue;
        std::string line = name;
        if (!standard || standard->spectrum_count() == 0) {
            add_cell(line, "");
            for (size_t i = 0; i < pairs.size(); ++i)
                add_block(line, nullptr, i > 0);
            line += "\t\tFail\tno standard";
            std::printf("%s\n", line.c_str());
            session.say("'" + name + "' has no standard");
            rc = kExitFailed;
            continue;
        }
        const SpectrumRecord& s = *standard->spectra[0];
        const Judgement j = judge_sample(s, *sample->spectra[0], pairs);
        if (const std::string missing = stated_conditions_missing(s); !missing.empty())
            session.say("'" + name + "': " + tsv_escape(missing));
        add_cell(line, tsv_escape(utf16_to_utf8(name_view(standard->header.name))));
        for (size_t i = 0; i < pairs.size(); ++i)
            add_block(line, i < j.pairs.size() ? &j.pairs[i] : nullptr, i > 0);
        add_cell(line, tolerance_label(j.tolerance));
        add_cell(line, j.passes() ? "Pass" : "Fail");
        add_cell(line, tsv_escape(reason(j)));
        std::printf("%s\n", line.c_str());
        if (!j.passes())
            rc = kExitFailed;
    }
    return rc;
}
