// tintrack-cli list: the standards and samples of an exchange file as the program shows them after
// opening it, with the conditions of every spectrum.
#include "cli/commands.h"

#include "base/encoding.h"
#include "base/paths.h"
#include "cli/command_args.h"
#include "cli/command_session.h"
#include "cli/measurement_lines.h"
#include "cli/tsv_output.h"
#include "collections/document.h"
#include "exchange/cxf_vocabulary.h"
#include "exchange/exchange_files.h"
#include "measure/grid.h"
#include "measure/stated_colour.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

// Exit code for a printed help text and for a file that was listed in full.
constexpr int kExitOk = 0;
// Every failure of this command uses this code: no file argument, an extension without a reader,
// or a file the session cannot open.
constexpr int kExitUnreadable = 2;

void usage(FILE* out)
{
    std::fprintf(out,
                 "Usage: tintrack-cli list FILE\n"
                 "\n"
                 "Opens FILE as the program does (by its extension: CxF, QTX, EXP; CGATS as .ti3, .cgats,\n"
                 "or .txt starting with a CGATS header; recipe tables, which add recipes to no measurement\n"
                 "of their own) and prints every standard,\n"
                 "then every sample, in the order the program shows them, one tab-separated line each:\n"
                 "  standard<TAB>name<TAB>spectra<TAB>first-last/step\n"
                 "  sample<TAB>name<TAB>spectra<TAB>first-last/step<TAB>linked standard (or empty)\n"
                 "followed by one line per spectrum of that measurement:\n"
                 "  <TAB>spectrum<TAB>name<TAB>points<TAB>type<TAB>geometry<TAB>filter\n"
                 "with the numeric condition codes (a colour given as L*a*b* only, without a spectrum,\n"
                 "has instead the line\n"
                 "  <TAB>lab<TAB>L<TAB>a<TAB>b<TAB>illuminant/observer\n"
                 "with the illuminant and observer it was given under, as CIE_D65/CIE1931), and, when the file states how its colour values were\n"
                 "computed (CxF 3 TristimulusSpec), a line before the spectra:\n"
                 "  <TAB>method<TAB>E308_Table5|E308_Table6|E308_1nm|unknown\n"
                 "Colour values are always computed with the Weighting setting, whatever a file states.\n"
                 "What the reader drops or cannot use is reported on stderr. Exit code 2, with the reason,\n"
                 "when FILE cannot be read or holds nothing the program can read.\n"
                 "\n"
                 "  --help  this text\n");
}

} // namespace

int cli_list(int argc, char** argv)
{
    std::string file;
    CommandArgs args("list", argc, argv);
    // Each argument in turn: --help prints the usage to stdout and exits with 0 at once, even
    // after a file name. A second plain argument, or any option other than --help, is refused
    // through args.bad.
    while (args.next()) {
        if (args.is_help()) {
            usage(stdout);
            return kExitOk;
        }
        if (!file.empty() || args.is_option())
            return args.bad("unexpected argument '" + tsv_escape(args.current()) + "'");
        file = args.current();
    }
    // A call without a file prints the usage on stderr and fails with 2 rather than 0.
    if (file.empty()) {
        usage(stderr);
        return kExitUnreadable;
    }
    // The extension is checked before a session is set up, so a file of an unsupported kind gets
    // its own message and no reader is tried.
    if (!exchange_reads_extension(exchange_extension(file))) {
        std::fprintf(stderr, "tintrack-cli list: '%s': no reader for files of this kind\n", file.c_str());
        return kExitUnreadable;
    }
    // A colour given under an illuminant is kept by the name the illuminant list has for it.
    CommandSession session("list", {.illuminant_folder = program_folder()});
    Document doc;
    // What the reader logs (dropped spectra, unknown namespaces, dates) is for the user here.
    session.log_to_stderr();
    if (!session.open(doc, file)) {
        session.say("cannot read '" + file + "'");
        return kExitUnreadable;
    }
    // The standards come first and the samples after them. Each measurement is passed with whether
    // its own header marks it as a standard and with the computation method the collections record
    // for it, from which the method line is printed.
    const Collections& c = doc.collections();
    for (const Measurement* m : c.standards())
        print_measurement_lines(*m, m->header.kind == MeasurementKind::Standard, c.stated_method(*m));
    // The samples get the same call as the standards. Whether a sample's linked standard is
    // printed is decided inside print_measurement_lines.
    for (const Measurement* m : c.samples())
        print_measurement_lines(*m, m->header.kind == MeasurementKind::Standard, c.stated_method(*m));
    return kExitOk;
}
