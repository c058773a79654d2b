/*
 * Holds the fixed list of panel controls as a compile-time array built from a few row builders, in
 * the order the panel shows them, and maps each control class to its window-class name. It also
 * builds at compile time a 146-slot table of key names indexed by virtual-key code. The shortcut
 * functions use this table to turn tokens such as "Ctrl+F5" into a code (key in the low byte,
 * modifier flags above it) and back. Lookup by key is an exact, linear match that only accepts
 * keys starting with '@'.
 */
#include "app/control_catalogue.h"

#include <array>
#include <string>

namespace {

using C = ControlClass;

// Short name for the style bit that makes the panel create a control disabled, as with Disconnect,
// Calibrate, Measure and Cancel below.
constexpr uint32_t kDis = kStyleDisabled;

// Builders for the catalogue's few kinds of row.
constexpr CatalogueEntry header(std::u16string_view key)
{
    // Headers and captions take id -1, so searches by command identifier never find them.
    return {key, -1, C::Static, kStyleGroupHeader, kExStyleStaticEdge, 0, 16, 0};
}
constexpr CatalogueEntry caption(std::u16string_view key)
{
    return {key, -1, C::Static, 0, 0, 0, 16, 0};
}
constexpr CatalogueEntry button(std::u16string_view key, int id, int image, uint32_t style = 0)
{
    return {key, id, C::OmniButton, style, 0, image, 20, 0};
}
// A list's nominal height of 200 is the size of its drop-down, not of the closed box; the panel
// uses it to choose how many items are visible.
constexpr CatalogueEntry list(std::u16string_view key, int id, uint32_t style = kStyleList)
{
    return {key, id, C::ComboBox, style, 0, 0, 200, 0};
}
constexpr CatalogueEntry edit(std::u16string_view key, int id, uint32_t style = kStyleEdit)
{
    return {key, id, C::Edit, style, kExStyleClientEdge, 0, 20, 0};
}
constexpr CatalogueEntry check(std::u16string_view key, int id)
{
    return {key, id, C::Button, kStyleCheckBox, 0, 0, 16, 0};
}

// The command identifiers match those in `CommandId`. Only the last entry has a default shortcut:
// 0x70 is 112, with no flag bits, and slot 112 of the key table is "F1".
constexpr std::array kCatalogue{
    header(u"@File"),
    button(u"@FlNew", 1000, 212),
    CatalogueEntry{u"@Separator", -1, C::Static, 0, kExStyleStaticEdge, 0, 2, 0},
    button(u"@FlOpen", 1001, 213),
    button(u"@FlAdd", 1002, 213),
    button(u"@FlSave", 1007, 214),
    button(u"@FlSaveAll", 1006, 214),
    button(u"@FlSaveStd", 1003, 214),
    button(u"@FlSaveSmp", 1004, 214),
    button(u"@FlSaveRes", 1009, 214),
    button(u"@FlSaveTab", 1010, 214),
    button(u"@FlSavePdf", 1011, 214),
    button(u"@FlPrint", 1012, 214),

    header(u"@Device"),
    list(u"@DevType", 1202),
    list(u"@DevPort", 1200),
    list(u"@DevRate", 1201),
    edit(u"@DevAddr", 1226),
    list(u"@DevGeom", 1208),
    list(u"@DevMode", 1209),
    list(u"@DevFltr", 1210),
    edit(u"@DevFPos", 1220, kStyleNumberEdit),
    edit(u"@DevUVSc", 1225),
    list(u"@DevAprt", 1214),
    button(u"@DevConn", 1203, 205),
    button(u"@DevDisc", 1204, 206, kDis),
    check(u"@DevCalF", 1205),
    button(u"@DevCal", 1206, 207, kDis),
    button(u"@DevMeas", 1207, 208, kDis),
    list(u"@DevMeasAs", 1351),
    check(u"@DevAuto", 1221),
    caption(u"@DevOnlH"),
    edit(u"@DevOnlP", 1250, kStyleNumberEdit),
    caption(u"@DevAvgH"),
    edit(u"@DevAvg", 1211, kStyleNumberEdit),

    header(u"@Script"),
    list(u"@ScrSel", 1050, kStyleSortedList),
    button(u"@ScrRun", 1051, 217),
    button(u"@ScrCnl", 1054, 218, kDis),
    CatalogueEntry{u"@ScrPrg", 1052, C::Progress, 0, 0, 0, 20, 0},

    header(u"@Settings"),
    // The interface language (setting "Language"), used from the next start.
    caption(u"@SetLLang"),
    list(u"@SetLang", 1341),
    caption(u"@SetLI"),
    list(u"@SetIll", 1300),
    caption(u"@SetLO"),
    list(u"@SetObs", 1301),
    // The weighting of the tristimulus sums (setting "Weighting"): the plain sum or ASTM E308.
    caption(u"@SetLW"),
    list(u"@SetWeight", 1340),
    header(u"@SetCoeff"),
    button(u"@SetEcmc", 1303, 221),
    button(u"@SetTol", 1304, 222),
    button(u"@SetMI", 1305, 222),
    button(u"@SetPairs", 1352, 222),
    button(u"@SetValues", 1310, 222),
    list(u"@SetValSet", 1317),
    check(u"@SetShowStd", 1313),
    check(u"@SetTableM", 1314),
    check(u"@SetValHide", 1315),
    check(u"@SetEllp", 1306),
    check(u"@SetAbZoom", 1350),
    check(u"@SetStdSel", 1323),
    check(u"@SetSmpSel", 1325),
    check(u"@SetSvStd", 1307),
    check(u"@SetSvLab", 1311),
    check(u"@SetBkMeas", 1321),
    check(u"@SetSearch", 1308),
    check(u"@SetAdd2Sel", 1316),
    check(u"@SetNested", 1326),
    check(u"@SetTerm", 1318),
    check(u"@SetTabs", 1322),
    check(u"@SetCorrSmp", 1324),
    check(u"@SetCorrAll", 1330),
    check(u"@SetAbsorb", 1328),
    check(u"@SetSpDiff", 1329),
    check(u"@SetSpline", 1332),
    check(u"@SetBeep", 1333),
    check(u"@SetRlistM", 1334),
    check(u"@SetAskDel", 1309),
    button(u"@SetFont", 1319, 222),
    button(u"@SetColors", 1327, 232),
    caption(u"@SetLSrchBy"),
    list(u"@SetSrchBy", 1312),
    check(u"@SetSrchGe", 1331),

    header(u"@Help"),
    button(u"@HlAbout", 1400, 241),
    CatalogueEntry{u"@HlHelp", 1401, C::OmniButton, 0, 0, 240, 20, 0x70},
};

// Key names by virtual-key code; letters are lower case only.
constexpr std::array<std::string_view, kKeyNameSlots> make_key_names()
{
    // Every slot starts as an empty view, so a code without a name yields "".
    std::array<std::string_view, kKeyNameSlots> n{};
    n[1] = "LButton", n[2] = "RButton", n[4] = "MButton", n[8] = "Backspace", n[9] = "Tab";
    n[13] = "Enter", n[19] = "Pause", n[27] = "Esc", n[32] = "Space", n[33] = "PageUp";
    n[34] = "PageDown", n[35] = "End", n[36] = "Home", n[37] = "Left", n[38] = "Up";
    n[39] = "Right", n[40] = "Down", n[45] = "Insert", n[46] = "Delete", n[47] = "Help";
    constexpr std::string_view digits = "0123456789";
    constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyz";
    // Digits take codes 48..57 and letters 65..90. For example, code 83 is 65 + 18, which gives
    // "s".
    for (int i = 0; i < 10; ++i)
        n[48 + i] = digits.substr(i, 1);
    for (int i = 0; i < 26; ++i)
        n[65 + i] = letters.substr(i, 1);
    constexpr std::array<std::string_view, 10> num{"Num0", "Num1", "Num2", "Num3", "Num4",
                                                   "Num5", "Num6", "Num7", "Num8", "Num9"};
    for (int i = 0; i < 10; ++i)
        n[96 + i] = num[i];
    // Code 108 stays unnamed.
    n[106] = "*", n[107] = "+", n[109] = "-", n[110] = ".", n[111] = "/";
    constexpr std::array<std::string_view, 24> f{"F1",  "F2",  "F3",  "F4",  "F5",  "F6",  "F7",  "F8",
                                                 "F9",  "F10", "F11", "F12", "F13", "F14", "F15", "F16",
                                                 "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24"};
    for (int i = 0; i < 24; ++i)
        n[112 + i] = f[i];
    // The highest named code is 145, the last of the 146 slots.
    n[144] = "NumLock", n[145] = "Scroll";
    return n;
}

constexpr auto kKeyNames = make_key_names();

} // namespace

