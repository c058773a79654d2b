#include "exchange/cxf_write_options.h"

#include "measure/measurement.h"

#include "base/file_time.h"
#include "base/atomic_file.h"
#include "base/log.h"
#include "base/settings.h"

#include <ctime>

CxfWriteOptions cxf_write_options(const ColourConditions& conditions)
{
    CxfWriteOptions o;
    o.with_standards = settings().save_standards != 0;
    o.cielab = settings().save_cielab != 0;
    o.conditions = conditions;
    o.now = static_cast<int64_t>(file_time_now());
    return o;
}

Result cxf_write_document(const std::string& path, const CxfDocumentText& document)
{
    if (path.empty() || document.text.empty())
        return Result::failure(ResultCode::NothingToWrite, "nothing to write", {path, 0, {}});
    std::string error;
    if (!atomic_write_file(path, document.text, &error)) {
        log_printf("CxF: cannot write '%s': %s\n", path.c_str(), error.c_str());
        return Result::failure(ResultCode::CannotWrite, "cannot write: " + error, {path, 0, {}});
    }
    for (NodeHeader* h : document.written)
        h->modified = 0;
    return Result::success();
}
