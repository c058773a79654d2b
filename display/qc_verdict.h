// The verdict shown large in the QC view: Pass or Fail of the current sample under each
// illuminant/observer pair, its ΔE against the tolerance, and the components with their direction
// words, the failing ones marked. Built from a judgement; the view only draws the rows.
#pragma once

#include "colour/qc_judgement.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Collections;

// Colours of the verdict, 0xRRGGBB.
inline constexpr uint32_t kVerdictPassColour = 0x1E9E3A;
inline constexpr uint32_t kVerdictFailColour = 0xD02020;
inline constexpr uint32_t kVerdictTextColour = 0xF0F0F0;
inline constexpr uint32_t kVerdictDimColour = 0xA0A0A0;

// One difference of a pair: "ΔL*", "+0.52", "Све", the limit "±0.80" when the set has one.
struct QcComponent {
    std::u16string caption;
    std::u16string value;
    std::u16string word;   // the direction word of the text forms; empty for ΔH*
    std::u16string limit;  // empty when the set has no limit for it
    bool failed = false;
};

struct QcPairVerdict {
    std::u16string pair;  // "CIE_D65/CIE1964"
    bool passes = false;
    std::u16string de;     // the ΔE by the set's formula, "0.84"
    std::u16string mi;     // a secondary pair's metamerism index against the primary, "0.12"; else empty
    bool de_failed = false;
    std::u16string message;  // why there is no verdict by numbers (no colour, no tolerance); else empty
    std::vector<QcComponent> components;
};

struct QcVerdict {
    std::u16string sample, standard;  // names shown above the verdict; empty: not shown
    std::u16string note;  // a remark below the verdict (secondary pairs that could not be read); empty: none
    bool passes = false;
    std::u16string tolerance;  // the set's label, "dE00 1.00", with "(global)" when not the standard's own
    std::vector<QcPairVerdict> pairs;
};

// The verdict of a judgement. `label` is the tolerance set's label as `tolerance_label` gives it;
// `decimal` the separator the numbers show with. The components are ΔL* Δa* Δb*, or ΔL* ΔC* ΔH*
// when the set limits ΔC* or ΔH* and neither Δa* nor Δb*; all five when it limits both kinds.
QcVerdict qc_verdict(const Judgement& judgement, std::string_view label, char16_t decimal);
// The same with `no_colour` as the message of pairs without a colour (a colour-only standard whose
// stated illuminant or observer the program lacks says which); empty: the general message.
QcVerdict qc_verdict(const Judgement& judgement, std::string_view label, char16_t decimal,
                     std::string_view no_colour);
// The verdict of the collections' current sample against their current standard under the
// document's conditions `cc` and the secondary pairs of the settings; no pairs when there is no
// standard, no sample, or the sample is the standard.
QcVerdict current_qc_verdict(const Collections& collections, const ColourConditions& cc, char16_t decimal);

// The verdict as rows to draw, top to bottom. Component and total rows lay their four cells out
// in columns (caption, value, word, limit); the other rows are one line across the columns.
enum class QcRowKind {
    Names,    // the sample's and the standard's names (cells 0 and 1), small
    Verdict,  // the overall Pass/Fail, largest
    Pair,     // a pair's name and its Pass/Fail
    Total,    // ΔE, its value and the tolerance
    Component,
    Message,
};
struct QcVerdictRow {
    QcRowKind kind;
    std::u16string cells[4];
    uint32_t colour;    // of the text; the failed parts in the fail colour
    bool marked;        // a failed part: drawn on a fail-coloured band
};
std::vector<QcVerdictRow> qc_verdict_rows(const QcVerdict& verdict);
// True for the rows drawn as one line across the columns.
inline bool qc_row_spans(QcRowKind kind) { return kind != QcRowKind::Total && kind != QcRowKind::Component; }

// Relative height of a row's text (the body rows are 1).
double qc_row_scale(QcRowKind kind);

// What the text height is fitted from, measured at a text height of `measured_at` pixels: the
// widest cell of each column over the column rows, and the widest row that spans all columns (the
// overall verdict at its scale, the messages).
struct QcVerdictMeasure {
    int measured_at = 0;
    double columns[4] = {0, 0, 0, 0};
    double span = 0;
};
// Height in units of the body text height: the rows at their scales, each 1.3 of its height apart.
double qc_verdict_height_units(const std::vector<QcVerdictRow>& rows);
// Text height in pixels that fits the rows into `width` × `height`, the columns 1 text height
// apart with half a height at each side. At least 1; `measured_at` when there are no rows or
// nothing was measured.
int qc_verdict_text_height(const std::vector<QcVerdictRow>& rows, const QcVerdictMeasure& m, int width, int height);
