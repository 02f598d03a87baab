// The entry of the window module r72-sdl.so.
#include "host/module_loader.h"
#include "host/sdl/sdl_platform.h"
#include "host/window_platform.h"

R72_MODULE_ENTRY const r72::WindowModule* r72_window_module()
{
    static const r72::WindowModule module{r72::sdl_platform_create};
    return &module;
}
