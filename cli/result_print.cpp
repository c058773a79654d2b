#include "cli/result_print.h"

#include "base/result.h"
#include "exchange/format_io.h"

#include <cstdio>

void print_result(const Result& r)
{
    if (r.ok())
        return;
    if (r.caption().empty())
        std::fprintf(stderr, "%s\n", result_text(r).c_str());
    else
        std::fprintf(stderr, "%s: %s\n", r.caption().c_str(), r.message().c_str());
}

void print_notice(const ExchangeNotice& n)
{
    if (!n.warning.empty())
        std::fprintf(stderr, "%s: %s\n", n.warning_caption.c_str(), n.warning.c_str());
    if (!n.status.empty())
        std::fprintf(stderr, "%s\n", n.status.c_str());
}
