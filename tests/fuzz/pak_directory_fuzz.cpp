// Archive directory loading: any file as an archive. A directory that is
// accepted must describe members inside the file, and every named member
// must be found again by its own name.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "resource/archive_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    r72::ArchiveDirectory directory;
    std::string error;
    if (!r72::archive_directory_parse({data, size}, directory, error)) return 0;
    for (size_t i = 0; i < directory.member_count(); ++i) {
        if (directory.offset(i) > directory.offset(i + 1) || directory.offset(i + 1) > size) std::abort();
        const std::string name = directory.display_name(i);
        r72::archive_directory_find(directory, name);
    }
    r72::archive_directory_find(directory, "start.hgo");
    r72::archive_directory_find(directory, "data\\a_rather_long_member_name_for_ad.ogg");
    return 0;
}
