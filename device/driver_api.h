/* The driver plug-in interface: what an instrument driver ("*.drv", an ELF shared object) exports
 * and how the program talks to it. A driver exports two symbols (and may export a third,
 * `connect_stop`, below):
 *   - `signature`: an array in the ELF section ".drv.sig" that the signing tool fills with the
 *     driver's Ed25519 signature (declare it with TT_DRIVER_SIGNATURE_SLOT);
 *   - `spectro`: the descriptor below, holding the entry points, the capabilities, the current
 *     state and the last result; the program installs its three callbacks into it after loading.
 * The program calls every entry point on its user-interface thread, except `connect` and the
 * condition setters, which the automatic-connection thread may call while the driver is not
 * connected (never at the same time as any other entry point). A driver may raise events from
 * its own threads; it must end those threads in `disconnect`. The program reads the fields an
 * event uses (message, prompt, result) while the event is raised, and after `measure` or
 * `calibrate` returns for the event the wrapper raises; a driver's thread therefore changes them
 * only just before it raises an event itself, and sets `prompt` with a release store to a text
 * it no longer changes. C and C++ alike. */
#ifndef TINTRACK_DEVICE_DRIVER_API_H
#define TINTRACK_DEVICE_DRIVER_API_H

#include "measure/records.h"

#include <stddef.h>
#include <stdint.h>

#if defined(__i386__)
#define TT_CDECL __attribute__((cdecl))
#else
#define TT_CDECL
#endif

#ifdef __cplusplus
#define TT_EXTERN_C extern "C"
#else
#define TT_EXTERN_C
#endif

#define TT_DRIVER_EXPORT __attribute__((visibility("default")))

/* The signature section: its name, its size, and the layout the signing tool writes into it.
 * The signature covers the whole file with the bytes of this section zeroed. */
#define TT_SIGNATURE_SECTION ".drv.sig"
enum {
    TT_SIGNATURE_SECTION_SIZE = 128,
    TT_SIGNATURE_MAGIC_SIZE = 8,       /* "TTDRVSG1" */
    TT_SIGNATURE_KEY_SIZE = 32,        /* Ed25519 public key of the signer */
    TT_SIGNATURE_SIG_SIZE = 64         /* Ed25519 signature; the rest of the section stays zero */
};

/* Declares the `signature` export in the signature section; write it once in a driver. */
#define TT_DRIVER_SIGNATURE_SLOT                                                                   \
    TT_EXTERN_C TT_DRIVER_EXPORT __attribute__((section(TT_SIGNATURE_SECTION), used, aligned(8)))   \
    const unsigned char signature[TT_SIGNATURE_SECTION_SIZE] = {0}

/* Connection kinds: how the program names the instrument to `connect`. */
enum {
    TT_CONNECTION_SERIAL = 0,  /* the "Device port" text, with the "Port baudrate" */
    TT_CONNECTION_NETWORK = 3  /* the "Device address" text ("address:port") */
    /* any other kind: the text "undefined" */
};

/* Event codes a driver raises through the event callback, with the meaning of the value. */
enum {
    TT_EVENT_READING = 0,         /* a reading finished: value < 0 error code (message text), else the result is ready */
    TT_EVENT_SETTINGS = 1,        /* the instrument's current aperture, geometry, filter, position or mode changed */
    TT_EVENT_CALIBRATION = 2,     /* a calibration step finished: value is the step code, prompt the text */
    TT_EVENT_MEMORY_RECORD = 3,   /* a record was read from instrument memory into the result; < 0 read error */
    TT_EVENT_PROGRESS = 4,        /* status: the message text for the status bar, value for its second field */
    TT_EVENT_CONNECTION_LOST = 5, /* the instrument is gone; the program disconnects and reconnects */
    TT_EVENT_NOTICE = 6           /* a notice for the operator in the message text */
};

/* Calibration step codes returned by `calibrate` (and raised with TT_EVENT_CALIBRATION). */
enum {
    TT_CALIBRATION_ASK_NUMBER = -4, /* ask the operator for a number (prompt), pass it to the next call */
    TT_CALIBRATION_WAIT = -3,       /* show the prompt and wait: the driver raises the next step itself */
    TT_CALIBRATION_CONFIRM = -2,    /* show the prompt, then call `calibrate`(0.0) */
    TT_CALIBRATION_FAILED = -1,     /* failed; the message text says why */
    TT_CALIBRATION_DONE = 0
};

/* Colour services the program offers through the colour service callback. Each works under the
 * program's current illuminant and observer on the record's owner's grid; 0 done, -1 when an
 * input is missing. Callable from any thread (`connect` on the automatic-connection thread, a
 * driver's own threads): they work on the conditions the program last published. */
