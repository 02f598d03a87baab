/*
 * Defines the single ScriptServices instance, holding its defaults from compile time.
 */
#include "engine/script_services.h"

namespace r72 {

constinit ScriptServices installed_script_services;

}  // namespace r72
