// The program's side of a loaded driver's callbacks: the log and colour-service callbacks, and
// the routing of each driver's events to the one object that handles them (the connection).
#pragma once

#include "device/driver_api.h"

#include <thread>

// Receiver of one driver's events.
class DriverEventHandler {
public:
    virtual ~DriverEventHandler() = default;
    // An event raised on the user-interface thread (from inside an entry point the program called).
    virtual void on_driver_event(int code, int value) = 0;
    // An event raised on one of the driver's own threads. Copy what the event needs and hand it
    // to the user-interface thread; runs with the routing locked, so it must neither call the
    // driver nor wait for the user-interface thread.
    virtual void on_driver_event_elsewhere(int code, int value) = 0;
};

// Installs the program's log, event and colour-service callbacks into a descriptor.
void driver_install_callbacks(Spectro& descriptor);
// Routes the events of `descriptor` to `handler`, which lives on `ui_thread`; a null handler ends
// the routing (after it returns, no call of the old handler is running on another thread). Call
// on the user-interface thread. Events of a descriptor without a route are logged and dropped.
void driver_events_route(Spectro* descriptor, DriverEventHandler* handler,
                         std::thread::id ui_thread = std::this_thread::get_id());
// Raises an event as the driver would (the measure and calibrate wrappers do).
void driver_raise_event(Spectro* descriptor, int code, int value);
