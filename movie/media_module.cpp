/*
 * Loads the media module's entry function and calls it; null with error set when loading fails.
 */
#include "movie/media_module.h"

#include "host/module_loader.h"

namespace r72 {

const MediaModule* media_module(std::string& error)
{
    using Entry = const MediaModule*();
    Entry* entry = module_function<Entry>(media_module_name, media_module_entry, error);
    return entry ? entry() : nullptr;
}

}  // namespace r72
