#include "exchange/exp_error.h"

std::string_view exp_error_text(ExpError e)
{
    switch (e) {
    case ExpError::None: return {};
    case ExpError::CantOpen: return "Can't open EXP file for reading!";
    case ExpError::CantGetSize: return "Can't get filesize";
    case ExpError::CantCreateMapping: return "Can't create file mapping";
    case ExpError::CantMapView: return "Can't create view of mapped file";
    case ExpError::NoPcs: return "Bad file format, PCS not found";
    case ExpError::NotFic: return "Bad file format, not WinDev FIC file";
    case ExpError::HeaderCut: return "Bad file format, file header cut short";
    case ExpError::HeaderTooLarge: return "Header size too large";
    case ExpError::OutOfMemory: return "Out of memory";
    case ExpError::Lzw: return "LZW error";
    case ExpError::Checksum: return "Bad checksum";
    case ExpError::ItemTableCut: return "Bad file format, item table cut short";
    case ExpError::RecordsOutside: return "Bad file format, records segment past the end of the file";
    case ExpError::NoName: return "column 'NAME' not found";
    case ExpError::NoSpectral: return "column 'SPECRAL' not found";
    case ExpError::SpectralNotFloats: return "column 'SPECTRAL' does not hold 32-bit floats";
    case ExpError::NoType: return "column 'TYPE' not found";
    case ExpError::NoMode: return "column 'MODE' not found";
    case ExpError::NoRecords: return "The database holds no record to import";
    }
    return "EXP error";
}

bool exp_error_may_be_scrambling(ExpError e)
{
    return e == ExpError::HeaderTooLarge || e == ExpError::Lzw || e == ExpError::Checksum ||
           e == ExpError::RecordsOutside;
}
