// tintrack-cli convert: reads an exchange file as the program opens it and saves everything it
// holds as the save command does, in the format OUT's extension chooses.
#include "cli/commands.h"

#include "cli/batch_input.h"
#include "cli/command_args.h"
#include "cli/command_session.h"
#include "cli/tsv_output.h"
#include "collections/document.h"
#include "exchange/cgats_writer.h"
#include "exchange/exchange_files.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 2;

void usage(FILE* out)
{
    std::fprintf(out,
                 "Usage: tintrack-cli convert IN OUT [--cxf3] [--illuminant NAME] [--observer NAME]\n"
                 "                               [--illuminant-dir DIR] [--weighting MODE]\n"
                 "\n"
                 "Reads IN as the program opens it (by its extension: CxF, QTX, EXP; CGATS as .ti3, .cgats,\n"
                 "or .txt starting with a CGATS header) and writes all its standards and samples to OUT in\n"
                 "the format of OUT's extension: .cxf is written as CxF version 2, or as CxF 3 with --cxf3;\n"
                 ".qtx as Datacolor QTX (standards and their batches, first spectra only); .csv as the CSV\n"
                 "for ColorECSpert (one line per spectrum, 360-750 nm); .ti3 and .cgats as an ArgyllCMS\n"
                 ".ti3 file with XYZ and CIELab under the illuminant and observer below. OUT is replaced\n"
                 "only once it is completely written. What the reader drops is reported on stderr. Exit\n"
                 "code 2, with the reason, when IN cannot be read or holds nothing the program can read,\n"
                 "or OUT cannot be written.\n"
                 "\n"
                 "  --cxf3                write CxF 3 instead of CxF version 2\n"
                 "  --illuminant NAME     CGATS output: illuminant by its name (default CIE_D65)\n"
                 "  --observer NAME       CGATS output: CIE1931 or CIE1964 (default)\n"
                 "  --illuminant-dir DIR  folder of the *.ill files (default: the program folder)\n"
                 "  --weighting MODE      CGATS output: sum (default), e308-table5 or e308-table6\n"
                 "  --help                this text\n");
}

} // namespace

int cli_convert(int argc, char** argv)
{
    bool cxf3 = false;
    BatchOptions conditions;
    std::string files[2];
    int count = 0;
    CommandArgs args("convert", argc, argv);
    while (args.next()) {
        if (args.is_help()) {
            usage(stdout);
            return kExitOk;
        }
        if (args.flag("--cxf3")) {
            cxf3 = true;
        } else if (!args.flag("--standard") && batch_option(args, conditions)) {
            if (args.failed())
                return kExitFailed;
        } else if (count == 2 || args.is_option()) {
            return args.bad("unexpected argument '" + tsv_escape(args.current()) + "'");
        } else {
            files[count++] = std::string(args.current());
        }
    }
    if (count != 2) {
        usage(stderr);
        return kExitFailed;
    }
    const std::string& in = files[0];
    const std::string& out = files[1];
    const int filter = static_cast<int>(cxf3 ? SaveFilter::Cxf3 : SaveFilter::Cxf2);
    if (!exchange_reads_extension(exchange_extension(in))) {
        std::fprintf(stderr, "tintrack-cli convert: '%s': no reader for files of this kind\n", in.c_str());
        return kExitFailed;
    }
    if (!exchange_writer(exchange_extension(out), filter)) {
        std::fprintf(stderr, "tintrack-cli convert: '%s': no writer for files of this kind\n", out.c_str());
        return kExitFailed;
    }
    // CGATS files carry colour values: they need an illuminant and an observer, and the core that
    // lists them.
    const bool colour = cgats_written_extension(exchange_extension(out));
    std::optional<CommandSession> session;
    if (colour)
        session.emplace("convert", batch_core(conditions));
    else
        session.emplace("convert");
    Document doc;
    if (colour && !batch_conditions(*session, conditions, doc))
        return kExitFailed;
    session->log_to_stderr();
    if (!session->open(doc, in)) {
        session->say("cannot read '" + in + "'");
        return kExitFailed;
    }
    if (!session->save(doc, out, filter)) {
        session->say("cannot write '" + out + "'");
        return kExitFailed;
    }
    return kExitOk;
}
