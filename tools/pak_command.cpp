// r72tool pak create --layout 83|keyed|ac|ad OUT FILE...
// r72tool pak list PAK
// r72tool pak cat PAK NAME
// r72tool pak extract PAK DIR
//
// Member names are Shift-JIS inside archives; on the command line and on
// disk they are UTF-8 (a name that is not valid UTF-8 is taken as it is).
#include "tools/pak_command.h"

#include <cstdio>
#include <filesystem>

#include "host/sjis.h"
#include "resource/archive.h"
#include "resource/archive_directory.h"
#include "resource/archive_writer.h"
#include "resource/file_name.h"
#include "tools/tool_files.h"

namespace r72::tool {

// One-line description printed beside the command name in the tool's command list.
const char pak_summary[] = "make, list and read archives (.PAK)";
const char pak_usage[] =
    "usage: r72tool pak create --layout 83|keyed|ac|ad OUT FILE...\n"
    "       r72tool pak list PAK\n"
    "       r72tool pak cat PAK NAME\n"
    "       r72tool pak extract PAK DIR\n"
    "\n"
    "create   packs the files under their base names in the given directory layout\n"
    "list     prints name, offset and size of each member\n"
    "cat      writes the member NAME, found as the engine finds it, to standard output\n"
    "extract  writes every member into DIR (keyed archives hold no names: #KEY)\n";

namespace {

namespace fs = std::filesystem;

// Reports an error on standard error under the command's prefix and yields exit status 1, so
// callers can either `return fail(...)` or store the status and carry on.
int fail(const std::string& message)
{
    std::fprintf(stderr, "r72tool pak: %s\n", message.c_str());
    return 1;
}

// Wrong arguments print the whole usage text and give status 2, which sets them apart from the
// status 1 of an operation that failed.
int bad_usage()
{
    std::fputs(pak_usage, stderr);
    return 2;
}

// True when no byte has its top bit set; such a name has the same bytes in UTF-8 and Shift-JIS, so
// it needs no conversion either way.
bool is_ascii(const std::string& text)
{
    for (const char c : text)
        if (static_cast<uint8_t>(c) >= 0x80) return false;
    return true;
}

// Only a non-ASCII name that is valid UTF-8 is converted to Shift-JIS; any other name goes into
// the archive byte for byte.
std::string to_archive_name(const std::string& name)
{
    return !is_ascii(name) && valid_utf8(name) ? utf8_to_sjis(name) : name;
}

// Non-ASCII archive names are read as Shift-JIS and shown, or used on disk, as UTF-8.
std::string from_archive_name(const std::string& name)
{
    return is_ascii(name) ? name : sjis_to_utf8(name);
}

// Maps the --layout word to its layout; an unknown word leaves `layout` untouched and returns
// false.
bool layout_named(const std::string& name, ArchiveLayout& layout)
{
    static const std::pair<const char*, ArchiveLayout> layouts[] = {{"83", ArchiveLayout::short_names},
                                                                    {"keyed", ArchiveLayout::keyed},
                                                                    {"ac", ArchiveLayout::ac},
                                                                    {"ad", ArchiveLayout::ad}};
    for (const auto& [text, value] : layouts)
        if (name == text) {
            layout = value;
            return true;
        }
    return false;
}

int create(const std::vector<std::string>& args)
{
    ArchiveLayout layout{};
    bool have_layout = false;
    std::vector<std::string> files;
    // Every argument other than `--layout` and the word after it is a file, and the first of them
    // is the output. A later `--layout` overrides an earlier one, and an unknown word clears
    // have_layout, so the command ends as bad usage.
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--layout" && i + 1 < args.size())
            have_layout = layout_named(args[++i], layout);
        else
            files.push_back(args[i]);
    }
    if (!have_layout || files.empty()) return bad_usage();
    std::vector<ArchiveMember> members;
    std::string error;
    // Starts at 1 because files[0] is the archive to write. Each member is named by its input's
    // base name, so `art/TITLE.BMP` becomes `TITLE.BMP`.
    for (size_t i = 1; i < files.size(); ++i) {
        ArchiveMember member;
        member.name = to_archive_name(fs::path(files[i]).filename().string());
        if (!read_whole_file(files[i], member.data, error)) return fail(error);
        members.push_back(std::move(member));
    }
    std::vector<uint8_t> archive;
    // The archive is written only when building succeeded; either failure reports the message left
    // in `error`.
    if (!archive_build(layout, std::move(members), archive, error) || !write_whole_file(files[0], archive, error))
        return fail(error);
    return 0;
}

// Reads the archive's member table. On failure it prints the path with the reason and returns
// false, so callers just return 1.
bool load(const std::string& path, ArchiveDirectory& directory)
{
    std::string error;
    if (archive_directory_load(path, directory, error)) return true;
    fail(path + ": " + error);
    return false;
}

int list(const std::vector<std::string>& args)
{
    ArchiveDirectory directory;
    if (args.size() != 2) return bad_usage();
    if (!load(args[1], directory)) return 1;
    // Each line gives name, offset and size, where the size is the distance from this member's
    // offset to the next one's: offsets 512 and 1800 give size 1288.
    for (size_t i = 0; i < directory.member_count(); ++i)
        std::printf("%s %u %u\n", from_archive_name(directory.display_name(i)).c_str(), directory.offset(i),
                    directory.offset(i + 1) - directory.offset(i));
    return 0;
}

// Copies `size` bytes from `offset` of the archive to `out`.
bool copy_member(std::FILE* archive, uint32_t offset, uint32_t size, std::FILE* out)
{
    // Copies in 64 KiB pieces, so a large member is never held in memory whole; any short read or
    // write stops the copy with false.
    std::vector<char> buffer(64 * 1024);
    if (std::fseek(archive, static_cast<long>(offset), SEEK_SET) != 0) return false;
    while (size > 0) {
        const size_t part = std::min<size_t>(size, buffer.size());
        if (std::fread(buffer.data(), 1, part, archive) != part || std::fwrite(buffer.data(), 1, part, out) != part)
            return false;
        size -= static_cast<uint32_t>(part);
    }
    return true;
}

int cat(const std::vector<std::string>& args)
{
    ArchiveDirectory directory;
    if (args.size() != 3) return bad_usage();
    // Loading the directory first gives a readable error for a bad archive before the engine
    // lookup is tried.
    if (!load(args[1], directory)) return 1;
    // The lookup goes through the engine's own registration, so NAME is found as the game would
    // find it. Clearing before and after means only this archive is registered for the lookup, and
    // none stays registered afterwards.
    pak_clear();
    pak_register(args[1]);
    const std::optional<SlotHit> hit = pak_lookup(to_archive_name(args[2]));
    pak_clear();
    if (!hit) return fail(args[2] + " is not in " + args[1]);
    // Opens the path the lookup reports rather than args[1].
    std::FILE* archive = std::fopen(hit->path.c_str(), "rb");
    const bool copied = archive && copy_member(archive, hit->offset, static_cast<uint32_t>(hit->size), stdout);
    if (archive) std::fclose(archive);
    // Succeeds only when the whole member was copied and standard output flushed, so a write error
    // on output is reported too.
    return copied && std::fflush(stdout) == 0 ? 0 : fail("cannot read " + args[2] + " from " + args[1]);
}

// A member name that is safe as a file name inside the target folder.
bool safe_file_name(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

int extract(const std::vector<std::string>& args)
{
    ArchiveDirectory directory;
    if (args.size() != 3) return bad_usage();
    if (!load(args[1], directory)) return 1;
    std::error_code error;
    // A failure here is not reported directly; it surfaces as the per-member open failures below.
    fs::create_directories(args[2], error);
    std::FILE* archive = std::fopen(args[1].c_str(), "rb");
    if (!archive) return fail("cannot read " + args[1]);
    int status = 0;
    // One bad member does not stop the rest: the status becomes 1 and the loop goes on, so every
    // usable member is still written.
    for (size_t i = 0; i < directory.member_count(); ++i) {
        const std::string name = from_archive_name(directory.display_name(i));
        if (!safe_file_name(name)) {
            status = fail("member \"" + name + "\" is not a usable file name; left out");
            continue;
        }
        const std::string path = (fs::path(args[2]) / name).string();
        std::FILE* out = std::fopen(path.c_str(), "wb");
        const uint32_t offset = directory.offset(i);
        const bool copied = out && copy_member(archive, offset, directory.offset(i + 1) - offset, out);
        // Closing is checked as well, since buffered data reaches the file only then.
        if (out && std::fclose(out) != 0) status = fail("cannot write " + path);
        if (!copied) status = fail("cannot extract " + name + " to " + path);
    }
    std::fclose(archive);
    return status;
}

}  // namespace

int pak_command(const std::vector<std::string>& args)
{
    if (args.empty()) return bad_usage();
    if (args[0] == "create") return create(args);
    if (args[0] == "list") return list(args);
    if (args[0] == "cat") return cat(args);
    if (args[0] == "extract") return extract(args);
    return bad_usage();
}

}  // namespace r72::tool
