#include "device/driver_events.h"

#include "base/log.h"
#include "device/colour_service.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

struct Route {
    Spectro* descriptor;
    DriverEventHandler* handler;
    std::thread::id ui_thread;
};

std::mutex& routes_mutex()
{
    static std::mutex m;
    return m;
}

std::vector<Route>& routes()
{
    static std::vector<Route> r;
    return r;
}

void TT_CDECL host_log(const char* format, ...)
{
    if (!format)
        return;
    char buf[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    log_printf("%s", buf);
}

void TT_CDECL host_event(Spectro* descriptor, int code, int value)
{
    driver_raise_event(descriptor, code, value);
}

} // namespace

void driver_install_callbacks(Spectro& d)
{
    d.log = host_log;
    d.event = host_event;
    d.colour_service = driver_colour_service;
}

void driver_events_route(Spectro* descriptor, DriverEventHandler* handler, std::thread::id ui_thread)
{
    std::lock_guard lock(routes_mutex());
    auto& r = routes();
    r.erase(std::remove_if(r.begin(), r.end(), [&](const Route& x) { return x.descriptor == descriptor; }), r.end());
    if (handler)
        r.push_back({descriptor, handler, ui_thread});
}

void driver_raise_event(Spectro* descriptor, int code, int value)
{
    std::unique_lock lock(routes_mutex());
    const auto& r = routes();
    const auto it = std::find_if(r.begin(), r.end(), [&](const Route& x) { return x.descriptor == descriptor; });
    if (it == r.end()) {
        lock.unlock();
        log_printf("hw: Event %d (%d) from a driver that is not connected to the program\n", code, value);
        return;
    }
    DriverEventHandler* handler = it->handler;
    if (it->ui_thread == std::this_thread::get_id()) {
        // Routes change only on this thread, so the handler stays valid without the lock; and
        // the handler may call the driver, whose threads may be waiting for the lock.
        lock.unlock();
        handler->on_driver_event(code, value);
    } else {
        handler->on_driver_event_elsewhere(code, value);
    }
}
