/*
 * Builds a PDF file in memory: drawing calls append operators to the open page's content stream,
 * and finish writes the remaining objects, the cross-reference table and the trailer, then hands
 * back the whole file. Object numbers are reserved up front and their byte offsets recorded when
 * written, so pages, fonts and the page tree can be written in any order and still be found by
 * number. Fonts are embedded as Type0 fonts with Identity-H encoding over a TrueType subset that
 * keeps glyph numbers; each glyph drawn records the character it shows, which feeds the width
 * array and the ToUnicode map. The page's colours, width, dash and text object are cached, so
 * repeated settings add nothing, and drawing goes into the page opened by the last new_page.
 */
#include "views/pdf_file_qt.h"

#include <QByteArray>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <vector>

namespace {

// Reads a big-endian 16-bit value from a font table; a read past either end gives 0, so short
// tables yield zeros instead of out-of-range reads.
uint16_t be16(const QByteArray& t, qsizetype at)
{
    if (at < 0 || at + 2 > t.size())
        return 0;
    return static_cast<uint16_t>((uint8_t(t[at]) << 8) | uint8_t(t[at + 1]));
}

// Made of two be16 reads, so a value running past the end comes out partly or wholly 0.
uint32_t be32(const QByteArray& t, qsizetype at)
{
    return (uint32_t(be16(t, at)) << 16) | be16(t, at + 2);
}

// put16 and put32 append big-endian, as TrueType tables are stored.
void put16(std::string& s, uint16_t v)
{
    s += char(v >> 8);
    s += char(v & 0xFF);
}

void put32(std::string& s, uint32_t v)
{
    put16(s, uint16_t(v >> 16));
    put16(s, uint16_t(v & 0xFFFF));
}

// A number as PDF writes it: rounded to three decimals, without trailing zeros.
void number(std::string& s, double v)
{
    // Non-finite values and magnitudes above 1e9 are written as 0. Example: 2.041 becomes 2041
    // thousandths, so whole 2 and frac 41, written 2.041; 3 gives 3 with no point. A space always
    // follows, so operands can be appended one after another.
    if (!std::isfinite(v) || std::fabs(v) > 1e9)
        v = 0;
    long long m = std::llround(v * 1000);
    if (m < 0) {
        s += '-';
        m = -m;
    }
    char buf[24];
    int n = 0;
    long long whole = m / 1000;
    int frac = static_cast<int>(m % 1000);
    do {
        buf[n++] = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    while (n > 0)
        s += buf[--n];
    if (frac) {
        s += '.';
        // The fraction is written from the tenths digit down and stops once the rest is 0, which
        // drops trailing zeros: 500 gives .5, 41 gives .041.
        for (int div = 100; frac; div /= 10) {
            s += static_cast<char>('0' + frac / div);
            frac %= div;
        }
    }
    s += ' ';
}

// Four uppercase hex digits of the low 16 bits, e.g. 0x0416 gives 0416; glyph numbers and UTF-16
// units are written this way.
void hex4(std::string& s, unsigned v)
{
    static const char digits[] = "0123456789ABCDEF";
    s += digits[(v >> 12) & 15];
    s += digits[(v >> 8) & 15];
    s += digits[(v >> 4) & 15];
    s += digits[v & 15];
}

std::string deflated(const std::string& data, int level)
{
    // What is left after the 4-byte prefix is what FlateDecode reads; a result of 4 bytes or fewer
    // gives an empty string.
    const QByteArray z = qCompress(reinterpret_cast<const uchar*>(data.data()), static_cast<qsizetype>(data.size()), level);
    // qCompress puts the length before the zlib stream.
    return z.size() > 4 ? std::string(z.constData() + 4, static_cast<size_t>(z.size() - 4)) : std::string();
}

// A hex text string in UTF-16 big-endian led by the byte-order mark FEFF, so any characters
// survive in the info dictionary.
std::string pdf_text_string(std::u16string_view text)
{
    std::string s = "<FEFF";
    for (char16_t c : text)
        hex4(s, c);
    s += '>';
    return s;
}

// One font: its tables, the glyphs used and the text they show.
struct Font {
    // The raw tables copied from the font; cvt, fpgm and prep may be empty and are then left out
    // of the subset.
    QByteArray head, hhea, maxp, hmtx, loca, glyf, cvt, fpgm, prep;
    std::string name;
    int units_per_em = 2048;
    int ascent = 0, descent = 0;
    int bbox[4] = {0, 0, 0, 0};
    std::vector<uint16_t> advances;  // in font units, by glyph
    std::vector<char16_t> used;      // by glyph: the character it shows, 0 when unused
    // add_font reserves five numbers in a row: this Type0 font, then its CID font, descriptor,
    // font file and ToUnicode map.
    int object = 0;  // the Type0 font's object; its parts follow

    // The glyph's advance in thousandths of an em.
    double width(uint32_t glyph) const
    {
        // A glyph past the end of advances takes the last entry. Example: advance 1024 at 2048
        // units per em gives 500.
        const uint16_t a = advances.empty() ? 0 : advances[std::min<size_t>(glyph, advances.size() - 1)];
        return a * 1000.0 / units_per_em;
    }
    uint32_t glyph_offset(uint32_t glyph) const
    {
        // head's field at byte 50 picks the loca format: nonzero means 32-bit offsets, zero means
        // 16-bit values holding half the offset.
        return be16(head, 50) ? be32(loca, qsizetype(glyph) * 4) : 2u * be16(loca, qsizetype(glyph) * 2);
    }
};

// The used glyphs and the glyphs their composites are made of.
std::set<uint32_t> glyph_closure(const Font& f)
{
    // maxp's glyph count at byte 4 bounds every glyph number taken.
    const uint32_t count = be16(f.maxp, 4);
    std::set<uint32_t> glyphs;
    // Glyph 0 is always kept, along with every glyph that has a character recorded.
    std::vector<uint32_t> todo{0};
    for (uint32_t g = 0; g < f.used.size(); ++g)
        if (f.used[g])
            todo.push_back(g);
    while (!todo.empty()) {
        const uint32_t g = todo.back();
        todo.pop_back();
        // Out-of-range glyphs and glyphs already in the set are skipped, so shared or cyclic
        // components are visited once.
        if (g >= count || !glyphs.insert(g).second)
            continue;
        const uint32_t start = f.glyph_offset(g), end = f.glyph_offset(g + 1);
        // Only glyphs longer than the 10-byte header and inside glyf are examined; a nonnegative
        // contour count at their start marks a simple glyph, which has no components.
        if (end <= start + 10 || end > uint32_t(f.glyf.size()) || int16_t(be16(f.glyf, start)) >= 0)
            continue;
        // A composite glyph: each component names its glyph.
        qsizetype at = start + 10;
        for (;;) {
            const uint16_t flags = be16(f.glyf, at);
            todo.push_back(be16(f.glyf, at + 2));
            // Each component has flags and a glyph number, then two arguments as words when bit
            // 0x0001 is set or as bytes otherwise, then a scale of one, two or four values chosen
            // by 0x0008, 0x0040 or 0x0080.
            at += 4 + ((flags & 0x0001) ? 4 : 2);
            if (flags & 0x0008)
                at += 2;
            else if (flags & 0x0040)
                at += 4;
            else if (flags & 0x0080)
                at += 8;
            // Bit 0x0020 says another component follows; the loop also stops on reaching the
            // glyph's end.
            if (!(flags & 0x0020) || at >= qsizetype(end))
                break;
        }
    }
    return glyphs;
}

// A TrueType file of the font's glyphs in use (the others left empty, glyph numbers kept).
std::string font_subset(const Font& f)
{
    // Every glyph number keeps its slot, so CIDToGIDMap Identity still points at the right glyph.
    const std::set<uint32_t> keep = glyph_closure(f);
    const uint32_t count = be16(f.maxp, 4);
    std::string glyf, loca;
    for (uint32_t g = 0; g < count; ++g) {
        // Every glyph gets a loca entry; a dropped glyph's entry equals the next one, giving it
        // zero length.
        put32(loca, static_cast<uint32_t>(glyf.size()));
        if (!keep.contains(g))
            continue;
        const uint32_t start = f.glyph_offset(g), end = f.glyph_offset(g + 1);
        if (end > start && end <= uint32_t(f.glyf.size()))
            glyf.append(f.glyf.constData() + start, end - start);
        // Each kept glyph is padded to a multiple of 4 bytes.
        while (glyf.size() % 4)
            glyf += '\0';
    }
    // The closing entry marks the end of the last glyph, so loca has count + 1 entries.
    put32(loca, static_cast<uint32_t>(glyf.size()));
    std::string head(f.head.constData(), static_cast<size_t>(f.head.size()));
    if (head.size() >= 54) {
        head[8] = head[9] = head[10] = head[11] = 0;  // checkSumAdjustment
        // The new loca is written with 32-bit offsets, so head is switched to the long format; a
        // head shorter than 54 bytes is copied as it is.
        head[50] = 0, head[51] = 1;                   // long offsets in loca
    }
    const auto raw = [](const QByteArray& t) { return std::string(t.constData(), static_cast<size_t>(t.size())); };
    // Tags stand in ascending byte order, matching the sorted table directory.
    std::vector<std::pair<const char*, std::string>> tables = {
        {"cvt ", raw(f.cvt)}, {"fpgm", raw(f.fpgm)}, {"glyf", glyf},        {"head", head},
        {"hhea", raw(f.hhea)}, {"hmtx", raw(f.hmtx)}, {"loca", loca},       {"maxp", raw(f.maxp)},
        {"prep", raw(f.prep)}};
    // Empty tables get no directory entry.
    std::erase_if(tables, [](const auto& t) { return t.second.empty(); });
    const uint16_t n = static_cast<uint16_t>(tables.size());
    // power is the largest power of two not above the table count. Example: 9 tables give power 8
    // and log2 3, so searchRange 128, entrySelector 3 and rangeShift 16.
    uint16_t power = 1, log2 = 0;
    while (power * 2 <= n)
        power *= 2, ++log2;
    std::string out;
    put32(out, 0x00010000);
    put16(out, n);
    put16(out, uint16_t(power * 16));
    put16(out, log2);
    put16(out, uint16_t(n * 16 - power * 16));
    // Table data starts after the 12-byte header and 16 bytes per directory entry.
    uint32_t offset = 12 + 16u * n;
    std::string body;
    for (const auto& [tag, data] : tables) {
        uint32_t sum = 0;
        std::string padded = data;
        while (padded.size() % 4)
            padded += '\0';
        // The checksum adds the padded table as big-endian 32-bit words, wrapping on overflow.
        for (size_t i = 0; i < padded.size(); i += 4)
            sum += (uint32_t(uint8_t(padded[i])) << 24) | (uint32_t(uint8_t(padded[i + 1])) << 16) |
                   (uint32_t(uint8_t(padded[i + 2])) << 8) | uint8_t(padded[i + 3]);
        out.append(tag, 4);
        put32(out, sum);
        put32(out, offset + static_cast<uint32_t>(body.size()));
        // The recorded length is the unpadded size; the padding lies only between tables.
        put32(out, static_cast<uint32_t>(data.size()));
        body += padded;
    }
    return out + body;
}

} // namespace

struct PdfFile::Impl {
    double width, height, unit;
    std::string out;
    // Entry 0 stands for the free object of the cross-reference table; reserve hands out numbers
    // from 1, and begin_object fills in where each starts.
    std::vector<size_t> offsets{0};  // of each object, by number
    std::vector<int> pages;          // the page objects
    std::vector<Font> fonts;
    std::string content;             // of the page being drawn
    std::set<int> page_fonts;
    bool page_open = false;
    // The page's graphics state; -1: not set yet.
    int64_t stroke = -1, fill = -1;
    // The colours hold -1 and are compared against uint32_t values, so the first colour of each
    // page is always written; width and dash start at -1 as well.
    double width_now = -1, dash_on = -1, dash_off = -1;
    // The page's text object, open between texts: its font, size and the last text's start.
    bool in_text = false;
    int text_font = -1;
    double text_size = 0, text_x = 0, text_y = 0;

