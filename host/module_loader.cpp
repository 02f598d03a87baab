#include "host/module_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

namespace fs = std::filesystem;

namespace r72 {

namespace {

std::vector<fs::path> module_folders()
{
    std::vector<fs::path> folders;
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        folders.push_back(exe.parent_path());
        folders.push_back(exe.parent_path().parent_path() / "lib" / "r72");
    }
#ifdef R72_MODULE_BUILD_DIR
    folders.push_back(R72_MODULE_BUILD_DIR);
#endif
    return folders;
}

// The file r72-NAME.so in the first folder holding it; empty, with `error`
// saying where it was looked for, when none does.
fs::path find_module(const std::string& name, std::string& error)
{
    const std::string file = "r72-" + name + ".so";
    std::string looked;
    for (const fs::path& folder : module_folders()) {
        const fs::path path = folder / file;
        std::error_code missing;
        if (fs::exists(path, missing))
            return path;
        looked += (looked.empty() ? "" : ", ") + folder.string();
    }
    error = "the module " + file + " is missing (looked in " + looked + ")";
    return {};
}

// Loads r72-NAME.so from the first folder holding it. Its symbols stay
// local to it (RTLD_LOCAL); a library it needs that is missing fails here.
void* load_module(const std::string& name, ModuleBinding binding, std::string& error)
{
    const fs::path path = find_module(name, error);
    if (path.empty())
        return nullptr;
    if (void* handle = dlopen(path.c_str(), (binding == ModuleBinding::now ? RTLD_NOW : RTLD_LAZY) | RTLD_LOCAL))
        return handle;
    const char* why = dlerror();
    error = "cannot load the module " + path.string() + ": " + (why ? why : "unknown error");
    return nullptr;
}

}  // namespace

void* module_entry(const std::string& name, const char* entry, std::string& error, ModuleBinding binding)
{
    // Loaded modules and their failures, kept for the whole run: code and
    // objects made by a module may live until the process ends.
    struct Loaded {
        void* handle = nullptr;
        std::string error;
    };
    static std::mutex mutex;
    static std::map<std::string, Loaded> modules;
    std::lock_guard lock(mutex);
    auto [place, added] = modules.try_emplace(name);
    Loaded& loaded = place->second;
    if (added)
        loaded.handle = load_module(name, binding, loaded.error);
    if (!loaded.handle) {
        error = loaded.error;
        return nullptr;
    }
    void* function = dlsym(loaded.handle, entry);
    if (!function)
        error = "the module r72-" + name + ".so has no entry " + entry;
    return function;
}

bool module_present(const std::string& name, std::string& error)
{
    return !find_module(name, error).empty();
}

}  // namespace r72
