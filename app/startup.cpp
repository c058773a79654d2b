#include "app/startup.h"

#include "app/crash_report.h"
#include "app/language_file.h"
#include "base/fixed_text.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/settings.h"
#include "base/settings_store.h"
#include "base/text_catalogue.h"
#include "device/driver_language.h"
#include "display/palette.h"
#include "values/value_set.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

// An empty path setting means the user's documents folder.
void default_to_documents(char (&path)[kSettingTextCapacity])
{
    if (path[0] != '\0')
        return;
    copy_text(path, documents_folder());
}

} // namespace

std::string startup_data_file(const StartupState& state, const char* name)
{
    const std::string in_data = state.data_folder + "/" + name;
    std::error_code ec;
    if (fs::is_regular_file(in_data, ec))
        return in_data;
    return state.program_folder + "/" + name;
}

std::optional<int> startup_begin(StartupState& state, HostServices& h, StartupOptions options)
{
    // A refused second copy ends before anything else is set up.
    if (std::optional<int> code = single_instance_check(state.instance, h))
        return code;

    if (options.install_crash_handler)
        crash_handler_install();
    state.ui_thread = std::this_thread::get_id();

    state.program_folder = program_folder();
    state.data_folder = data_folder();
    // A folder that cannot be created is not reported: the log then cannot be opened and
    // logging goes only to the log view.
    std::error_code ec;
    fs::create_directories(state.data_folder, ec);
    log_open(state.data_folder + "/Tintrack.log");

    // The language file builds the panel list the main window's panel and shortcuts are made
    // from; the user's default value set follows it. The stored interface language chooses the file; a first start (no stored settings) takes
    // it from the locale. The store is looked at quietly so the log keeps its order.
    auto stored = std::make_unique<Settings>();
    const bool first_start = !settings_peek(*stored);
    const Language language =
        first_start ? language_from_environment() : language_from_code(stored->language);
    text_language_set(language);
    driver_language_set(language);
    state.language_file = startup_data_file(state, language_file_name(language));
    log_printf("Using '%s'\n", state.language_file.c_str());
    language_load(state.language_file);
    state.value_set_file = value_set_start(state.data_folder, state.program_folder);
    palette_load(state.data_folder);

    Settings& s = settings();
    settings_load(s);
    copy_text(s.language, language_code(language));
    default_to_documents(s.read_path);
    default_to_documents(s.write_path);
    settings_dump(s);
    return std::nullopt;
}

void startup_save_settings(const WindowPlacement& placement)
{
    palette_save(data_folder());
    settings_save(settings());
    placement_save(placement);
}

void startup_end(StartupState& state)
{
    log_close();
    state.instance.release();
}
