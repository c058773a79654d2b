// tintrack-cli compare: two files side by side, each read into a document of its own: do the
// supplier's readings agree with ours?
#include "cli/commands.h"

#include "app/document_service.h"
#include "base/encoding.h"
#include "base/number_text.h"
#include "cli/command_args.h"
#include "cli/command_session.h"
#include "cli/tsv_output.h"
#include "collections/document.h"
#include "values/document_compare.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitOverLimit = 1;
constexpr int kExitBadArguments = 2;

void usage(FILE* out)
{
    std::fprintf(out,
                 "Usage: tintrack-cli compare [options] A B\n"
                 "\n"
                 "Reads the files A and B (any format the program opens: CxF, QTX, EXP, CGATS) into two\n"
                 "documents and compares the measurements of the same name, standards with standards and\n"
                 "samples with samples (a name held several times pairs in order). Of each pair the first\n"
                 "spectrum of A's measurement is compared with B's spectrum of the same name, else B's first.\n"
                 "Prints a header line, then one tab-separated line per pair:\n"
                 "  name<TAB>dE00<TAB>dEcmc<TAB>dL<TAB>da<TAB>db<TAB>\n"
                 "(the differences of B's colour from A's), then one line per measurement found in one\n"
                 "file only, its values empty and 'only in A' or 'only in B' in the last column.\n"
                 "A colour that cannot be computed prints nan.\n"
                 "\n"
                 "  --max DE              exit 1 when any pair's dE00 exceeds DE (or cannot be computed)\n"
                 "  --illuminant NAME     illuminant by its name or short name (default: the \"Illuminant\n"
                 "                        name\" setting, CIE_D65)\n"
                 "  --observer NAME       CIE1931 (2 degrees) or CIE1964 (10 degrees, default)\n"
                 "  --weighting MODE      sum (default), e308-table5 or e308-table6\n"
                 "  --illuminant-dir DIR  folder of the *.ill files (default: the program folder)\n"
                 "  --help                this text\n"
                 "\n"
                 "Exit codes: 0 every pair within --max (or no --max), 1 a pair over it, 2 bad arguments\n"
                 "or a file that cannot be read.\n");
}

// Tabs and line breaks inside a name would break the line.
std::string name_field(const std::u16string& name)
{
    return tsv_escape(utf16_to_utf8(name));
}

struct CompareOptions {
    std::string files[2];
    int file_count = 0;
    bool has_max = false;
    double max = 0;
    ConditionNames conditions;
    std::string illuminant_dir;
};

// 0 when parsed, -1 after the help text, else the exit code after saying why.
int parse(CommandArgs& args, CompareOptions& o)
{
    while (args.next()) {
        if (args.is_help()) {
            usage(stdout);
            return -1;
        }
        std::string max;
        if (args.value("--illuminant", o.conditions.illuminant) || args.value("--observer", o.conditions.observer) ||
            args.value("--weighting", o.conditions.weighting) || args.value("--illuminant-dir", o.illuminant_dir)) {
            if (args.failed())
                return kExitBadArguments;
        } else if (args.value("--max", max)) {
            if (args.failed())
                return kExitBadArguments;
            if (!parse_number(max, o.max) || o.max < 0)
                return args.bad("--max takes a colour difference of 0 or more, not '" + tsv_escape(max) + "'");
            o.has_max = true;
        } else if (args.is_option()) {
            return args.unknown_option();
        } else if (o.file_count == 2) {
            return args.bad("two files, please");
        } else {
            o.files[o.file_count++] = std::string(args.current());
        }
    }
    return o.file_count == 2 ? 0 : args.bad("two files to compare, please");
}

const char* found_text(ComparedIn found)
{
    return found == ComparedIn::OnlyFirst ? "only in A" : found == ComparedIn::OnlySecond ? "only in B" : "";
}

} // namespace

int cli_compare(int argc, char** argv)
{
    CompareOptions o;
    CommandArgs args("compare", argc, argv);
    if (const int rc = parse(args, o); rc != 0)
        return rc < 0 ? kExitOk : rc;

    const CommandSession session("compare", {.illuminant_folder = o.illuminant_dir});
    Document docs[2];
    for (int i = 0; i < 2; ++i) {
        if (const Result r = document_choose_conditions(docs[i], o.conditions); !r)
            return args.bad(r.message());
        if (const Result r = document_open(docs[i], o.files[i]); !r)
            return session.fail(r, kExitBadArguments);
    }

    bool over = false;
    std::printf("name\tdE00\tdEcmc\tdL\tda\tdb\tfound\n");
    for (const ComparedRow& row : compare_documents(docs[0], docs[1])) {
        if (row.found != ComparedIn::Both) {
            std::printf("%s\t\t\t\t\t\t%s\n", name_field(row.name).c_str(), found_text(row.found));
            continue;
        }
        // A difference that cannot be computed is no agreement either.
        if (o.has_max && !(row.de2000 <= o.max))
            over = true;
        std::printf("%s\t%s\t%s\t%s\t%s\t%s\t\n", name_field(row.name).c_str(), tsv_number(row.de2000).c_str(),
                    tsv_number(row.decmc).c_str(), tsv_number(row.dl).c_str(), tsv_number(row.da).c_str(),
                    tsv_number(row.db).c_str());
    }
    return over ? kExitOverLimit : kExitOk;
}
