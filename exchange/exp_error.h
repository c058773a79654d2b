// Why an EXP database could not be imported: one code per failure, each with the text the
// operator is shown.
#pragma once

#include <string_view>

enum class ExpError {
    None,
    CantOpen,            // "Can't open EXP file for reading!"
    CantGetSize,         // "Can't get filesize"
    CantCreateMapping,   // "Can't create file mapping" (not a regular file)
    CantMapView,         // "Can't create view of mapped file"
    NoPcs,               // "Bad file format, PCS not found"
    NotFic,              // "Bad file format, not WinDev FIC file"
    HeaderCut,           // the file ends inside the fixed header
    HeaderTooLarge,      // "Header size too large"
    OutOfMemory,         // "Out of memory"
    Lzw,                 // "LZW error": unknown packing kind or a code the dictionary cannot hold
    Checksum,            // "Bad checksum"
    ItemTableCut,        // the item table ends inside a field
    RecordsOutside,      // the records segment starts past the end of the file
    NoName,              // "column 'NAME' not found"
    NoSpectral,          // "column 'SPECRAL' not found" (the text as the program has always shown it)
    SpectralNotFloats,   // the SPECTRAL column's elements are not 4 bytes wide
    NoType,              // "column 'TYPE' not found"
    NoMode,              // "column 'MODE' not found"
    NoRecords,           // every record is deleted, or there is none: nothing to import
};

// The operator's text of a failure; empty for None.
std::string_view exp_error_text(ExpError e);
// Whether the failure is what a file scrambled otherwise than this reader unscrambles looks like:
// the descriptor's sizes, the packing kind and the checksum come out of the unscrambled bytes.
bool exp_error_may_be_scrambling(ExpError e);
