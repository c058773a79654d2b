#include "app/setting_switches.h"

#include <array>

namespace {

constexpr std::array<SettingSwitch, 24> kSwitches{{
    {CommandId::EllipseProjection, &Settings::ellipse_proj},
    {CommandId::SaveStandardsSwitch, &Settings::save_standards},
    {CommandId::SearchStandardSwitch, &Settings::search_standard},
    {CommandId::SaveCielabSwitch, &Settings::save_cielab},
    {CommandId::ShowStandardSwitch, &Settings::show_standard},
    {CommandId::TableModeSwitch, &Settings::values_table_mode},
    {CommandId::HideValuesSwitch, &Settings::hide_values},
    {CommandId::AddToSelectionSwitch, &Settings::add_to_sel},
    {CommandId::TerminalSwitch, &Settings::terminal},
    {CommandId::BackupSwitch, &Settings::backup_measure},
    {CommandId::ShowTabsSwitch, &Settings::show_tabs},
    {CommandId::SelectStandardSwitch, &Settings::select_standard},
    {CommandId::SampleCorrectionSwitch, &Settings::sample_correction},
    {CommandId::SelectSamplesSwitch, &Settings::select_samples},
    {CommandId::NestedSamplesSwitch, &Settings::nested_samples},
    {CommandId::AbsorptionSwitch, &Settings::show_absorption},
    {CommandId::DifferenceSwitch, &Settings::show_difference},
    {CommandId::CorrectAllSwitch, &Settings::correct_all},
    {CommandId::SearchGeometrySwitch, &Settings::search_geom},
    {CommandId::SplineSwitch, &Settings::use_spline},
    {CommandId::BeepSwitch, &Settings::beep},
    {CommandId::RecipeListModeSwitch, &Settings::recipe_list_mode},
    {CommandId::AbZoomSwitch, &Settings::ab_zoom},
    {CommandId::AskDeleteSwitch, &Settings::confirm_delete},
}};

} // namespace

std::span<const SettingSwitch> setting_switches() { return kSwitches; }

int32_t* setting_switch(Settings& s, int id)
{
    for (const SettingSwitch& sw : kSwitches)
        if (command_int(sw.id) == id)
            return &(s.*sw.value);
    return nullptr;
}
