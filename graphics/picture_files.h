// Pictures by name: how a picture name from a script becomes a file (ED8,
// SAL, EDT or JPG, with the environment's JPG_PRIORITY), the sizes and
// kinds of picture files, their drawing onto the current drawing target,
// and the multiply companions. Names are Shift-JIS as scripts write them;
// files are read through the file layer, so archives are transparent.
//
// One-entry caches keep the last resolved name, the last header of each
// kind and the last companion search: a script that asks for a picture's
// size and then draws it opens the header once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace r72 {

enum class PictureKind { unknown, ed8, edt, jpeg };

// The file a picture name stands for: the name itself when it has an
// extension and exists, else the name with JPG (when JPG_PRIORITY is set),
// EDT, ED8 and JPG (when it is not). When nothing exists the retry prompt
// asks again; declining ends the engine with code 1.
std::string picture_resolve(std::string_view name);

// The kind of a resolved path: JPEG when it holds ".JPG" or ends in JPG in
// any case, ED8 for the extensions ED8 and SAL, EDT for EDT.
PictureKind picture_kind_of_path(std::string_view path);

// 1 when the picture is a JPEG or an EDT, 0 for an ED8. Searches as
// picture_resolve does without trying the name unchanged; a name found only
// unchanged (a SAL file, say) is answered by its own kind.
int picture_is_truecolor(std::string_view name);

// The size from the picture's header; 0 for an unknown kind or a file that
// is not a picture of its kind.
int32_t picture_width(std::string_view name);
int32_t picture_height(std::string_view name);

// 1 when the name has the extension ED8 or SAL and its file carries a
// transparency index, or when the picture has a multiply companion.
int picture_has_transparency(std::string_view name);

// Draws the picture at (x, y) on the current drawing target under the
// update lock, then tells the sprite layer what changed. An ED8 with a
// transparency index also clears the target page's 8-bit anti page under
// its drawn pixels.
void picture_draw(std::string_view name, int32_t x, int32_t y);

// The drawing of one resolved file. Each clips to the target and requests
// a repaint of what it drew. ed8_draw: anti_page -1 for none. edt_draw: a
// difference image first draws its base (found next to it with its
// extension); a chain of more than 8 bases is refused as a loop.
void ed8_draw(std::string_view path, int32_t x, int32_t y, int32_t anti_page = -1, int32_t anti_x = 0,
              int32_t anti_y = 0);
void edt_draw(std::string_view path, int32_t x, int32_t y);
void jpg_draw(std::string_view path, int32_t x, int32_t y);

// The multiply companion of a picture: for the base name (after the first
// ':', before the first '.'), "_" + the name without its first character +
// ".ED8", else the name + "_.ED8"; none when neither exists.
std::optional<std::string> multiply_companion_find(std::string_view name);

// Empties every cache (for tests, and when the files change under them).
void picture_caches_clear();

// Makes these the picture loader of the video pages.
void pictures_install();

}  // namespace r72
