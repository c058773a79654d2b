// User preferences: one process-wide Settings object with built-in defaults, and the ordered
// settings table that drives loading at start-up, saving at exit and the settings dump in the log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <array>

inline constexpr size_t kSettingTextCapacity = 256;

// Value type of a setting entry; the codes are those stored with the table.
enum class SettingType : int32_t {
    Int = 1,       // 32-bit signed integer
    Text = 2,      // 8-bit text in a char array
    Double = 3,
    WideText = 4,  // UTF-16 text stored converted to code page 1251 (no entry uses it)
};

struct Settings {
    int32_t wavelength = 532;
    char device_name[kSettingTextCapacity] = "";
    char device_port[kSettingTextCapacity] = "";
    int32_t device_geometry = 3;
    int32_t device_mode = 0;
    int32_t device_filter = 0;
    int32_t device_filter_pos = 0;
    int32_t device_aperture = 0;
    int32_t device_average = 1;
    int32_t device_period = 0;
    int32_t device_auto = 0;
    int32_t device_force_cal = 1;
    char device_address[kSettingTextCapacity] = "192.168.1.100:3240";
    int32_t port_baudrate = 9600;
    char illuminant_name[kSettingTextCapacity] = "CIE_D65";
    char observer_name[kSettingTextCapacity] = "CIE1964";
    char view_mode[kSettingTextCapacity] = "Spectrum";
    int32_t samples_width = 150;
    double decmc_cf = 1.0;
    double decmc_l = 1.0;
    double decmc_c = 1.0;
    int32_t ellipse_proj = 1;
    double tolerance_eab = 0.0;
    double tolerance_ecmc = 1.0;
    double tolerance_wi = 0.0;
    char mi_illuminant[kSettingTextCapacity] = "CIE_A";
    int32_t save_standards = 1;
    int32_t save_cielab = 0;
    int32_t backup_measure = 0;
    int32_t search_standard = 0;
    int32_t select_standard = 1;
    int32_t select_samples = 0;
    int32_t search_type = 0;
    int32_t search_geom = 1;
    char script_name[kSettingTextCapacity] = "";
    int32_t recipe_units = 0;
    double recipe_total = 1.0;
    double recipe_fix_base = -1.0;
    int32_t recipe_shift = 10;
    double hotelling_t2crit = 0.0;
    int32_t hotelling_t2mode = 0;
    int32_t show_standard = 1;
    int32_t values_table_mode = 0;
    int32_t hide_values = 0;
    int32_t add_to_sel = 0;
    int32_t nested_samples = 0;
    int32_t terminal = 0;
    int32_t show_tabs = 1;
    int32_t sample_correction = 0;
    int32_t correct_all = 0;
    int32_t show_absorption = 0;
    int32_t show_difference = 0;
    double uv_scale = 1.0;
    int32_t use_spline = 1;
    int32_t beep = 1;
    int32_t recipe_list_mode = 0;
    char read_path[kSettingTextCapacity] = "";
    char write_path[kSettingTextCapacity] = "";
    int32_t owerwrite_ack = 1;
    int32_t timestamp = 0;
    int32_t font_size = 12;
    int32_t font_weight = 400;
    int32_t font_italic = 0;
    char font_name[kSettingTextCapacity] = "Arial";
    int32_t weighting = 0;  // 0 plain sum, 1 ASTM E308 Table 5, 2 ASTM E308 Table 6
    double tolerance_e94 = 0.0;    // global ΔE94 tolerance (0 = not set)
    double tolerance_e2000 = 0.0;  // global ΔE2000 tolerance (0 = not set)
    // Up to two secondary illuminant/observer pairs judged beside the current one: "ILL/OBS"
    // separated by commas, as "CIE_A/CIE1964,CIE_F11/CIE1964"; empty = none.
    char secondary_pairs[kSettingTextCapacity] = "";
    int32_t measure_as = 0;        // the panel's reading: 0 a sample, 1 a standard
    int32_t ab_zoom = 1;           // a*b* view: 1 zoomed to the standard's tolerance, 0 the fixed frame
    // Interface language: "ru" or "en". A first start (no stored settings) takes it from the locale.
    char language[kSettingTextCapacity] = "ru";
    int32_t confirm_delete = 1;    // deleting a measurement or spectrum asks first
};

// One row of the settings table: the stored name, the variable it lives in and its type.
struct SettingEntry {
    const char* name;
    void* value;
    SettingType type;
};

inline constexpr int kSettingCount = 72;

// The process-wide settings; tests reset them with `settings() = Settings{}`.
Settings& settings();
using SettingsTable = std::array<SettingEntry, kSettingCount>;
// The 72 entries of the settings table, in their fixed order, bound to the variables of `s`.
SettingsTable settings_table(Settings& s = settings());
