// r72tool cpx pack --kind 32b|cx|onepass [--stored] IN OUT
// r72tool cpx unpack IN OUT
#include "tools/cpx_command.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <optional>

#include "resource/cpx.h"
#include "resource/cpx_pack.h"
#include "tools/tool_files.h"

namespace r72::tool {

// Summary and usage text, both declared in the header; bad_usage prints the usage.
const char cpx_summary[] = "pack and unpack compressed containers (32bCPX, CX, One-Pass)";
const char cpx_usage[] =
    "usage: r72tool cpx pack --kind 32b|cx|onepass [--stored] IN OUT\n"
    "       r72tool cpx unpack IN OUT\n"
    "\n"
    "pack     packs IN into one container of the given kind; --stored keeps the\n"
    "         data verbatim. CX and One-Pass containers hold at most 65535 bytes.\n"
    "unpack   unpacks a container (or a file of consecutive CX chunks) into OUT.\n";

namespace {

// Prints one prefixed error line and returns status 1, so callers can return its result directly.
int fail(const std::string& message)
{
    std::fprintf(stderr, "r72tool cpx: %s\n", message.c_str());
    return 1;
}

int bad_usage()
{
    std::fputs(cpx_usage, stderr);
    return 2;
}

CpxKind kind_named(const std::string& name)
{
    if (name == "32b") return cpx_32b;
    if (name == "cx") return cpx_cx;
    if (name == "onepass") return cpx_one_pass;
    return cpx_none;
}

// args[0] is the word "pack", so parsing starts at 1. Anything not taken as an option counts as a
// file name, including an unknown option such as --foo. A repeated --kind keeps the last one.
int pack(const std::vector<std::string>& args)
{
    CpxKind kind = cpx_none;
    bool stored = false;
    std::vector<std::string> files;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--kind" && i + 1 < args.size())
            kind = kind_named(args[++i]);
        else if (args[i] == "--stored")
            stored = true;
        else
            files.push_back(args[i]);
    }
    // A missing or unknown kind, or anything other than exactly two files, prints the usage with
    // status 2.
    if (kind == cpx_none || files.size() != 2) return bad_usage();
    std::vector<uint8_t> data, packed;
    std::string error;
    // Each step fills error on failure, and the chain stops at the first step that fails.
    if (!read_whole_file(files[0], data, error) || !cpx_pack(data, kind, stored, packed, error) ||
        !write_whole_file(files[1], packed, error))
        return fail(error);
    return 0;
}

// The unpacked size of a file of consecutive CX chunks; none when a chunk
// claims more than its stored data can give.
std::optional<size_t> chunk_stream_size(std::span<const uint8_t> data)
{
    size_t total = 0;
    // Each step covers the CX header size plus the chunk's stored length. Trailing bytes that do
    // not start a CX header end the walk without an error and add nothing to the total.
    for (size_t at = 0; at < data.size();) {
        const std::span<const uint8_t> rest = data.subspan(at);
        const CpxHeader header = cpx_header(rest);
        if (header.kind != cpx_cx) break;
        const size_t step = cpx_cx_header_size + header.stored_length;
        // The slice is clipped to the bytes that remain, so a last chunk whose stored length runs
        // past the end is checked against what is really there.
        if (!cpx_size_plausible(rest.first(std::min(step, rest.size())))) return std::nullopt;
        total += header.unpacked_size;
        at += step;
    }
    return total;
}

int unpack(const std::vector<std::string>& args)
{
    // Exactly the word "unpack", IN and OUT.
    if (args.size() != 3) return bad_usage();
    std::vector<uint8_t> data;
    std::string error;
    if (!read_whole_file(args[1], data, error)) return fail(error);
    const CpxHeader header = cpx_header(data);
    if (header.kind == cpx_none) return fail(args[1] + " is not a compressed container");

    std::vector<uint8_t> out;
    CpxUnpackResult result;
    // A CX file longer than its first chunk is taken as a run of consecutive chunks. The output is
    // sized to the sum of their unpacked sizes before unpacking.
    if (header.kind == cpx_cx && data.size() > cpx_cx_header_size + header.stored_length) {
        const std::optional<size_t> size = chunk_stream_size(data);
        if (!size) return fail(args[1] + ": a chunk claims more unpacked bytes than its data can hold");
        out.resize(*size);
        // The length is clamped to INT32_MAX because cpx_unpack_chunks takes an int32_t.
        result = cpx_unpack_chunks(out, data, static_cast<int32_t>(std::min<size_t>(data.size(), INT32_MAX)));
    } else {
        // Checked before the resize, so a header claiming a huge size never makes the output
        // buffer that large.
        if (!cpx_size_plausible(data))
            return fail(args[1] + ": the header claims " + std::to_string(header.unpacked_size) +
                        " unpacked bytes, more than its data can hold");
        out.resize(header.unpacked_size);
        result = cpx_unpack_checked(out, data);
    }
    if (result.error != CpxError::none) return fail(args[1] + ": " + cpx_error_text(result.error));
    if (!write_whole_file(args[2], out, error)) return fail(error);
    return 0;
}

}  // namespace

int cpx_command(const std::vector<std::string>& args)
{
    if (args.empty()) return bad_usage();
    if (args[0] == "pack") return pack(args);
    if (args[0] == "unpack") return unpack(args);
    return bad_usage();
}

}  // namespace r72::tool