    // Paths cannot be drawn inside a text object.
    void leave_text()
    {
        if (in_text)
            content += "ET\n";
        in_text = false;
    }
    // Reserved first, as object 1, since each page refers to it before finish writes it.
    int pages_object = 0;

    int reserve()
    {
        offsets.push_back(0);
        return static_cast<int>(offsets.size() - 1);
    }
    void begin_object(int object)
    {
        offsets[static_cast<size_t>(object)] = out.size();
        out += std::to_string(object) + " 0 obj\n";
    }
    // Every stream is deflated, at level 1 unless told otherwise, and /Length is the compressed
    // size.
    void stream_object(int object, const std::string& dictionary, const std::string& data, int level = 1)
    {
        const std::string z = deflated(data, level);
        begin_object(object);
        out += "<<" + dictionary + "/Length " + std::to_string(z.size()) + "/Filter/FlateDecode>>\nstream\n";
        out += z;
        out += "\nendstream\nendobj\n";
    }
    // Called from new_page and finish; with no page open it does nothing. The contents stream is
    // written before its page object, and the page lists only the fonts its texts used.
    void end_page()
    {
        if (!page_open)
            return;
        leave_text();
        page_open = false;
        const int contents = reserve();
        stream_object(contents, "", content);
        const int page = reserve();
        begin_object(page);
        char box[96];
        // MediaBox is the page size in units times unit, i.e. in points.
        std::snprintf(box, sizeof box, "[0 0 %.3f %.3f]", width * unit, height * unit);
        out += "<</Type/Page/Parent " + std::to_string(pages_object) + " 0 R/MediaBox" + box +
               "/Resources<</Font<<";
        for (int f : page_fonts)
            out += "/F" + std::to_string(f) + " " + std::to_string(fonts[static_cast<size_t>(f)].object) + " 0 R";
        out += ">>>>/Contents " + std::to_string(contents) + " 0 R>>\nendobj\n";
        pages.push_back(page);
        content.clear();
        page_fonts.clear();
    }
    void write_font(Font& f)
    {
        const int type0 = f.object, cid = type0 + 1, descriptor = type0 + 2, file = type0 + 3, unicode = type0 + 4;
        // A subset's name begins with a tag of six capitals of its own.
        std::string name = "/TTAAAA+" + f.name;
        // The last letter of the tag comes from the object number: object 27 gives /TTAAAB+
        // followed by the name.
        name[6] = static_cast<char>('A' + (f.object % 26));
        begin_object(type0);
        out += "<</Type/Font/Subtype/Type0/BaseFont" + name + "/Encoding/Identity-H/DescendantFonts[" +
               std::to_string(cid) + " 0 R]/ToUnicode " + std::to_string(unicode) + " 0 R>>\nendobj\n";
        begin_object(cid);
        std::string w;
        // W lists each used glyph with its width, e.g. 36[500 ]; DW 0 leaves every unlisted glyph
        // with no width.
        for (uint32_t g = 0; g < f.used.size(); ++g)
            if (f.used[g]) {
                w += std::to_string(g) + "[";
                number(w, f.width(g));
                w += "]";
            }
        out += "<</Type/Font/Subtype/CIDFontType2/BaseFont" + name +
               "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>/FontDescriptor " +
               std::to_string(descriptor) + " 0 R/CIDToGIDMap/Identity/DW 0/W[" + w + "]>>\nendobj\n";
        begin_object(descriptor);
        // Metrics go from font units to thousandths of an em by integer division: ascent 1854 at
        // 2048 units per em gives 905. CapHeight reuses the ascent.
        const auto em = [&](int v) { return std::to_string(v * 1000 / f.units_per_em); };
        out += "<</Type/FontDescriptor/FontName" + name + "/Flags 32/FontBBox[" + em(f.bbox[0]) + " " + em(f.bbox[1]) +
               " " + em(f.bbox[2]) + " " + em(f.bbox[3]) + "]/ItalicAngle 0/Ascent " + em(f.ascent) + "/Descent " +
               em(f.descent) + "/CapHeight " + em(f.ascent) + "/StemV 80/FontFile2 " + std::to_string(file) +
               " 0 R>>\nendobj\n";
        const std::string subset = font_subset(f);
        // The font file is compressed at level 6, and /Length1 gives its size before compression.
        stream_object(file, "/Length1 " + std::to_string(subset.size()), subset, 6);
        std::string cmap = "/CIDInit/ProcSet findresource begin 12 dict begin begincmap/CIDSystemInfo<</Registry(Adobe)"
                           "/Ordering(UCS)/Supplement 0>>def/CMapName/Adobe-Identity-UCS def/CMapType 2 def\n"
                           "1 begincodespacerange <0000><FFFF> endcodespacerange\n";
        std::vector<std::pair<uint32_t, char16_t>> map;
        for (uint32_t g = 0; g < f.used.size(); ++g)
            if (f.used[g])
                map.emplace_back(g, f.used[g]);
        // ToUnicode entries go out in blocks of at most 100: 230 used glyphs give blocks of 100,
        // 100 and 30, each entry mapping a glyph number to the character first drawn with it.
        for (size_t i = 0; i < map.size(); i += 100) {
            const size_t n = std::min<size_t>(100, map.size() - i);
            cmap += std::to_string(n) + " beginbfchar\n";
            for (size_t k = i; k < i + n; ++k) {
                cmap += '<';
                hex4(cmap, map[k].first);
                cmap += "><";
                hex4(cmap, map[k].second);
                cmap += ">\n";
            }
            cmap += "endbfchar\n";
        }
        cmap += "endcmap CMapName currentdict/CMap defineresource pop end end\n";
        stream_object(unicode, "", cmap);
    }
};

PdfFile::PdfFile(double width, double height, double unit_pt) : d_(std::make_unique<Impl>())
{
    d_->width = width, d_->height = height, d_->unit = unit_pt;
    d_->out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    // offsets already holds entry 0, so the page tree gets object 1.
    d_->pages_object = d_->reserve();
}

PdfFile::~PdfFile() = default;

int PdfFile::add_font(const QRawFont& raw)
{
    Font f;
    f.head = raw.fontTable("head");
    f.hhea = raw.fontTable("hhea");
    f.maxp = raw.fontTable("maxp");
    f.hmtx = raw.fontTable("hmtx");
    f.loca = raw.fontTable("loca");
    f.glyf = raw.fontTable("glyf");
    f.cvt = raw.fontTable("cvt ");
    f.fpgm = raw.fontTable("fpgm");
    f.prep = raw.fontTable("prep");
    // Fonts with no hmtx, loca or glyf table, or with head, hhea or maxp too short for the fields
    // read below, return -1 and add nothing.
    if (f.head.size() < 54 || f.hhea.size() < 36 || f.maxp.size() < 6 || f.hmtx.isEmpty() || f.loca.isEmpty() ||
        f.glyf.isEmpty())
        return -1;
    // unitsPerEm at head byte 18 is held at 16 or more, so a zero there cannot reach the divisions
    // in width and the descriptor.
    f.units_per_em = std::max<int>(16, be16(f.head, 18));
    for (int i = 0; i < 4; ++i)
        f.bbox[i] = int16_t(be16(f.head, 36 + 2 * i));
    f.ascent = int16_t(be16(f.hhea, 4));
    f.descent = int16_t(be16(f.hhea, 6));
    // hhea byte 34 counts the long metrics; glyphs beyond it take the last one's advance, and with
    // a count of 0 every glyph reads entry 0.
    const uint32_t metrics = be16(f.hhea, 34), count = be16(f.maxp, 4);
    for (uint32_t g = 0; g < count; ++g)
        f.advances.push_back(be16(f.hmtx, qsizetype(std::min(g, metrics ? metrics - 1 : 0)) * 4));
    f.used.assign(count, 0);
    // Only letters, digits and '-' go into the name, since it becomes a PDF name; the family name
    // gets -Bold at bold weight or more.
    for (QChar c : raw.familyName() + (raw.weight() >= QFont::Bold ? QStringLiteral("-Bold") : QString()))
        if (c.isLetterOrNumber() || c == u'-')
            f.name += static_cast<char>(c.toLatin1());
    if (f.name.empty())
        f.name = "Font";
    // Five consecutive object numbers are taken now, in the order write_font expects.
    f.object = d_->reserve();
    for (int i = 0; i < 4; ++i)
        d_->reserve();
    d_->fonts.push_back(std::move(f));
    return static_cast<int>(d_->fonts.size() - 1);
}

// Closes the previous page, if any, and clears the cached state, since each content stream starts
// with the default graphics state.
void PdfFile::new_page()
{
    d_->end_page();
    d_->page_open = true;
    d_->stroke = d_->fill = -1;
    d_->width_now = d_->dash_on = d_->dash_off = -1;
    // Units from the page's top left corner, y down; round caps and joins as the screen draws.
    std::string& s = d_->content;
    // The matrix [unit 0 0 -unit 0 height*unit] maps a point (x, y) to (x*unit, (height -
    // y)*unit): with unit 1 and height 800, y 0 lands at the top, 800 points up.
    number(s, d_->unit);
    s += "0 0 ";
    number(s, -d_->unit);
    s += "0 ";
    number(s, d_->height * d_->unit);
    s += "cm 2 J 2 j\n";
}

double PdfFile::advance(int font, uint32_t glyph) const
{
    return font >= 0 && static_cast<size_t>(font) < d_->fonts.size() ? d_->fonts[static_cast<size_t>(font)].width(glyph)
                                                                      : 0.0;
}

// Repeating the current colour adds nothing. Components go out as fractions: 0xFF8000 gives 1
// 0.502 0 RG.
void PdfFile::stroke_colour(uint32_t rgb)
{
    if (d_->stroke == rgb)
        return;
    d_->stroke = rgb;
    std::string& s = d_->content;
    number(s, ((rgb >> 16) & 0xFF) / 255.0);
    number(s, ((rgb >> 8) & 0xFF) / 255.0);
    number(s, (rgb & 0xFF) / 255.0);
    s += "RG\n";
}

void PdfFile::fill_colour(uint32_t rgb)
{
    if (d_->fill == rgb)
        return;
    d_->fill = rgb;
    std::string& s = d_->content;
    number(s, ((rgb >> 16) & 0xFF) / 255.0);
    number(s, ((rgb >> 8) & 0xFF) / 255.0);
    number(s, (rgb & 0xFF) / 255.0);
    s += "rg\n";
}

void PdfFile::line_width(double width)
{
    if (d_->width_now == width)
        return;
    d_->width_now = width;
    number(d_->content, width);
    d_->content += "w\n";
}

// Lengths are in drawing units; an on length of zero or less means a solid line.
void PdfFile::dash(double on, double off)
{
    if (d_->dash_on == on && d_->dash_off == off)
        return;
    d_->dash_on = on, d_->dash_off = off;
    std::string& s = d_->content;
    // Dashes end flat, as the painter cuts them; solid lines keep their square caps.
    if (on <= 0) {
        s += "[] 0 d 2 J\n";
        return;
    }
    s += '[';
    number(s, on);
    number(s, off);
    s += "] 0 d 0 J\n";
}

// Each path operator first ends an open text object; the next glyphs call then opens a new one
// with an absolute Tm.
void PdfFile::move_to(double x, double y)
{
    d_->leave_text();
    number(d_->content, x);
    number(d_->content, y);
    d_->content += "m\n";
}

void PdfFile::line_to(double x, double y)
{
    d_->leave_text();
    number(d_->content, x);
    number(d_->content, y);
    d_->content += "l\n";
}

void PdfFile::curve_to(double x1, double y1, double x2, double y2, double x3, double y3)
{
    d_->leave_text();
    for (double v : {x1, y1, x2, y2, x3, y3})
        number(d_->content, v);
    d_->content += "c\n";
}

void PdfFile::rect(double x, double y, double w, double h)
{
    d_->leave_text();
    for (double v : {x, y, w, h})
        number(d_->content, v);
    d_->content += "re\n";
}

void PdfFile::ellipse(double x, double y, double w, double h)
{
    // Four Bézier quarters.
    constexpr double k = 0.5522847498;
    // The curves run from the right point through the point at cy + ry, the left point and the
    // point at cy - ry back to the start; k scales each radius to place the control points.
    const double rx = w / 2, ry = h / 2, cx = x + rx, cy = y + ry;
    move_to(cx + rx, cy);
    curve_to(cx + rx, cy + k * ry, cx + k * rx, cy + ry, cx, cy + ry);
    curve_to(cx - k * rx, cy + ry, cx - rx, cy + k * ry, cx - rx, cy);
    curve_to(cx - rx, cy - k * ry, cx - k * rx, cy - ry, cx, cy - ry);
    curve_to(cx + k * rx, cy - ry, cx + rx, cy - k * ry, cx + rx, cy);
    close();
}

void PdfFile::close()
{
    d_->leave_text();
    d_->content += "h\n";
}

void PdfFile::stroke()
{
    d_->leave_text();
    d_->content += "S\n";
}

void PdfFile::fill()
{
    d_->leave_text();
    d_->content += "f\n";
}

void PdfFile::fill_and_stroke()
{
    d_->leave_text();
    d_->content += "B\n";
}

void PdfFile::glyphs(int font, double size, uint32_t rgb, double x, double baseline, std::span<const uint32_t> glyphs,
                     std::u16string_view text)
{
    // Unknown fonts and empty glyph runs are ignored without touching the page.
    if (font < 0 || static_cast<size_t>(font) >= d_->fonts.size() || glyphs.empty())
        return;
    Font& f = d_->fonts[static_cast<size_t>(font)];
    d_->page_fonts.insert(font);
    Impl& d = *d_;
    std::string& s = d.content;
    fill_colour(rgb);
    // Positions as written, so that the steps from text to text add up exactly.
    x = std::round(x * 1000) / 1000;
    baseline = std::round(baseline * 1000) / 1000;
    // One text object for the page's texts: the font when it changes, each text placed from the
    // last one's start (text space is flipped, as the page's y runs down).
    if (!d.in_text) {
        s += "BT\n";
        d.in_text = true;
        d.text_font = -1;
        // The first text of an object sets an absolute Tm that flips y again, so glyphs stand
        // upright under the page's y-down matrix.
        s += "1 0 0 -1 ";
        number(s, x);
        number(s, baseline);
        s += "Tm\n";
    } else {
        // Later texts move relative to the last start; the y step is negated because of the flip.
        // Example: from (10, 20) to (15, 32) writes 5 -12 Td.
        number(s, x - d.text_x);
        number(s, d.text_y - baseline);
        s += "Td\n";
    }
    d.text_x = x, d.text_y = baseline;
    // Font and size are written only when either changes since the last text in this object.
    if (d.text_font != font || d.text_size != size) {
        d.text_font = font, d.text_size = size;
        s += "/F" + std::to_string(font) + " ";
        number(s, size);
        s += "Tf\n";
    }
    s += '<';
    // Glyph numbers go out as 4 hex digits each, as Identity-H reads them; glyph i is paired with
    // text[i], and the first character recorded for a glyph is kept.
    for (size_t i = 0; i < glyphs.size(); ++i) {
        hex4(s, glyphs[i]);
        if (i < text.size() && glyphs[i] < f.used.size() && !f.used[glyphs[i]])
            f.used[glyphs[i]] = text[i];
    }
    s += ">Tj\n";
}

std::string PdfFile::finish(std::string_view title, std::string_view creator)
{
    Impl& d = *d_;
    d.end_page();
    // Fonts are written last, once all pages have recorded which glyphs they use.
    for (Font& f : d.fonts)
        d.write_font(f);
    // The page tree takes the number reserved in the constructor and lists the pages in the order
    // they were closed.
    d.begin_object(d.pages_object);
    d.out += "<</Type/Pages/Count " + std::to_string(d.pages.size()) + "/Kids[";
    for (int p : d.pages)
        d.out += std::to_string(p) + " 0 R ";
    d.out += "]>>\nendobj\n";
    const int catalog = d.reserve();
    d.begin_object(catalog);
    d.out += "<</Type/Catalog/Pages " + std::to_string(d.pages_object) + " 0 R>>\nendobj\n";
    const int info = d.reserve();
    d.begin_object(info);
    std::u16string title16, creator16;
    // title and creator arrive as UTF-8 and become UTF-16 for pdf_text_string.
    for (const std::string_view& src : {title, creator}) {
        const QString q = QString::fromUtf8(src.data(), static_cast<qsizetype>(src.size()));
        (src.data() == title.data() ? title16 : creator16) = q.toStdU16String();
    }
    d.out += "<</Title" + pdf_text_string(title16) + "/Creator" + pdf_text_string(creator16) + ">>\nendobj\n";
    const size_t xref = d.out.size();
    // The table covers every reserved number; entry 0 is the free head with generation 65535.
    d.out += "xref\n0 " + std::to_string(d.offsets.size()) + "\n0000000000 65535 f \n";
    char entry[24];
    for (size_t i = 1; i < d.offsets.size(); ++i) {
        // Each entry is a 10-digit byte offset, generation 0 and n, 20 bytes in all.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", d.offsets[i]);
        d.out += entry;
    }
    d.out += "trailer\n<</Size " + std::to_string(d.offsets.size()) + "/Root " + std::to_string(catalog) +
             " 0 R/Info " + std::to_string(info) + " 0 R>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    // The output is moved out of Impl, leaving nothing further to return.
    return std::move(d.out);
}
