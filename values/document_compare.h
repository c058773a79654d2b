// Two documents side by side: do another lab's readings agree with ours? Their measurements are
// paired by name, standards with standards and samples with samples, and each pair gives the
// differences of the second document's colour from the first's.
#pragma once

#include "measure/record_fwd.h"

#include <string>
#include <vector>

class Document;

enum class ComparedIn { Both, OnlyFirst, OnlySecond };

struct ComparedRow {
    std::u16string name;
    bool standard = false;
    ComparedIn found = ComparedIn::Both;
    // Second minus first, NaN for a name one document lacks or a colour that cannot be computed.
    double de2000 = 0, decmc = 0, dl = 0, da = 0, db = 0;
};

// The rows: first every name found in both (the standards, then the samples, in the first
// document's order), then the names only the first holds, then those only the second holds. A
// name that a document holds several times pairs in order: the second "Red" with the second. Of
// each pair the first measurement's first spectrum is compared with the second's spectrum of the
// same name, else with its first. Each document's colour is taken under its own conditions; the
// CMC factors are the first document's.
std::vector<ComparedRow> compare_documents(const Document& first, const Document& second);
