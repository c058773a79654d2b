#include "app/tree_menu.h"

#include "collections/collections.h"
#include "recipe/colorant_db.h"

namespace {

MenuItem item(CommandId id, std::u16string_view text, bool enabled = true)
{
    return {command_int(id), std::u16string(text), enabled};
}

MenuItem separator() { return {}; }

std::vector<MenuItem> measurement_menu(const Measurement& m)
{
    const bool database = colorant_db() != nullptr;
    if (m.header.kind == MeasurementKind::Sample)
        return {item(CommandId::AddRecipe, u"Добавить рецептуру", database),
                item(CommandId::MoveToStandards, u"Переместить в эталоны"),
                item(CommandId::LinkToStandard, collections().link_command_text()),
                item(CommandId::FileSaveNode, u"Сохранить в файл"),
                separator(),
                item(CommandId::MeasurementProperties, u"Свойства..."),
                item(CommandId::Rename, u"Переименовать"),
                separator(),
                item(CommandId::DeleteSample, u"Удалить")};
    return {item(CommandId::AddRecipe, u"Добавить рецептуру", database && m.recipe_count == 0),
            item(CommandId::CopyToSamples, u"Скопировать в образцы"),
            item(CommandId::FileSaveNode, u"Сохранить в файл"),
            separator(),
            item(CommandId::MeasurementProperties, u"Свойства..."),
            item(CommandId::Rename, u"Переименовать"),
            separator(),
            item(CommandId::DeleteStandard, u"Удалить")};
}

std::vector<MenuItem> spectrum_menu(const SpectrumRecord& s)
{
    const Measurement* owner = s.header.owner;
    const bool of_sample = owner && owner->header.kind == MeasurementKind::Sample;
    return {item(CommandId::UseAsStandard, collections().use_as_standard_text(s), of_sample),
            item(CommandId::FindStandard, u"Найти эталон", of_sample),
            item(CommandId::CreateVirtualStandard, u"Создать виртуальный эталон"),
            item(CommandId::CopySpectrum, u"Копировать"),
            separator(),
            item(CommandId::AddRecipe, u"Добавить рецептуру", colorant_db() != nullptr),
            separator(),
            item(CommandId::Fluorescence, u"Флюоресценция"),
            separator(),
            item(CommandId::SpectrumProperties, u"Свойства..."),
            item(CommandId::Rename, u"Переименовать"),
            separator(),
            item(CommandId::DeleteSpectrum, u"Удалить")};
}

} // namespace

std::vector<MenuItem> tree_menu(const NodeHeader* node)
{
    if (!node || node->kind == MeasurementKind::ListHead)
        return {item(CommandId::NewColourOnlyStandard, u"Новый эталон по L*a*b*..."),
                item(CommandId::CreateColorantsDatabase, u"Создать базу колорантов", colorant_db() == nullptr)};
    switch (node->kind) {
    case MeasurementKind::Sample:
    case MeasurementKind::Standard:
        return measurement_menu(*reinterpret_cast<const Measurement*>(node));
    case MeasurementKind::Spectrum:
        return spectrum_menu(*reinterpret_cast<const SpectrumRecord*>(node));
    case MeasurementKind::Recipe: {
        std::vector<MenuItem> menu{item(CommandId::EditRecipe, u"Редактировать")};
        // Copying needs a measurement to copy into: the current sample's.
        const SpectrumRecord* current = collections().current_sample();
        if (current && current->header.owner)
            menu.push_back(item(CommandId::CopyRecipeToMeasurement, u"Копировать в измерение"));
        menu.push_back(item(CommandId::Rename, u"Переименовать"));
        menu.push_back(separator());
        menu.push_back(item(CommandId::DeleteRecipe, u"Удалить"));
        return menu;
    }
    case MeasurementKind::ColorantsDatabase: {
        const ColorantDatabase* db = colorant_db();
        return {item(CommandId::EditColorantsDatabase, u"Редактировать"), separator(),
                item(CommandId::DeleteColorantsDatabase, u"Удалить", db && colorant_db_used_count(*db) == 0)};
    }
    default:
        return {};
    }
}
