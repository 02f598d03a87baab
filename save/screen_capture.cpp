/*
 * Writes the current display page as a BMP file. The proposed name comes from the save base name
 * and the CaptureCount setting, and the dialog may change the path. Only a successful write
 * advances the counter and remembers the folder as the next default.
 */
#include "save/screen_capture.h"

#include <cstdio>
#include <filesystem>

#include "graphics/video_buffer.h"
#include "host/bmp_file.h"
#include "host/boxes.h"
#include "host/settings_store.h"
#include "host/sjis.h"
#include "save/save_dialogs.h"
#include "save/save_folder.h"

namespace r72 {

namespace {

std::filesystem::path last_folder;

}  // namespace

std::string capture_proposal()
{
    std::string base = save_settings().save_name;
    if (base.empty())
        base = utf8_to_sjis("無題");
    char number[16];
    // For example, base "game" with CaptureCount 3 gives "game03.bmp"; 100 or more gives three
    // digits.
    std::snprintf(number, sizeof number, "%02d.bmp", settings_get_int("CaptureCount", 1));
    return base + number;
}

int screen_capture()
{
    const VideoBuffer* page = display_current();
    if (!page || page->is8bit || !page->pixels) {
        error_box(utf8_to_sjis("現在の画像はキャプチャ出来ません！"));
        return 1;
    }
    const int counter = settings_get_int("CaptureCount", 1);
    // The first capture proposes the save folder, later ones the folder of the last file written.
    std::string path = (last_folder.empty() ? save_folder() : last_folder) / capture_proposal();
    // A cancelled dialog returns 1 with no message and leaves the counter unchanged.
    if (!save_dialogs().capture_file(path))
        return 1;
    const FrameView frame{page->pixels, page->width, page->height, page->pitch};
    std::string error;
    if (!bmp_write(path, frame, error)) {
        info_box(utf8_to_sjis("データの書き込みに失敗しました"));
        return 1;
    }
    last_folder = std::filesystem::path(path).parent_path();
    settings_set("CaptureCount", std::to_string(counter + 1));
    return 0;
}

}  // namespace r72
