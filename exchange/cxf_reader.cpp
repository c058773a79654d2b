#include "exchange/cxf_reader.h"

#include "base/encoding.h"
#include "base/log.h"
#include "base/number_text.h"
#include "collections/collections.h"
#include "exchange/cxf_import.h"
#include "exchange/cxf_layout.h"
#include "exchange/cxf_tolerance.h"
#include "exchange/cxf_vocabulary.h"

#include <expat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr size_t kBlockBytes = 4096;
constexpr char kNamespaceSeparator = '|';
constexpr std::string_view kErrorTitle = "CxF open error!";
constexpr std::string_view kNothingRead = "No standard, sample or colorant found in the CxF file!";

Result failure(ResultCode code, std::string_view text, const std::string& source, long line = 0)
{
    return Result::failure(code, std::string(text), {source, line, {}}, std::string(kErrorTitle));
}

// One document being parsed: the parser, the three layouts and the one in force.
class CxfDocument {
public:
    explicit CxfDocument(CxfImport& import)
        : import_(import), older_(make_cxf_older_layout(import_)), v2_(make_cxf2_layout(import_)),
          v3_(make_cxf3_layout(import_)), layout_(older_.get())
    {
    }
    ~CxfDocument()
    {
        if (parser_)
            XML_ParserFree(parser_);
    }
    CxfDocument(const CxfDocument&) = delete;
    CxfDocument& operator=(const CxfDocument&) = delete;

    // False when the parser cannot be created.
    bool create()
    {
        parser_ = XML_ParserCreateNS(nullptr, kNamespaceSeparator);
        if (!parser_)
            return false;
        XML_SetUserData(parser_, this);
        XML_SetStartNamespaceDeclHandler(parser_, on_namespace);
        XML_SetUnknownEncodingHandler(parser_, on_unknown_encoding, nullptr);
        XML_SetElementHandler(parser_, on_start, on_end);
        XML_SetCharacterDataHandler(parser_, on_text);
        older_->reset();
        return true;
    }

    // Gives the parser one block: success, or the parser's error (logged).
    Result parse(const char* data, size_t size, bool final, const std::string& source)
    {
        if (XML_Parse(parser_, data, static_cast<int>(size), final) != XML_STATUS_ERROR)
            return Result::success();
        const XML_Error code = XML_GetErrorCode(parser_);
        const char* what = XML_ErrorString(code);
        const unsigned long line = XML_GetCurrentLineNumber(parser_);
        const unsigned long column = XML_GetCurrentColumnNumber(parser_);
        char text[512];
        std::snprintf(text, sizeof text, "%s at line %lu, column %lu\n", what ? what : "", line, column);
        log_printf("CxF: %s: %s", source.c_str(), text);
        import_.discard();
        return failure(code == XML_ERROR_NO_MEMORY ? ResultCode::OutOfMemory : ResultCode::Syntax, text, source,
                       static_cast<long>(line));
    }

    // A CxF document with no object, colour or measurement at all: an empty document, which the
    // program writes for empty lists and reads back as such.
    bool empty_document() const { return cxf_root_ && !holds_objects_; }

private:
    enum class Version { Older, V2, V3 };

    static void XMLCALL on_namespace(void* user, const XML_Char* prefix, const XML_Char* uri)
    {
        static_cast<CxfDocument*>(user)->declare(prefix ? prefix : "", uri ? uri : "");
    }

    static int XMLCALL on_unknown_encoding(void*, const XML_Char* name, XML_Encoding* info)
    {
        if (!name || std::strcmp(name, "CP1251") != 0) {
            log_printf("CxF: Unknown encoding: '%s'\n", name ? name : "");
            return XML_STATUS_ERROR;
        }
        log_printf("CxF: CP1251 encoding\n");
        for (int b = 0; b < 256; ++b)
            info->map[b] = b < 128 ? b : cp1251_to_unicode(static_cast<unsigned char>(b));
        info->data = nullptr;
        info->convert = nullptr;
        info->release = nullptr;
        return XML_STATUS_OK;
    }

    static void XMLCALL on_start(void* user, const XML_Char* name, const XML_Char** attributes)
    {
        auto* d = static_cast<CxfDocument*>(user);
        d->note_shape(name);
        d->layout_->start(d->local_name(name), XmlAttributes(attributes));
    }

    // The document's shape, whatever its namespace: its root, and whether any element holds a
    // measurement or a colour (which the layouts may or may not be able to place).
    void note_shape(std::string_view name)
    {
        if (const size_t sep = name.rfind(kNamespaceSeparator); sep != std::string_view::npos)
            name.remove_prefix(sep + 1);
        if (!root_seen_) {
            root_seen_ = true;
            cxf_root_ = name == "CxF";
        }
        for (std::string_view holder : {"Object", "StandardAndMeasurement", "Standard", "Measurement", "Color", "Sample"})
            if (name == holder)
                holds_objects_ = true;
    }

    static void XMLCALL on_end(void* user, const XML_Char* name)
    {
        auto* d = static_cast<CxfDocument*>(user);
        d->layout_->end(d->local_name(name));
    }

    static void XMLCALL on_text(void* user, const XML_Char* s, int len)
    {
        auto* d = static_cast<CxfDocument*>(user);
        d->layout_->text(std::string_view(s, static_cast<size_t>(len)));
    }

