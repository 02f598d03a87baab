/*
 * Looks up the module's entry function with symbols bound at load time, then builds the platform
 * through the table it returns. A failed lookup yields null.
 */
#include "host/window_platform.h"

#include "host/module_loader.h"

namespace r72 {

std::unique_ptr<Platform> window_platform_create(const Options& options, std::string& error)
{
    using Entry = const WindowModule*();
    Entry* entry = module_function<Entry>(window_module_name, window_module_entry, error, ModuleBinding::now);
    return entry ? entry()->create(options, error) : nullptr;
}

}  // namespace r72
