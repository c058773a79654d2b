// tintrack-cli convert: reads an exchange file as the program opens it and saves everything it
// holds as the save command does, in the format OUT's extension chooses.
#include "cli/commands.h"

#include "base/log.h"
#include "cli/batch_input.h"
#include "cli/result_print.h"
#include "collections/document.h"
#include "exchange/cgats_writer.h"
#include "exchange/exchange_files.h"

#include <cstdio>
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
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return kExitOk;
        }
        if (arg == "--cxf3") {
            cxf3 = true;
            continue;
        }
        if (arg != "--standard") {
            const int taken = batch_option("convert", argc, argv, i, conditions);
            if (taken < 0)
                return kExitFailed;
            if (taken > 0)
                continue;
        }
        if (count == 2 || (arg.size() > 1 && arg[0] == '-')) {
            std::fprintf(stderr, "tintrack-cli convert: unexpected argument '%s'\nTry 'tintrack-cli convert --help'.\n",
                         argv[i]);
            return kExitFailed;
        }
        files[count++] = arg;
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
    // CGATS files carry colour values: they need an illuminant and an observer.
    const bool colour = cgats_written_extension(exchange_extension(out));
    if (colour && !batch_start("convert", conditions))
        return kExitFailed;
    log_set_sink([](std::string_view line) { std::fprintf(stderr, "%.*s", static_cast<int>(line.size()), line.data()); });
    ExchangeNotice read_notice, write_notice;
    const Result read = exchange_open_file(program_document(), in, {}, &read_notice);
    print_result(read);
    print_notice(read_notice);
    Result written = Result::failure(ResultCode::Refused, "not read");
    if (read.ok()) {
        written = exchange_save_file(program_document(), out, filter, nullptr, &write_notice);
        print_notice(write_notice);
    }
    log_set_sink({});
    if (colour)
        batch_stop();
    if (!read.ok()) {
        std::fprintf(stderr, "tintrack-cli convert: cannot read '%s'\n", in.c_str());
        return kExitFailed;
    }
    if (!written.ok()) {
        std::fprintf(stderr, "tintrack-cli convert: cannot write '%s'\n", out.c_str());
        return kExitFailed;
    }
    return kExitOk;
}