    void declare(std::string_view prefix, std::string_view uri)
    {
        Version version;
        if (uri == kCxf3Namespace) {
            log_printf("CxF: v3\n");
            version = Version::V3;
        } else if (uri == kCxf2Namespace) {
            log_printf("CxF: v2\n");
            version = Version::V2;
        } else if (uri == kCxf3ToleranceNamespace) {
            return;  // this program's own elements inside a CxF 3 document, known to its layout
        } else {
            log_printf("CxF: Unknown namespace: '%.*s' %.*s\n", static_cast<int>(prefix.size()), prefix.data(),
                       static_cast<int>(uri.size()), uri.data());
            return;
        }
        // Declaring the namespace in force again changes nothing.
        if (version == version_)
            return;
        version_ = version;
        layout_ = version == Version::V3 ? v3_.get() : v2_.get();
        layout_->reset();
        prefix_.assign(uri);
        prefix_ += kNamespaceSeparator;
    }

    // The local name of an element of the namespace in force; any other element keeps its whole
    // name ("uri|name"), which no layout knows.
    std::string_view local_name(const char* name) const
    {
        std::string_view n(name);
        if (!prefix_.empty()) {
            if (n.substr(0, prefix_.size()) == prefix_)
                n.remove_prefix(prefix_.size());
        } else if (n.substr(0, 4) == "CxF:") {
            n.remove_prefix(4);
        }
        return n;
    }

    XML_Parser parser_ = nullptr;
    CxfImport& import_;
    std::unique_ptr<CxfLayout> older_, v2_, v3_;
    CxfLayout* layout_;
    Version version_ = Version::Older;
    std::string prefix_;  // "uri|" of the namespace in force; empty in the older layout
    bool root_seen_ = false;
    bool cxf_root_ = false;      // the root element is CxF
    bool holds_objects_ = false;  // an element that holds a measurement or colour was seen
};

// The block loop over any source of bytes: `next` fills a block and returns its size, or -1 on a
// read error. What the document holds is staged in `import`; a failure is returned from here.
template <typename Source>
Result parse_blocks(CxfImport& import, const std::string& name, Source next)
{
    CxfDocument doc(import);
    if (!doc.create()) {
        log_printf("CxF: %s: cannot create the parser\n", name.c_str());
        return failure(ResultCode::OutOfMemory, "Can't create CxF parser!", name);
    }
    char block[kBlockBytes];
    for (;;) {
        const long n = next(block);
        if (n < 0) {
            log_printf("CxF: %s: read error: %s\n", name.c_str(), std::strerror(errno));
            return failure(ResultCode::CannotOpen, "Can't read CxF file!", name);
        }
        // A short block is the last; a file of whole blocks ends with an empty read, which still
        // tells the parser that the document is complete, so that a cut document is an error.
        const bool final = static_cast<size_t>(n) < kBlockBytes;
        if (Result r = doc.parse(block, static_cast<size_t>(n), final, name); !r.ok())
            return r;
        if (final)
            break;
    }
    // A well-formed document whose objects the program cannot place (no measurement, no colorant)
    // is no document to open: the operator would take the empty lists for the file's content. A
    // CxF document without any object is an empty document, read as one.
    if (import.empty() && doc.empty_document()) {
        log_printf("CxF: %s holds no measurement: an empty document\n", name.c_str());
        return Result::success();
    }
    if (import.empty()) {
        log_printf("CxF: %s holds no standard, sample or colorant this reader can place\n", name.c_str());
        return failure(ResultCode::NothingRead, kNothingRead, name);
    }
    return Result::success();
}

} // namespace

double cxf_double(std::string_view text)
{
    return leading_double(text);
}

int32_t cxf_int(std::string_view text)
{
    return leading_int(text);
}

int32_t cxf_round(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(std::lround(value));
}

CxfReader::CxfReader(Collections& collections) : collections_(collections) {}

CxfReader::~CxfReader() = default;

Result CxfReader::load(const std::string& path)
{
    staged_.reset();
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) {
        log_printf("CxF: cannot open '%s': %s\n", path.c_str(), std::strerror(errno));
        return failure(ResultCode::CannotOpen, "Can't open CxF file for reading!", path);
    }
    auto import = std::make_unique<CxfImport>();
    Result result = parse_blocks(*import, path, [&](char* block) -> long {
        const size_t n = std::fread(block, 1, kBlockBytes, file.get());
        return n < kBlockBytes && std::ferror(file.get()) ? -1 : static_cast<long>(n);
    });
    if (result.ok())
        staged_ = std::move(import);
    return result;
}

Result CxfReader::load_bytes(std::string_view bytes)
{
    staged_.reset();
    auto import = std::make_unique<CxfImport>();
    size_t at = 0;
    Result result = parse_blocks(*import, "(memory)", [&](char* block) -> long {
        const size_t n = std::min(kBlockBytes, bytes.size() - at);
        if (n > 0)
            std::memcpy(block, bytes.data() + at, n);
        at += n;
        return static_cast<long>(n);
    });
    if (result.ok())
        staged_ = std::move(import);
    return result;
}

void CxfReader::commit()
{
    if (staged_)
        staged_->commit(collections_);
    staged_.reset();
}

Result CxfReader::read_bytes(std::string_view bytes)
{
    Result r = load_bytes(bytes);
    if (r.ok())
        commit();
    return r;
}