std::span<const CatalogueEntry> control_catalogue()
{
    return kCatalogue;
}

const CatalogueEntry* control_catalogue_find(std::u16string_view key)
{
    // An empty key or one without the leading '@' is rejected before the scan.
    if (key.empty() || key.front() != u'@')
        return nullptr;
    for (const CatalogueEntry& e : kCatalogue)
        if (e.key == key)
            return &e;
    return nullptr;
}

std::u16string_view control_class_name(ControlClass c)
{
    switch (c) {
    case C::Static: return u"static";
    case C::OmniButton: return u"OmniBtn";
    case C::ComboBox: return u"combobox";
    case C::Edit: return u"edit";
    case C::Button: return u"button";
    case C::Progress: return u"msctls_progress32";
    }
    // Reached only for a value outside the enum.
    return u"";
}

std::string_view key_name(int code)
{
    // Codes below 0 or at 146 and above give "" instead of reading past the table.
    return code >= 0 && code < kKeyNameSlots ? kKeyNames[static_cast<size_t>(code)] : std::string_view{};
}

int shortcut_from_token(std::string_view token)
{
    int flags = 0;
    // One prefix only, tried in this order: "Ctrl+Shift+s" leaves "Shift+s", which is no key name.
    constexpr std::array<std::pair<std::string_view, int>, 3> prefixes{
        {{"Shift+", kShortcutShift}, {"Ctrl+", kShortcutCtrl}, {"Alt+", kShortcutAlt}}};
    for (const auto& [prefix, flag] : prefixes)
        if (token.starts_with(prefix)) {
            flags = flag;
            token.remove_prefix(prefix.size());
            break;
        }
    // A token that is only a prefix, such as "Alt+", yields just that flag.
    if (token.empty())
        return flags;
    // Empty slots never equal the non-empty token here. For example, "Ctrl+F5" gives 0x200 | 116 =
    // 0x274.
    for (int code = 0; code < kKeyNameSlots; ++code)
        if (kKeyNames[static_cast<size_t>(code)] == token)
            return flags | code;
    return flags;
}

// Writes each set flag's prefix, in the fixed order Shift, Ctrl, Alt, then the name of the low
// byte.
std::string shortcut_to_token(int code)
{
    if (code == 0)
        return {};
    std::string out;
    if (code & kShortcutShift)
        out += "Shift+";
    if (code & kShortcutCtrl)
        out += "Ctrl+";
    if (code & kShortcutAlt)
        out += "Alt+";
    // For 0x274 the low byte is 0x74, or 116, which gives "Ctrl+F5". A low byte with no name
    // leaves only the prefixes.
    out += key_name(code & 0xFF);
    return out;
}
