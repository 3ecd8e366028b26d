#include "presets/catalog/CatalogTables.h"

namespace factorycatalog
{
// The parameter-lock preset: plug-in parameters that keep their values when another preset loads,
// one text joined by ",".
CategoryMap plockTables()
{
    return {{"Test/Test Mix Lock 01",
             PresetParameters{{"locked_param_list", "wet_dry_mix,er_lr_mix,er_lr_send"}}}};
}
} // namespace factorycatalog
