/*
 * Builds a tree node's context menu as a list of MenuItem values. A separator is the default item,
 * with id 0. Every other item has a command id, a caption and an enabled flag. The caption is
 * either looked up in the text catalogue by key or composed by the collections. tree_menu chooses
 * by node kind: empty space or the list head, samples and standards, spectra, recipes, and the
 * colorants database, while any other kind gets an empty menu. Greying depends on whether a
 * colorants database is loaded and on the state of the collections.
 */
#include "app/tree_menu.h"

#include "base/encoding.h"
#include "base/text_catalogue.h"
#include "collections/collections.h"
#include "recipe/colorant_db.h"

namespace {

// This overload takes captions the collections compose themselves, such as the link and "use as
// standard" texts. Plain string literals go to the catalogue-key overload below.
MenuItem item(CommandId id, std::u16string_view caption, bool enabled = true)
{
    return {command_int(id), std::u16string(caption), enabled};
}

// A command with its text from the text catalogue (`key`).
MenuItem item(CommandId id, std::string_view key, bool enabled = true)
{
    return {command_int(id), utf8_to_utf16(text(key)), enabled};
}

MenuItem separator() { return {}; }

std::vector<MenuItem> measurement_menu(const Collections& c, const Measurement& m)
{
    // Adding a recipe needs a colorants database, so it is greyed without one.
    const bool database = colorant_db() != nullptr;
    if (m.header.kind == MeasurementKind::Sample)
        return {item(CommandId::AddRecipe, "MenuAddRecipe", database),
                item(CommandId::MoveToStandards, "MenuMoveToStandards"),
                item(CommandId::LinkToStandard, c.link_command_text()),
                item(CommandId::FileSaveNode, "MenuSaveToFile"),
                separator(),
                item(CommandId::MeasurementProperties, "MenuProperties"),
                item(CommandId::Rename, "MenuRename"),
                separator(),
                item(CommandId::DeleteSample, "MenuDelete")};
    // A standard takes a recipe only while it has none. A sample has no such limit.
    return {item(CommandId::AddRecipe, "MenuAddRecipe", database && m.recipe_count() == 0),
            item(CommandId::CopyToSamples, "MenuCopyToSamples"),
            item(CommandId::FileSaveNode, "MenuSaveToFile"),
            separator(),
            item(CommandId::MeasurementProperties, "MenuProperties"),
            item(CommandId::Rename, "MenuRename"),
            separator(),
            item(CommandId::DeleteStandard, "MenuDelete")};
}

std::vector<MenuItem> spectrum_menu(const Collections& c, const SpectrumRecord& s)
{
    const Measurement* owner = s.header.owner;
    // A spectrum with no owner counts as not belonging to a sample, so "use as standard" and "find
    // standard" stay greyed for it.
    const bool of_sample = owner && owner->header.kind == MeasurementKind::Sample;
    return {item(CommandId::UseAsStandard, c.use_as_standard_text(s), of_sample),
            item(CommandId::FindStandard, "MenuFindStandard", of_sample),
            item(CommandId::CreateVirtualStandard, "MenuVirtualStandard"),
            item(CommandId::CopySpectrum, "MenuCopy"),
            separator(),
            item(CommandId::AddRecipe, "MenuAddRecipe", colorant_db() != nullptr),
            separator(),
            item(CommandId::Fluorescence, "MenuFluorescence"),
            separator(),
            item(CommandId::SpectrumProperties, "MenuProperties"),
            item(CommandId::Rename, "MenuRename"),
            separator(),
            item(CommandId::DeleteSpectrum, "MenuDelete")};
}

} // namespace

std::vector<MenuItem> tree_menu(const Collections& c, const NodeHeader* node)
{
    // Empty space and the list head share one menu. Creating a colorants database is offered only
    // while none is loaded.
    if (!node || node->kind == MeasurementKind::ListHead)
        return {item(CommandId::NewColourOnlyStandard, "MenuNewLabStandard"),
                item(CommandId::CreateColorantsDatabase, "MenuNewColorantsDatabase", colorant_db() == nullptr)};
    switch (node->kind) {
    case MeasurementKind::Sample:
    case MeasurementKind::Standard:
        // The kind tells which record the header belongs to, and that decides the cast.
        return measurement_menu(c, *reinterpret_cast<const Measurement*>(node));
    case MeasurementKind::Spectrum:
        return spectrum_menu(c, *reinterpret_cast<const SpectrumRecord*>(node));
    case MeasurementKind::Recipe: {
        std::vector<MenuItem> menu{item(CommandId::EditRecipe, "MenuEdit")};
        // Copying needs a measurement to copy into: the current sample's.
        const SpectrumRecord* current = c.current_sample();
        // The copy item appears only when the current sample has an owning measurement to copy
        // into. Otherwise it is left out rather than greyed.
        if (current && current->header.owner)
            menu.push_back(item(CommandId::CopyRecipeToMeasurement, "MenuCopyToMeasurement"));
        menu.push_back(item(CommandId::Rename, "MenuRename"));
        menu.push_back(separator());
        menu.push_back(item(CommandId::DeleteRecipe, "MenuDelete"));
        return menu;
    }
    case MeasurementKind::ColorantsDatabase: {
        const ColorantDatabase* db = colorant_db();
        // Deletion stays greyed while the database is missing or still used.
        return {item(CommandId::EditColorantsDatabase, "MenuEdit"), separator(),
                item(CommandId::DeleteColorantsDatabase, "MenuDelete", db && colorant_db_used_count(*db) == 0)};
    }
    default:
        return {};
    }
}
