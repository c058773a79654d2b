// tintrack-cli delta: the colour differences between a standard and a sample given as CIELab
// triples, on the command line or one pair per line on standard input.
#include "cli/commands.h"

#include "base/number_text.h"
#include "base/text_scan.h"
#include "cli/tsv_output.h"
#include "colour/delta_e.h"
#include "exchange/line_input.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitBadArguments = 2;

// Longest line read from standard input: six numbers need far less, blanks and all.
constexpr size_t kLineLimit = 4096;

constexpr const char* kKeys[] = {"dEab", "dEcmc", "dE94", "dE2000", "dL", "da", "db", "dC", "dH"};

void usage(FILE* out)
{
    std::fprintf(out,
                 "Usage: tintrack-cli delta [--l L] [--c C] L1 a1 b1 L2 a2 b2\n"
                 "       tintrack-cli delta [--l L] [--c C] --stdin\n"
                 "\n"
                 "Colour differences of a sample (L2 a2 b2) against a standard (L1 a1 b1).\n"
                 "Prints dEab, dEcmc, dE94, dE2000, dL, da, db, dC and dH as 'key<TAB>value' lines.\n"
                 "With --stdin, reads one pair per line (six numbers separated by blanks, lines of at\n"
                 "most %zu bytes ending in LF, CRLF or CR) and prints the nine values of each pair on\n"
                 "one tab-separated line. A bad line is reported on stderr with its number and\n"
                 "skipped; the exit code is then 2 once all lines are read.\n"
                 "A value that cannot be computed (a difference too large for a number) prints nan.\n"
                 "\n"
                 "  --l L    lightness factor l of dE CMC(l:c) (default 1)\n"
                 "  --c C    chroma factor c of dE CMC(l:c) (default 1)\n"
                 "  --help   this text\n",
                 kLineLimit);
}

std::array<double, 9> differences(const Lab& standard, const Lab& sample, CmcFactors cmc)
{
    return {delta_e_ab(&standard, &sample), delta_e_cmc(&standard, &sample, cmc),
            delta_e_94(&standard, &sample), delta_e_2000(&standard, &sample),
            delta_l(&standard, &sample),    delta_a(&standard, &sample),
            delta_b(&standard, &sample),    delta_c(&standard, &sample),
            delta_h(&standard, &sample)};
}

// Splits a line at blanks and reads exactly six numbers.
bool parse_pair(std::string_view line, Lab& standard, Lab& sample)
{
    double v[6];
    int n = 0;
    size_t pos = 0;
    while (true) {
        pos = line.find_first_not_of(kBlanks, pos);
        if (pos == std::string_view::npos)
            break;
        const size_t stop = std::min(line.find_first_of(kBlanks, pos), line.size());
        if (n == 6 || !parse_number(line.substr(pos, stop - pos), v[n]))
            return false;
        ++n;
        pos = stop;
    }
    if (n != 6)
        return false;
    standard = {v[0], v[1], v[2]};
    sample = {v[3], v[4], v[5]};
    return true;
}

void print_row(const std::array<double, 9>& d)
{
    for (size_t i = 0; i < d.size(); ++i)
        std::printf(i ? "\t%s" : "%s", tsv_number(d[i]).c_str());
    std::printf("\n");
}

// One pair per line; a bad line is reported and skipped. Exit code 2 when any line was bad.
int run_stdin(CmcFactors cmc)
{
    std::string reason;
    if (!line_input_acceptable(STDIN_FILENO, "standard input", reason)) {
        std::fprintf(stderr, "tintrack-cli: delta: %s\n", reason.c_str());
        return kExitBadArguments;
    }
    LineInput input(STDIN_FILENO, kLineLimit);
    bool any_bad = false;
    const auto report = [&](const char* what) {
        std::fflush(stdout);  // keeps results and messages in order on one terminal
        std::fprintf(stderr, "tintrack-cli: delta: line %ld: %s\n", input.number(), what);
        any_bad = true;
    };
    std::string_view line;
    for (;;) {
        const LineInput::Status status = input.next(line);
        if (status == LineInput::Status::End)
            break;
        if (status == LineInput::Status::Error) {
            std::fprintf(stderr, "tintrack-cli: delta: cannot read standard input: %s\n", std::strerror(errno));
            return kExitBadArguments;
        }
        if (status == LineInput::Status::TooLong) {
            const std::string what = "longer than " + std::to_string(kLineLimit) + " bytes";
            report(what.c_str());
            continue;
        }
        if (trim(line).empty())
            continue;
        Lab standard, sample;
        if (!parse_pair(line, standard, sample)) {
            report("expected six numbers L1 a1 b1 L2 a2 b2");
            continue;
        }
        print_row(differences(standard, sample, cmc));
    }
    return any_bad ? kExitBadArguments : kExitOk;
}

int bad_arguments(const char* message, const char* arg)
{
    if (arg)
        std::fprintf(stderr, "tintrack-cli: delta: %s '%s'\n", message, arg);
    else
        std::fprintf(stderr, "tintrack-cli: delta: %s\n", message);
    std::fprintf(stderr, "Try 'tintrack-cli delta --help'.\n");
    return kExitBadArguments;
}

} // namespace

int cli_delta(int argc, char** argv)
{
    bool from_stdin = false;
    std::vector<double> numbers;
    CmcFactors cmc;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return kExitOk;
        }
        if (arg == "--stdin") {
            from_stdin = true;
        } else if (arg == "--l" || arg == "--c") {
            if (i + 1 >= argc)
                return bad_arguments("missing value after", argv[i]);
            double v;
            if (!parse_number(argv[i + 1], v) || v <= 0.0)
                return bad_arguments("expected a positive number, got", argv[i + 1]);
            (arg == "--l" ? cmc.l : cmc.c) = v;
            ++i;
        } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
            return bad_arguments("unknown option", argv[i]);
        } else {
            double v;
            if (!parse_number(arg, v))
                return bad_arguments("not a number:", argv[i]);
            numbers.push_back(v);
        }
    }

    if (from_stdin) {
        if (!numbers.empty())
            return bad_arguments("--stdin takes no colours on the command line", nullptr);
        return run_stdin(cmc);
    }
    if (numbers.size() != 6)
        return bad_arguments("expected six numbers L1 a1 b1 L2 a2 b2", nullptr);
    const Lab standard{numbers[0], numbers[1], numbers[2]};
    const Lab sample{numbers[3], numbers[4], numbers[5]};
    const auto d = differences(standard, sample, cmc);
    for (size_t i = 0; i < d.size(); ++i)
        std::printf("%s\t%s\n", kKeys[i], tsv_number(d[i]).c_str());
    return kExitOk;
}
