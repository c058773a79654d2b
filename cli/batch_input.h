// What the batch commands (report, json, check) share: their options, the conditions they compute
// under, and the one function that loads a file into the standards and samples.
#pragma once

#include "colour/colour_conditions.h"

#include <string>
#include <vector>

struct BatchOptions {
    std::string file;
    std::string standard;        // --standard: the standard's name; empty = the file decides
    std::string illuminant;      // --illuminant (default: the "Illuminant name" setting)
    std::string observer;        // --observer (default: the "Observer name" setting)
    std::string illuminant_dir;  // --illuminant-dir (default: the program folder)
    std::string weighting;       // --weighting sum|e308-table5|e308-table6 (default: the "Weighting" setting)
    bool percent = false;        // --percent: a spectra table holds reflectance in percent
    std::string illuminants;     // --illuminants ILL/OBS,...: the primary pair, then up to two secondary ones
};

// Parses the option shared by the batch commands at argv[i] (advancing i past its value, if it has
// one). Returns 1 when taken, 0 when the option is not one of them, -1 (after saying why) on a
// missing value.
int batch_option(const char* command, int argc, char** argv, int& i, BatchOptions& opt);
// True for --help and -h.
bool batch_is_help(const char* arg);
// Takes the file argument; false (after saying why) for an unknown option or a second file.
bool batch_file_argument(const char* command, const char* arg, BatchOptions& opt);
// True when a file was given; false after saying none was.
bool batch_have_file(const char* command, const BatchOptions& opt);
// Usage lines of the shared options.
extern const char* const kBatchOptionsUsage;

// Starts the core and makes the chosen observer and illuminant current. False after saying why.
bool batch_start(const char* command, const BatchOptions& opt);
// The illuminant/observer pairs to judge under, after batch_start: the current conditions alone,
// or with --illuminants its first pair made current and the others as secondary pairs (the
// conditions of each pair; see pair_conditions). False after saying why.
bool batch_pairs(const char* command, const BatchOptions& opt, std::vector<ColourConditions>& pairs);
// Ends what batch_start began and empties the collections.
void batch_stop();

// Loads `opt.file` into the collections: the standards, and the samples linked to them. A ".csv"
// file is a reflectance table as 'tintrack-cli colour' reads it, in percent with --percent (the
// spectrum named by --standard, else the first, is the standard and every other one a sample linked
// to it); any other file is
// opened by the reader its extension chooses (CxF, ...). False after printing the file and the
// reason. This is the one place that chooses the reader.
bool batch_load(const char* command, const BatchOptions& opt);

struct Measurement;

// The standards to report on: the one named by --standard, else every standard with a linked
// sample, in the collections' order.
std::vector<Measurement*> batch_standards(const BatchOptions& opt);
// The samples linked to `standard`, in the collections' order.
std::vector<Measurement*> batch_samples_of(const Measurement* standard);
// Makes the standard's first spectrum current and selects the first spectrum of each of its samples
// (the first of them the current sample), as the main window does when a standard is chosen.
void batch_select(Measurement* standard);
