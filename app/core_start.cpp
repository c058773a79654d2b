#include "app/core_start.h"

#include "base/settings.h"
#include "base/settings_store.h"
#include "colour/colour_selections.h"
#include "colour/illuminant.h"
#include "colour/observer.h"

void core_start(const CoreStartOptions& options)
{
    if (options.load_settings)
        settings_load(settings());
    // Observers first: loading an illuminant computes its white points with both of them.
    observer_init();
    if (options.illuminant_folder.empty())
        illuminant_scan();
    else
        illuminant_scan_dir(options.illuminant_folder);
}

void core_stop()
{
    illuminant_list_free();
    colour_selections_reset();
}
