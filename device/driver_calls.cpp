#include "device/driver_calls.h"

#include "device/driver_events.h"

namespace {

// -1 without descriptor, 0 for an empty entry, else the entry's result.
template <typename Entry, typename... Args>
int call(Spectro* d, Entry Spectro::*entry, Args... args)
{
    if (!d)
        return -1;
    return d->*entry ? (d->*entry)(args...) : 0;
}

template <typename Entry, typename... Args>
void call_void(Spectro* d, Entry Spectro::*entry, Args... args)
{
    if (d && d->*entry)
        (d->*entry)(args...);
}

} // namespace

int driver_connect(Spectro* d, const char* port, int baud_rate)
{
    return call(d, &Spectro::connect, port, baud_rate);
}

void driver_disconnect(Spectro* d)
{
    call_void(d, &Spectro::disconnect);
}

int driver_measure(Spectro* d)
{
    if (!d)
        return -1;
    if (!d->measure)
        return 0;
    const int result = d->measure();
    // A driver that reports by itself does so for readings it started; one it could not start
    // is reported here, or nobody would.
    if (!d->async_report || result < 0)
        driver_raise_event(d, TT_EVENT_READING, result);
    return result;
}

int driver_calibrate(Spectro* d, double value)
{
    if (!d)
        return -1;
    if (!d->calibrate)
        return 0;
    const int step = d->calibrate(value);
    driver_raise_event(d, TT_EVENT_CALIBRATION, step);
    return step;
}

void driver_set_mode(Spectro* d, int spectrum_type)
{
    call_void(d, &Spectro::set_mode, spectrum_type);
}

void driver_set_geometry(Spectro* d, int geometry)
{
    call_void(d, &Spectro::set_geometry, geometry);
}

void driver_set_aperture(Spectro* d, int aperture)
{
    call_void(d, &Spectro::set_aperture, aperture);
}

void driver_set_filter(Spectro* d, int filter, int filter_position)
{
    call_void(d, &Spectro::set_filter, filter, filter_position);
}

int driver_aux_op_1(Spectro* d)
{
    return call(d, &Spectro::aux_op_1);
}

int driver_aux_op_2(Spectro* d)
{
    return call(d, &Spectro::aux_op_2);
}

int driver_upload_measurement(Spectro* d, driver::Measurement* m)
{
    return call(d, &Spectro::upload_measurement, m);
}

int driver_clear_standards(Spectro* d)
{
    return call(d, &Spectro::clear_standards, 0);
}

int driver_clear_samples(Spectro* d)
{
    return call(d, &Spectro::clear_samples, 0);
}
