// A small PDF writer for documents of text and strokes: pages of drawing operators and embedded
// TrueType fonts (subsets of the glyphs used, with their Unicode text, so that text stays
// searchable and copyable). Page content is written straight into memory and compressed once per
// page at a fast level: a report of hundreds of pages is written in a small fraction of the time
// a general painter takes.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

class QRawFont;

class PdfFile {
public:
    // Pages of `width` x `height` units of `unit_pt` points each; y runs down from the page's top.
    PdfFile(double width, double height, double unit_pt);
    ~PdfFile();
    PdfFile(const PdfFile&) = delete;
    PdfFile& operator=(const PdfFile&) = delete;

    // A font for text, by its tables; -1 when it has none to embed.
    int add_font(const QRawFont& font);
    // The advance of a glyph of `font` in thousandths of the text size, as a viewer places it.
    double advance(int font, uint32_t glyph) const;

    void new_page();

    // Drawing state (0xRRGGBB colours, widths in units, a dash of `on` units and a gap of `off`);
    // a state already in force is not written again.
    void stroke_colour(uint32_t rgb);
    void fill_colour(uint32_t rgb);
    void line_width(double width);
    void dash(double on, double off);  // 0, 0: solid (square caps); dashes end flat

    // Path building and painting.
    void move_to(double x, double y);
    void line_to(double x, double y);
    void curve_to(double x1, double y1, double x2, double y2, double x3, double y3);
    void rect(double x, double y, double w, double h);
    void ellipse(double x, double y, double w, double h);
    void close();
    void stroke();
    void fill();
    void fill_and_stroke();

    // Glyphs of font `font` at `size` units, the first at (x, baseline), each next one where the
    // font's advance puts it; `text` is what the glyphs show (one character for each glyph).
    void glyphs(int font, double size, uint32_t rgb, double x, double baseline, std::span<const uint32_t> glyphs,
                std::u16string_view text);

    // The whole file.
    std::string finish(std::string_view title, std::string_view creator);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};
