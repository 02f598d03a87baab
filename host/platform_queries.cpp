/*
 * Answers fixed system facts: both family checks say yes, and MMX is yes on x86-64, probed once on
 * 32-bit x86, else no.
 */
#include "host/platform_queries.h"

namespace r72 {

bool is_nt_family() { return true; }

bool is_win98_or_later() { return true; }

bool cpu_has_mmx()
{
#if defined(__x86_64__) || defined(_M_X64)
    return true;
#elif defined(__i386__) && (defined(__GNUC__) || defined(__clang__))
    static const bool has = __builtin_cpu_supports("mmx");
    return has;
#else
    return false;
#endif
}

}  // namespace r72
