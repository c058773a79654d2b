#include "base/text_catalogue.h"

#include "base/encoding.h"

#include <cstdlib>
#include <map>
#include <mutex>

namespace {

struct BuiltInText {
    std::string_view key;
    std::string_view russian;
};

// Every text the program shows through the catalogue, with its Russian wording.
constexpr BuiltInText kTexts[] = {
    // measurement tree
    {"TreeStandards", "Эталоны"},
    {"TreeSamples", "Образцы"},
    {"NewStandard", "Эталон"},  // a new standard's name before its number
    {"NewSample", "Образец"},
    // main window
    {"Search", "Поиск"},
    {"MeasureAsSample", "Образец текущего эталона"},
    {"MeasureAsStandard", "Эталон"},
    {"WeightingSum", "Сумма по длинам волн"},
    {"WeightingE308T5", "ASTM E308, таблица 5"},
    {"WeightingE308T6", "ASTM E308, таблица 6"},
    {"LanguageRussian", "Русский"},
    {"LanguageEnglish", "English"},
    {"LanguageAfterRestart", "Язык интерфейса сменится при следующем запуске программы"},
    // tabs whose names are Russian
    {"TabMeasurements", "Измерения"},
    {"TabRecipes", "Рецептуры"},
    // context menu of the tree
    {"MenuAddRecipe", "Добавить рецептуру"},
    {"MenuMoveToStandards", "Переместить в эталоны"},
    {"MenuSaveToFile", "Сохранить в файл"},
    {"MenuProperties", "Свойства..."},
    {"MenuRename", "Переименовать"},
    {"MenuDelete", "Удалить"},
    {"MenuCopyToSamples", "Скопировать в образцы"},
    {"MenuFindStandard", "Найти эталон"},
    {"MenuVirtualStandard", "Создать виртуальный эталон"},
    {"MenuCopy", "Копировать"},
    {"MenuFluorescence", "Флюоресценция"},
    {"MenuNewLabStandard", "Новый эталон по L*a*b*..."},
    {"MenuNewColorantsDatabase", "Создать базу колорантов"},
    {"MenuEdit", "Редактировать"},
    {"MenuCopyToMeasurement", "Копировать в измерение"},
    {"MenuUseAsStandard", "Использовать как эталон"},
    {"MenuDontUseAsStandard", "Не использовать как эталон"},
    {"MenuLinkToStandard", "Привязать к эталону"},
    {"MenuUnlinkFromStandard", "Отвязать от эталона"},
    // status bar
    {"WaitingForInstrument", "Ожидание прибора..."},
    {"SampleMeasured", "Образец измерен"},
    {"NotInThisBuild", "нет в этой сборке"},
    // messages
    {"UnsavedContinue", "Изменения не сохранены, продолжать?"},
    {"UnknownFileFormat", "Неизвестный формат файла"},
    {"FileExistsReplace", "Файл уже существует. Заменить?"},
    {"FormatNotWritable", "Этот формат файла не записывается"},
    {"FileNotWritten", "Файл не записан"},
    {"FileNotRead", "Файл не прочитан"},
    {"HelpNotFound", "Справка не найдена"},
    {"NoOtherUvFilter", "Нет измерения того же образца с другим УФ-фильтром"},
    {"StandardNotFoundName", "Эталон не найден\r\nПроверьте имя эталона"},
    {"StandardNotFoundGeometry", "Эталон не найден\r\nПроверьте геометрию эталонов и образца"},
    {"BadNumber", "Неверное число:"},
    {"NegativeTolerance", "Допуск не может быть отрицательным:"},
    // shift words: the direction of a colour difference, by sign
    {"ShiftLighter", "Све"},
    {"ShiftDarker", "Тем"},
    {"ShiftRedder", "Кра"},
    {"ShiftGreener", "Зел"},
    {"ShiftYellower", "Жел"},
    {"ShiftBluer", "Син"},
    {"ShiftBrighter", "Нас"},
    {"ShiftDuller", "Тус"},
    // dialogs: properties windows, tolerances, value selector, pairs, palette ...
    // dialogs: common
    {"DlgCancel", "Отмена"},
    {"DlgIlluminant", "Источник"},
    {"DlgObserver", "Наблюдатель"},
    {"DlgEnterNumber", "Введите число в поле «%1»"},
    {"DlgOutOfMemory", "Недостаточно памяти"},
    {"DlgButtonYes", "Да"},
    {"DlgButtonNo", "Нет"},
    {"DlgButtonAbort", "Прервать"},
    {"DlgButtonRetry", "Повторить"},
    {"DlgButtonIgnore", "Пропустить"},
    // dialogs: standard's tolerances
    {"DlgTolTitle", "Допуски эталона"},
    {"DlgTolLimit", "Допуск ΔE"},
    {"DlgTolUseGlobal", "Общий допуск (из настроек)"},
    {"DlgTolFormula", "Формула"},
    {"DlgTolTotal", "Цветовое различие"},
    {"DlgTolParts", "Составляющие (0 — без ограничения)"},
    {"DlgTolMustBePositive", "Значение «%1» должно быть больше 0"},
    {"DlgTolNotNegative", "Значение «%1» не может быть отрицательным"},
    {"DlgTolLimitNeeded", "Допуск ΔE должен быть больше 0; без своего допуска отметьте «Общий допуск»"},
    // dialogs: measurement preferences
    {"DlgMpTitle", "Свойства измерения"},
    {"DlgMpComment", "Комментарий"},
    {"DlgMpInstrument", "Прибор"},
    {"DlgMpManufacturer", "Производитель"},
    {"DlgMpModel", "Модель"},
    {"DlgMpSerial", "S/N прибора"},
    {"DlgMpReferenceSerial", "S/N эталона"},
    {"DlgMpSoftware", "Версия ПО."},
    {"DlgMpSpectrum", "Спектр"},
    {"DlgMpMin", "Min, нм"},
    {"DlgMpMax", "Max, нм"},
    {"DlgMpStep", "Шаг, нм"},
    {"DlgMpOther", "Разное"},
    {"DlgMpLinked", "Связан с"},
    {"DlgMpModified", "Изменено"},
    {"DlgMpThickness", "Толщина"},
    {"DlgMpThicknessEverywhere", "Установить эту толщину везде"},
    {"DlgMpTolerances", "Допуски"},
    {"DlgMpToleranceDialog", "Допуски..."},
    {"DlgMpYes", "Да"},
    {"DlgMpNo", "Нет"},
    {"DlgMpPresetCalSample", "Калибровочный образец"},
    {"DlgMpPresetCalSubstrate", "Калибровочный субстрат"},
    {"DlgMpPresetProfile", "Эталон для профилирования"},
    {"DlgMpPresetPaintSample", "Калибровочный образец ЛКМ"},
    {"DlgMpPresetPaintSubstrate", "Подложка ЛКМ"},
    // dialogs: spectrum preferences, stated colour
    {"DlgSpTitle", "Свойства спектра"},
    {"DlgSpCorrection", "Коррекция Lab"},
    {"DlgSpConditions", "Условия измерения"},
    {"DlgSpGeometry", "Геометрия"},
    {"DlgSpAngle", "Угол"},
    {"DlgSpAperture", "Апертура, мм"},
    {"DlgSpUvFilter", "УФ Фильтр"},
    {"DlgSpUvValue", "Значение УФ"},
    {"DlgSpTemperature", "Температура °C"},
    {"DlgScTitle", "Заданный цвет"},
    {"DlgScConditions", "Условия"},
    {"DlgScLRange", "L* лежит в пределах от 0 до 100"},
    {"DlgScARange", "a* лежит в пределах от -200 до 200"},
    {"DlgScBRange", "b* лежит в пределах от -200 до 200"},
    {"DlgScChooseIlluminant", "Выберите источник"},
    {"DlgScChooseObserver", "Выберите наблюдателя"},
    // dialogs: tolerances, metamerism, correction, script input
    {"DlgTolerancesTitle", "Допуски"},
    {"DlgTolerancesPrompt", "Введите допуски (0 — не задан):"},
    {"DlgMetamerismTitle", "Источники индекса метамерии"},
    {"DlgMetamerismPrompt", "Выберите источники:"},
    {"DlgIlluminant1", "Источник 1"},
    {"DlgIlluminant2", "Источник 2"},
    {"DlgCorrectionTitle", "Значения коррекции"},
    {"DlgCorrectionPrompt", "Введите значения коррекции:"},
    {"DlgScriptInput", "Ввод для сценария"},
    {"DlgScriptEnterValue", "Введите значение:"},
    // dialogs: value selector
    {"DlgValTitle", "Отображение величин"},
    {"DlgValHidden", "Скрытые данные"},
    {"DlgValVisible", "Видимые данные"},
    {"DlgValUp", "Вверх"},
    {"DlgValDown", "Вниз"},
    {"DlgValSaveAs", "Сохранить как..."},
    {"DlgValFileFilter", "Файл набора величин (*.val)"},
    {"DlgValNotSaved", "Не удалось сохранить"},
    // dialogs: secondary pairs
    {"DlgPairsTitle", "Дополнительные пары источник/наблюдатель"},
    {"DlgPairsPrompt", "Оценивать образцы также при:"},
    {"DlgPairsPair", "Пара %1"},
    {"DlgPairsNone", "(нет)"},
    {"DlgPairsNotUsed", "Сейчас не используются:"},
    // dialogs: palette
    {"DlgPalTitle", "Палитра"},
    {"DlgPalElement", "Элемент"},
    {"DlgPalWidth", "Толщ"},
    {"DlgPalColour", "Цвет"},
    {"DlgPalLight", "Светлый"},
    {"DlgPalDark", "Тёмный"},
    {"DlgPalBackground", "Фон"},
    {"DlgPalStandard", "Спектр эталона"},
    {"DlgPalSample", "Спектр текущего образца"},
    {"DlgPalOtherSamples", "Спектры прочих образцов"},
    {"DlgPalRecipe", "Спектр рецептуры"},
    {"DlgPalCorrectedRecipe", "Спектр скорректированной рецептуры"},
    {"DlgPalValues", "Величины"},
    {"DlgPalGrid", "Сетка и оси координат"},
    {"DlgPalCursor", "Курсор длины волны"},
    {"DlgPalCursorLabel", "Метка курсора"},
    {"DlgPalNodes", "Узлы спектра"},
    {"DlgPalDifference", "Разница эталона и образца"},
    // recipes: recipe and colorants dialogs, recipe units and printout, lists, plots, instrument messages
    {"RecipeUnitMassFraction", "доля веса"},
    {"RecipeUnitMassPercent", "% веса"},
    {"RecipeUnitGramsPerKg", "г/кг"},
    {"RecipeUnitKilograms", "килограммы"},
    {"RecipeUnitGrams", "граммы"},
    {"RecipeUnitOunces", "унции"},
    {"RecipeUnitPounds", "фунты"},
    {"RecipeUnitVolumeFraction", "доля объёма"},
    {"RecipeUnitVolumePercent", "% объёма"},
    {"RecipeUnitLitres", "литры"},
    {"RecipeUnitMillilitres", "миллилитры"},
    {"RecipeUnitCubicCm", "куб.см."},
    {"RecipeUnitQuarts", "кварты"},
    {"RecipeUnitGallons", "галлоны"},
    {"RecipeUnitImpGallons", "имп. галлоны"},
    {"RecipeUnitFluidOunces", "жидк.унц."},
    {"RecipeUnitImpFluidOunces", "имп.жидк.унц."},
    {"RecipeUnitShots", "шоты"},
    {"RecipeUnitGramsPerLitreWater", "г/л (вода)"},
    {"RecipeCaption", "Рецептура"},
    {"RecipeNotANumber", "Введите неотрицательное число"},
    {"RecipeColorantNameTaken", "Колорант с таким именем уже есть"},
    {"RecipeColorantNameEmpty", "Введите имя колоранта"},
    {"RecipeColumnColorant", "Колорант"},
    {"RecipeColumnPricePerKg", "Цена за кг."},
    {"RecipeColumnPrice", "Цена"},
    {"RecipeTotal", "Всего:"},
    {"RecipeUnits", "Единицы"},
    {"RecipeStep", "Шаг"},
    {"RecipeAddColorant", "Добавить колорант"},
    {"RecipeRemoveColorant", "Удалить колорант"},
    {"RecipeCopyRecipe", "Копировать рецепт"},
    {"RecipePrintTitleStandard", "Рецептура %s эталона %s"},
    {"RecipePrintTitleSample", "Рецептура %s образца %s"},
    {"RecipePrintColorantDatabase", "База пигментов:"},
    {"RecipeColorantsCaption", "Колоранты"},
    {"RecipeColorantsDensity", "Плотность"},
    {"RecipeColorantsConcentration", "Конц. %"},
    {"RecipeColorantsBase", "База"},
    {"RecipeColorantsUsed", "Исп"},
    {"RecipeColorantsBadDensity", "Плотность должна быть больше нуля"},
    {"RecipeColorantsAdd", "Добавить"},
    {"RecipeColorantsRemove", "Удалить"},
    {"RecipeColorantsMakeBase", "Сделать базой"},
    {"RecipeNewColorant", "Новый колорант"},
    {"PlotXyTitle", "Диаграмма цветности МКО"},
    {"PlotQcChooseMeasurements", "Выберите эталон и образец\n(choose a standard and a sample)"},
    {"ConnectionCalibrationCaption", "Калибровка"},
    {"ConnectionCannotConnect", "Ошибка подключения к %s"},
    {"ConnectionDisconnected", "Прибор отключён"},
    {"ConnectionMeasureErrorCode", "Ошибка измерения %d\n\r%s"},
    {"ConnectionMeasureError", "Ошибка измерения"},
    {"ConnectionReadError", "Ошибка чтения\n\r%s"},
    {"ConnectionReadErrorStatus", "Ошибка чтения: %s"},
    {"ConnectionCalibrationFailedStatus", "Ошибка калибровки!"},
    {"ConnectionCalibrationFailed", "Ошибка калибровки\n\r%s"},
    {"ConnectionCalibrationDone", "Калибровка завершена."},
    {"ConnectionMeasurementLoaded", "Измерение загружено в прибор."},
    {"ConnectionStandardsCleared", "Эталоны в приборе удалены."},
    {"ConnectionSamplesCleared", "Образцы в приборе удалены."},
    // menu bar, file dialogs, help and the About box of the main window
    {"MenuBarFile", "Файл"},
    {"MenuBarEdit", "Правка"},
    {"MenuBarView", "Вид"},
    {"MenuBarInstrument", "Прибор"},
    {"MenuBarScripts", "Сценарии"},
    {"MenuBarHelp", "Справка"},
    {"MenuBarUndo", "Отменить"},
    // the Library window: the library of standards in a database
    {"MenuBarLibrary", "Библиотека эталонов..."},
    {"LibraryTitle", "Библиотека эталонов"},
    {"LibraryLocation", "Библиотека:"},
    {"LibraryOpen", "Открыть"},
    {"LibrarySearchName", "Найти по имени"},
    {"LibraryNearest", "Ближайшие к текущему образцу"},
    {"LibraryAdd", "Добавить в документ"},
    {"LibrarySave", "Сохранить эталоны в библиотеку"},
    {"LibraryColumnName", "Имя"},
    {"LibraryColumnSource", "Источник"},
    {"LibrarySaved", "Сохранено в библиотеку: %1, без изменений: %2"},
    {"LibraryAdded", "Добавлено в документ: %1, уже были в документе: %2"},
    {"LibraryFound", "Найдено эталонов: %1"},
    {"LibraryNearestFound", "Ближайшие к образцу \"%1\": %2"},
    {"LibraryNoSample", "Нет текущего образца"},
    {"LibraryNothingChosen", "Выберите эталоны в списке"},
    {"FileDialogAllReadable", "Все файлы, которые читает Tintrack"},
    {"HelpNoViewer", "Нет программы, которая открыла бы руководство. Откройте его сами:"},
    {"AboutTitle", "О программе"},
    {"AboutVersion", "Версия"},
    {"AboutCompiled", "Собрано:"},
    {"AboutCommit", "Коммит:"},
    // report: the PDF report, batch statistics, the results table's fixed columns, report commands
    {"ReportValues", "Значения"},
    {"ReportJudgement", "Соответствие допуску"},
    {"ReportSample", "Образец"},
    {"ReportPair", "Источник/наблюдатель"},
    {"ReportPairColumn", "Источник/набл."},
    {"ReportTolerance", "Допуск"},
    {"ReportVerdict", "Оценка"},
    {"ReportPass", "Годен"},
    {"ReportFail", "Брак"},
    {"ReportGlobalTolerance", "(общ.)"},
    {"ReportStatistics", "Статистика партии: образцов: %1, годных: %2 (%3 %), %4"},
    {"ReportStatisticsOne", "Статистика партии: образцов: %1, годных: %2 (%3 %), %4"},
    {"ReportMean", "Среднее"},
    {"ReportSd", "СКО (n-1)"},
    {"ReportMax", "Макс."},
    {"ReportPlots", "Спектры и диаграмма a*b*"},
    {"ReportFile", "Файл"},
    {"ReportStandard", "Эталон"},
    {"ReportSamples", "Образцов"},
    {"ReportMeasured", "Измерен"},
    {"ReportInstrument", "Прибор"},
    {"ReportSerial", "Серийный номер"},
    {"ReportComment", "Комментарий"},
    {"ReportMade", "Отчёт составлен"},
    {"ReportWeighting", "Взвешивание"},
    {"ReportWeightingSum", "сумма"},
    {"ReportWeightingE308T5", "ASTM E308, таблица 5"},
    {"ReportWeightingE308T6", "ASTM E308, таблица 6"},
    {"ReportNoStandard", "Нет эталона для отчёта."},
    {"ReportPage", "Стр. %1 из %2"},
    {"ReportStatBatch", "Статистика партии"},
    {"ReportStatSamples", "Образцов"},
    {"ReportStatPassed", "Годных"},
    {"ReportStatMean", "среднее"},
    {"ReportStatSd", "СКО (n-1)"},
    {"ReportStatMax", "макс."},
    {"ReportStatSummary", "Образцов: %1, годных: %2 (%3 %), %4: ΔE среднее %5, СКО %6, макс. %7"},
    {"ReportStatSummaryOne", "Образцов: %1, годных: %2 (%3 %), %4: ΔE среднее %5, СКО %6, макс. %7"},
    {"ReportCsvName", "Имя"},
    {"ReportCsvStandard", "Эталон"},
    {"ReportCsvDate", "Дата"},
    {"ReportPdfDocument", "Документ PDF"},
    {"ReportPrintFailed", "Печать не удалась"},
    // undo of deletions and moves of measurements; "%1", "%2" are replaced by names and counts
    {"UndoAskDeleteStandard", "Удалить эталон «%1»?"},
    {"UndoAskDeleteStandardSamples", "Удалить эталон «%1»?\nПривязанные к нему образцы (%2) останутся, но будут отвязаны."},
    {"UndoAskDeleteSample", "Удалить образец «%1»?"},
    {"UndoAskDeleteSpectrum", "Удалить спектр «%1» измерения «%2»?"},
    {"UndoAskHint", "Удалённое можно вернуть: Ctrl+Z."},
    {"UndoDontAskAgain", "Больше не спрашивать"},
    {"UndoNothing", "Нечего отменять"},
};

struct State {
    Language language = Language::Russian;
    std::map<std::string, std::string, std::less<>> translation;
};

State& state()
{
    static State s;
    return s;
}

const BuiltInText* find_builtin(std::string_view key)
{
    for (const BuiltInText& t : kTexts)
        if (t.key == key)
            return &t;
    return nullptr;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// "\n" in a file's text is a line break; any other backslash stays as it is.
std::string unescape(std::string_view s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string ascii_lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

template <typename Line>
void for_each_line(std::string_view text, Line&& line)
{
    while (!text.empty()) {
        const size_t end = text.find('\n');
        line(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
}

} // namespace

Language text_language()
{
    return state().language;
}

void text_language_set(Language language)
{
    state().language = language;
}

Language language_from_code(std::string_view code)
{
    return code == "en" ? Language::English : Language::Russian;
}

std::string_view language_code(Language language)
{
    return language == Language::English ? "en" : "ru";
}

Language language_from_locale(const char* lc_all, const char* lc_messages, const char* lang)
{
    for (const char* v : {lc_all, lc_messages, lang}) {
        if (v && *v)
            return (v[0] == 'r' || v[0] == 'R') && (v[1] == 'u' || v[1] == 'U') ? Language::Russian
                                                                                 : Language::English;
    }
    return Language::English;
}

Language language_from_environment()
{
    return language_from_locale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

std::string_view text_translation(std::string_view key)
{
    const State& s = state();
    if (s.language != Language::Russian) {
        if (auto it = s.translation.find(key); it != s.translation.end())
            return it->second;
    }
    return {};
}

std::string_view text(std::string_view key)
{
    const std::string_view translated = text_translation(key);
    return translated.empty() ? text_russian(key) : translated;
}

std::u16string_view text16(std::string_view key)
{
    // One converted copy per distinct text, never released: callers may keep the view.
    static std::mutex lock;
    static std::map<std::string, std::u16string, std::less<>> converted;
    const std::string_view utf8 = text(key);
    const std::lock_guard<std::mutex> hold(lock);
    auto [it, added] = converted.try_emplace(std::string(utf8));
    if (added)
        it->second = utf8_to_utf16(utf8);
    return it->second;
}

std::string_view text_russian(std::string_view key)
{
    const BuiltInText* t = find_builtin(key);
    return t ? t->russian : std::string_view();
}

std::vector<std::string_view> text_keys()
{
    std::vector<std::string_view> keys;
    for (const BuiltInText& t : kTexts)
        keys.push_back(t.key);
    return keys;
}

int text_catalogue_load(std::string_view utf8_text)
{
    auto& translation = state().translation;
    translation.clear();
    for_each_line(utf8_text, [&](std::string_view line) {
        line = trim(line);
        if (line.empty() || line.front() != '&')
            return;
        line.remove_prefix(1);
        const size_t key_end = line.find_first_of(" \t#");
        const std::string_view key = line.substr(0, key_end);
        const bool known = find_builtin(key) || (key.starts_with("Value.") && key.size() > 6);
        if (!known || key_end == std::string_view::npos || line[key_end] == '#')
            return;
        std::string_view value = line.substr(key_end);
        value = trim(value.substr(0, value.find('#')));
        if (!value.empty())
            translation[std::string(key)] = unescape(value);
    });
    return static_cast<int>(translation.size());
}

void text_catalogue_clear()
{
    state().translation.clear();
}

std::vector<std::string_view> text_keys_untranslated()
{
    std::vector<std::string_view> missing;
    for (const BuiltInText& t : kTexts)
        if (!state().translation.contains(t.key))
            missing.push_back(t.key);
    return missing;
}

bool language_file_is_utf8(std::string_view file_text)
{
    bool utf8 = false;
    for_each_line(file_text, [&](std::string_view line) {
        line = trim(line);
        if (line.empty() || line.front() != ';')
            return;
        line = trim(line.substr(1));
        constexpr std::string_view kTag = "encoding:";
        if (line.size() < kTag.size() || ascii_lower(line.substr(0, kTag.size())) != kTag)
            return;
        const std::string value = ascii_lower(trim(line.substr(kTag.size())));
        if (value == "utf-8" || value == "utf8")
            utf8 = true;
    });
    return utf8;
}

std::string text_filled(std::string_view key, std::initializer_list<std::string> args)
{
    const std::string_view pattern = text(key);
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const size_t n = static_cast<size_t>(pattern[++i] - '1');
            if (n < args.size())
                out += *(args.begin() + n);
            continue;
        }
        out += c;
    }
    return out;
}
