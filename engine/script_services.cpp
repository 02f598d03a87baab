#include "engine/script_services.h"

namespace r72 {

ScriptServices& script_services()
{
    static ScriptServices services;
    return services;
}

}  // namespace r72
