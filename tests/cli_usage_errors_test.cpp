// tintrack-cli: wrong arguments are said the same way by every command, once, with the hint to
// its help, before any file is touched.
#include "cli_run.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each case is checked three ways: exit code 2, nothing on standard output, and a standard error
// that is exactly one message line plus one hint line. For {"json", "a.csv b.csv", ...} the error
// must read "tintrack-cli json: only one file, please\nTry 'tintrack-cli json --help'.\n". Because
// the comparison is exact, a repeated message or a missing hint fails the case.
TEST(CliUsageErrors, EveryCommandSaysWhatIsWrongAndWhereTheHelpIs)
{
    // One row of the table: the command word, the raw argument text, and the message expected
    // after "tintrack-cli <command>: ".
    struct Case {
        const char* command;
        // This text is appended unquoted, so the shell splits it into words. An empty string runs
        // the command with no arguments at all.
        const char* args;
        const char* message;
    };
    // The files named need not exist: the arguments are refused before anything is read.
    const Case cases[] = {
        {"report", "--mode", "--mode needs a value"},
        {"report", "--mode 2 a.csv", "--mode is 0 or 1, not '2'"},
        {"report", "--out a.txt --pdf a.pdf a.csv", "--out and --pdf exclude each other"},
        {"report", "", "no file given"},
        {"json", "--bogus a.csv", "unknown option '--bogus'"},
        {"json", "a.csv b.csv", "only one file, please"},
        {"check", "--cmc 0:1 a.csv", "--cmc wants L:C, two numbers above 0 such as 2:1"},
        {"check", "--de2000 -1 a.csv", "--de2000 wants a tolerance of 0 or more"},
        {"check", "a.csv --illuminants", "--illuminants needs a value"},
        {"colour", "--weighting fancy a.csv", "--weighting is sum, e308-table5 or e308-table6, not 'fancy'"},
        {"colour", "a.csv b.csv", "only one file, please"},
        {"indices", "--type opaque a.csv", "--type is reflectance or transmittance, not 'opaque'"},
        {"indices", "--wavelength 5.5 a.csv", "--wavelength wants whole nanometres (1..100000), not '5.5'"},
        {"list", "a.cxf b.cxf", "unexpected argument 'b.cxf'"},
        {"convert", "--standard A a.cxf b.cxf", "unexpected argument '--standard'"},
        {"convert", "a.cxf b.ti3 --observer", "--observer needs a value"},
        {"measure", "--as batch out.cxf", "--as takes 'standard' or 'sample', not 'batch'"},
        {"measure", "--average 0 out.cxf", "--average takes a whole number 1..100, not '0'"},
        {"measure", "--as standard --standard S out.cxf", "--standard links a sample; it does not go with --as standard"},
        {"measure", "", "the output file OUT.cxf is missing"},
        {"script", "a.scr", "the output file OUT.cxf is missing"},
        {"script", "a.scr b.cxf c.cxf", "one script and one output file only ('c.cxf' is a third)"},
        {"compare", "--max", "--max needs a value"},
    };
    // The cases run one after another as separate processes, so each case starts with no state
    // left by the one before.
    for (const Case& c : cases) {
        // Labels any failure with the command and its arguments, because otherwise a failing row
        // could not be told apart from the others in the table.
        SCOPED_TRACE(std::string(c.command) + " " + c.args);
        // The parts are joined with single spaces. For {"report", "", ...} this gives "<program>
        // report " with a trailing space, which the shell ignores.
        const CliRun r = run_shell(cli_program() + " " + c.command + " " + c.args);
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "tintrack-cli " + std::string(c.command) + ": " + c.message + "\nTry 'tintrack-cli " +
                             c.command + " --help'.\n");
    }
}

} // namespace
