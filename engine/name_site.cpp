/*
 * Caches the variable name read at a frame's pc in a fixed table of 256 sites, keyed by the name's
 * address in the code area. A collision with another address, or a change of epoch, simply refills
 * the site.
 */
#include "engine/name_site.h"

#include <cstring>
#include <string_view>

#include "engine/game_state.h"
#include "engine/script_cache.h"

namespace r72 {

namespace {

constexpr size_t name_site_count = 256;
NameSite name_sites[name_site_count];

NameSite& name_site_slot(const uint8_t* code)
{
    const auto key = reinterpret_cast<uintptr_t>(code);
    // Folds the pointer's second byte into its low bits; the mask keeps the index below 256, which
    // is a power of two.
    return name_sites[(key ^ key >> 8) & (name_site_count - 1)];
}

}  // namespace

NameSite* read_name_site(ScriptFrame& frame, const uint8_t* code_bytes, int32_t code_size)
{
    const int32_t pc = frame.pc;
    if (pc < 0 || pc >= code_size)
        return nullptr;
    const uint8_t* at = code_bytes + pc;
    NameSite& site = name_site_slot(at);
    if (site.code != at || site.epoch != code_area_epoch) {
        const size_t room = size_t(code_size - pc);
        const size_t length = strnlen(reinterpret_cast<const char*>(at), room);
        // No NUL before the end of the code area: the site is left as it was and the caller reads
        // the name the plain way.
        if (length == room)
            return nullptr;
        site.code = at;
        site.epoch = code_area_epoch;
        site.code_length = int32_t(length) + 1;
        site.name = var_name({reinterpret_cast<const char*>(at), length});
        site.hint = -1;
    }
    frame.pc = pc + site.code_length;
    return &site;
}

}  // namespace r72
