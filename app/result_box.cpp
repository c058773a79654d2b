/*
 * Turns a failed Result into an error box captioned by the result, or by the product name when it
 * gives no caption, and a notice into a warning box and status line.
 */
#include "app/result_box.h"

#include "base/host_services.h"
#include "base/product.h"
#include "base/result.h"
#include "exchange/format_io.h"

void show_result(const Result& r)
{
    if (r.ok())
        return;
    const std::string_view caption = r.caption().empty() ? kProductName : std::string_view(r.caption());
    host().message_box(r.message(), caption, MessageIcon::Error, MessageButtons::Ok);
}

void show_notice(const ExchangeNotice& n)
{
    if (!n.warning.empty())
        host().message_box(n.warning, n.warning_caption, MessageIcon::Warning, MessageButtons::Ok);
    if (!n.status.empty())
        host().status_text(0, n.status);
}
