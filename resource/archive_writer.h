// Building archives in any of the four directory layouts (the tools and
// the tests make their archives with it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "resource/archive_directory.h"

namespace r72 {

struct ArchiveMember {
    std::string name;  // file name, Shift-JIS
    std::vector<uint8_t> data;
};

// Lays out the directory and the members' data. Entries are put in the
// order the layout's lookup needs (8.3: as given; keyed: by key; AC and
// AD: by name). Names that do not fit the layout, names the lookup could
// not tell apart (the same 8.3 name, the same key, the same AC name, the
// same AD name and CRC) and archives over 4 GiB are refused with `error`.
bool archive_build(ArchiveLayout layout, std::vector<ArchiveMember> members, std::vector<uint8_t>& out,
                   std::string& error);

}  // namespace r72
