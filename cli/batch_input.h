// What the batch commands (report, json, check) share: their options, the conditions they compute
// under, and the one function that loads a file into the standards and samples of their document.
#pragma once

#include "app/core_start.h"
#include "colour/colour_conditions.h"

#include <string>
#include <vector>

class CommandArgs;
class CommandSession;
class Document;
struct Measurement;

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

// Takes the current argument when it is an option shared by the batch commands, with its value:
// true when taken (a missing value is said and makes args.failed()), false for any other.
bool batch_option(CommandArgs& args, BatchOptions& opt);
// Takes the current argument as the file: 0, or the exit code after saying why (an unknown option
// or a second file).
int batch_file_argument(CommandArgs& args, BatchOptions& opt);
// 0 when a file was given, else the exit code after saying none was.
int batch_have_file(const CommandArgs& args, const BatchOptions& opt);
// Usage lines of the shared options.
extern const char* const kBatchOptionsUsage;

// How the session starts the core: the illuminants of --illuminant-dir, else of the program folder.
CoreStartOptions batch_core(const BatchOptions& opt);
// Makes the chosen observer, illuminant and weighting (else the settings') the document's own
// conditions. False after saying why.
bool batch_conditions(const CommandSession& session, const BatchOptions& opt, Document& doc);
// The illuminant/observer pairs to judge under, after batch_conditions: the document's conditions
// alone (with the "Secondary pairs" setting's), or with --illuminants its first pair made the
// document's and the others as secondary pairs (the conditions of each pair; see pair_conditions).
// False after saying why.
bool batch_pairs(const CommandSession& session, const BatchOptions& opt, Document& doc,
                 std::vector<ColourConditions>& pairs);

// Loads `opt.file` into the document: the standards, and the samples linked to them. A ".csv"
// file is a reflectance table as 'tintrack-cli colour' reads it, in percent with --percent (the
// spectrum named by --standard, else the first, is the standard and every other one a sample linked
// to it); any other file is opened by the reader its extension chooses (CxF, ...). False after
// printing the file and the reason. This is the one place that chooses the reader.
bool batch_load(const CommandSession& session, const BatchOptions& opt, Document& doc);

// The standards to report on: the one named by --standard, else every standard with a linked
// sample, in the document's order.
std::vector<Measurement*> batch_standards(const Document& doc, const BatchOptions& opt);
// The samples linked to `standard`, in the document's order.
std::vector<Measurement*> batch_samples_of(const Document& doc, const Measurement* standard);
// Makes the standard's first spectrum current and selects the first spectrum of each of its samples
// (the first of them the current sample), as the main window does when a standard is chosen.
void batch_select(Document& doc, Measurement* standard);
