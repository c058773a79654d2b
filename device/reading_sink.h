// Where the connection hands the readings and instrument-memory records on: the readings code
// (adding results to the collections, averaging) implements it. Called on the user-interface
// thread with a copy the program owns (driver_result.h), valid for the call.
#pragma once

struct Measurement;

// What an averaging run wants after a reading.
enum class NextReading {
    None,         // the run is complete, or the operator triggers each reading
    AfterPeriod,  // start the reading timer: the next reading follows after "Device period" seconds
};

class ReadingSink {
public:
    virtual ~ReadingSink() = default;
    // A reading that succeeded.
    virtual NextReading on_result(const Measurement& result) = 0;
    // A record read from instrument memory, with its own kind (sample or standard).
    virtual void on_memory_record(const Measurement& record) = 0;
};