enum {
    TT_COLOUR_ILLUMINANT = 0,     /* argument none: the record becomes the current illuminant's power */
    TT_COLOUR_FROM_LAB = 1,       /* argument double[3] L*, a*, b*: the record becomes a spectrum of that colour */
    TT_COLOUR_FROM_XYZ = 2,       /* argument double[3] X, Y, Z: likewise */
    TT_COLOUR_WHITENESS = 3,      /* argument double*: receives the CIE whiteness of the record (NaN when unavailable) */
    TT_COLOUR_VALUE_AT = 4,       /* argument double*: a wavelength in, the record's value there out */
    TT_COLOUR_XYZ = 5,            /* argument double[3]: receives the record's X, Y, Z */
    TT_COLOUR_ADJUST_TO_XYZ = 6   /* argument double[3] target X, Y, Z: one corrective step towards it */
};

#if defined(__cplusplus) && defined(TT_DRIVER_RECORDS_NAMESPACE)
namespace TT_DRIVER_RECORDS_NAMESPACE {
#endif

struct Spectro;

/* A driver whose `connect` may wait long (for an instrument to answer) may also export
 * `connect_stop`. The program calls it from its user-interface thread, at any time: with 1 when it
 * wants the automatic-connection thread to end, and a `connect` running there (or called later)
 * should then give up and return a failure soon; with 0 before it calls `connect` again. */
#define TT_CONNECT_STOP_EXPORT "connect_stop"
typedef void(TT_CDECL* TtConnectStop)(int stop);

/* The program states its interface language in its own environment before it loads a driver,
 * in this variable: "ru" (Russian) or "en" (English). A driver that speaks several languages
 * picks its texts for the operator from it; unset or anything else means Russian. */
#define TT_LANGUAGE_VARIABLE "TINTRACK_LANGUAGE"

/* Callbacks the program installs. */
typedef void(TT_CDECL* TtLogCallback)(const char* format, ...);
typedef void(TT_CDECL* TtEventCallback)(struct Spectro* descriptor, int code, int value);
typedef int(TT_CDECL* TtColourServiceCallback)(int operation, struct SpectrumRecord* record, void* argument);

/* The driver descriptor, exported as `spectro`. Fields marked "driver" are the driver's to fill,
 * "program" the program's; reserved fields are the driver's own and the program never touches
 * them. Every entry point may be left empty: the program then skips it and disables its control. */
struct Spectro {
    int32_t reserved0;
    int32_t connection_kind;                 /* driver: TT_CONNECTION_* */
    uint8_t reserved1[28];
    char description[TT_TEXT_CAPACITY];      /* driver: the instrument, shown after connecting */
    char message[TT_TEXT_CAPACITY];          /* driver: text of the last error or notice */
    uint8_t reserved2[20];
    const char* display_name;                /* driver: name shown in the driver list and the log */
    uint8_t reserved3[28];
    int32_t async_report;                    /* driver: non-zero when the driver raises TT_EVENT_READING itself
                                                for each reading `measure` started (result >= 0) */
    int32_t reserved4;
    void* module;                            /* program: the loaded library */
    int32_t reserved5;
    struct Measurement result;               /* driver: the last reading or instrument-memory record;
                                                its spectra are the driver's; its grid is the instrument's */
    TtLogCallback log;                       /* program: printf-style, into the program's log */
    TtEventCallback event;                   /* program */
    TtColourServiceCallback colour_service;  /* program */
    int(TT_CDECL* connect)(const char* port, int baud_rate);   /* >= 0 connected */
    void(TT_CDECL* disconnect)(void);
    int(TT_CDECL* measure)(void);                               /* < 0 error code */
    int(TT_CDECL* calibrate)(double value);                     /* a calibration step code */
    void(TT_CDECL* reserved_entry0)(void);
    void(TT_CDECL* set_mode)(int spectrum_type);
    void(TT_CDECL* set_geometry)(int geometry);
    void(TT_CDECL* set_aperture)(int aperture);                 /* tenths of a millimetre */
    void(TT_CDECL* set_filter)(int filter, int filter_position);
    int(TT_CDECL* aux_op_1)(void);
    int(TT_CDECL* upload_measurement)(struct Measurement* measurement);  /* < 0 failure */
    int(TT_CDECL* clear_standards)(int reserved);                        /* < 0 failure */
    int(TT_CDECL* aux_op_2)(void);
    void(TT_CDECL* reserved_entry1)(void);
    int(TT_CDECL* clear_samples)(int reserved);                          /* < 0 failure */
    void(TT_CDECL* reserved_entries[7])(void);
    int32_t force_calibration;               /* program: the "Device force cal" setting */
    int32_t host_cleared;                    /* the program may set this word to 0; its meaning is the driver's */
    const char* prompt;                      /* driver: text of the last calibration step */
    int32_t aperture;                        /* driver: current aperture, tenths of a millimetre */
    int32_t filter_position;                 /* driver: current filter position */
    int32_t reserved6[2];
    int32_t filter;                          /* driver: current filter code */
    int32_t filters[15];                     /* driver: non-zero for each supported filter code */
    int32_t mode;                            /* driver: current spectrum type */
    int32_t modes[5];                        /* driver: non-zero for each supported spectrum type */
    int32_t geometry;                        /* driver: current geometry */
    int32_t geometries[5];                   /* driver: non-zero for each supported geometry; entry 2
                                                holds the single angle in degrees */
    const char* geometry_text;               /* driver: the text of geometry 3 */
    int32_t apertures[10];                   /* driver: supported apertures, tenths of a millimetre */
    int32_t aperture_count;                  /* driver: used entries of apertures */
};

/* Layout pins: on a 32-bit build the offsets are the interface's fixed ones; on 64-bit the layout
 * is the natural one of the same declaration. */
#if UINTPTR_MAX == 0xFFFFFFFFu
TT_LAYOUT_ASSERT(offsetof(struct Spectro, connection_kind) == 4);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, description) == 36);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, message) == 292);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, display_name) == 568);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, async_report) == 600);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, module) == 608);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, result) == 616);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, result.first_wavelength) == 5456);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, result.last_wavelength) == 5460);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, result.step) == 5464);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, log) == 5768);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, event) == 5772);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, colour_service) == 5776);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, connect) == 5780);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, disconnect) == 5784);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, measure) == 5788);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, calibrate) == 5792);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, set_mode) == 5800);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, set_geometry) == 5804);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, set_aperture) == 5808);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, set_filter) == 5812);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, aux_op_1) == 5816);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, upload_measurement) == 5820);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, clear_standards) == 5824);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, aux_op_2) == 5828);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, clear_samples) == 5836);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, force_calibration) == 5868);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, host_cleared) == 5872);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, prompt) == 5876);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, aperture) == 5880);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, filter_position) == 5884);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, filter) == 5896);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, filters) == 5900);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, mode) == 5960);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, modes) == 5964);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, geometry) == 5984);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, geometries) == 5988);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, geometry_text) == 6008);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, apertures) == 6012);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, aperture_count) == 6052);
TT_LAYOUT_ASSERT(sizeof(struct Spectro) == 6056);
#else
TT_LAYOUT_ASSERT(offsetof(struct Spectro, connection_kind) == 4);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, description) == 36);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, message) == 292);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, display_name) == 568);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, async_report) == 604);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, module) == 616);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, result) == 632);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, result.first_wavelength) == 5900);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, result.last_wavelength) == 5904);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, result.step) == 5908);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, log) == 6216);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, event) == 6224);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, colour_service) == 6232);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, connect) == 6240);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, disconnect) == 6248);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, measure) == 6256);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, calibrate) == 6264);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, set_mode) == 6280);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, set_geometry) == 6288);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, set_aperture) == 6296);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, set_filter) == 6304);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, aux_op_1) == 6312);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, upload_measurement) == 6320);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, clear_standards) == 6328);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, aux_op_2) == 6336);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, clear_samples) == 6352);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, force_calibration) == 6416);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, host_cleared) == 6420);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, prompt) == 6424);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, aperture) == 6432);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, filter_position) == 6436);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, filter) == 6448);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, filters) == 6452);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, mode) == 6512);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, modes) == 6516);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, geometry) == 6536);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, geometries) == 6540);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, geometry_text) == 6560);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, apertures) == 6568);
TT_LAYOUT_ASSERT(offsetof(struct Spectro, aperture_count) == 6608);
TT_LAYOUT_ASSERT(sizeof(struct Spectro) == 6616);
#endif

#if defined(__cplusplus) && defined(TT_DRIVER_RECORDS_NAMESPACE)
} /* namespace TT_DRIVER_RECORDS_NAMESPACE */
using TT_DRIVER_RECORDS_NAMESPACE::Spectro;
using TT_DRIVER_RECORDS_NAMESPACE::TtColourServiceCallback;
using TT_DRIVER_RECORDS_NAMESPACE::TtConnectStop;
using TT_DRIVER_RECORDS_NAMESPACE::TtEventCallback;
using TT_DRIVER_RECORDS_NAMESPACE::TtLogCallback;
#endif

#endif /* TINTRACK_DEVICE_DRIVER_API_H */
