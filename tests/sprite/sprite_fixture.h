// The video pages of the graphics tests with the sprite layer installed
// over them, an empty sprite table and a clock the test moves.
#pragma once

#include "../graphics/draw_pixels.h"
#include "../graphics/graphics_fixture.h"
#include "graphics/copy_plain.h"
#include "graphics/draw_fill.h"
#include "graphics/screen_gate.h"
#include "sprite/sprite_compose.h"
#include "sprite/sprite_links.h"
#include "sprite/sprite_table.h"
#include "sprite/sprite_update.h"

namespace r72::test {

class SpriteTest : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        sprite_reset();
        sprite_links_reset();
        sprite_layer_install();
        sprite_links().move_callback = [this](std::string_view name, int32_t number, int32_t x, int32_t y) {
            calls.push_back(std::string(name) + " " + std::to_string(number) + " " + std::to_string(x) + " " +
                            std::to_string(y));
        };
        sprite_links().draw_callback = [this](std::string_view name, int32_t now) {
            calls.push_back(std::string(name) + " " + std::to_string(now));
        };
        set_time(1000);
    }

    void TearDown() override
    {
        sprite_reset();
        sprite_links_reset();
        GraphicsTest::TearDown();
    }

    void set_time(int64_t ms) { static_cast<HeadlessClock&>(*host().clock).advance_to(ms); }

    // A page filled with one colour.
    static void make_page(int32_t page, int w, int h, int32_t colour)
    {
        CreateVIDPAGE(page, w, h, true);
        page_select(page);
        page_fill(0, 0, w, h, colour);
    }

    // A shown sprite at (x, y) showing (sx, sy, w, h) of `page`.
    static Sprite& add_sprite(int32_t number, int32_t page, Rect source, int32_t x, int32_t y)
    {
        Sprite& s = *sprite_add();
        s.number = number;
        s.show_count = 1;
        s.data_page = page;
        s.source_x = s.base_x = source.x;
        s.source_y = s.base_y = source.y;
        s.width = source.w;
        s.height = source.h;
        s.x = x;
        s.y = y;
        return s;
    }

    static void start_move(Sprite& s, int32_t to_x, int32_t to_y, uint32_t duration)
    {
        s.move_state = motion_running;
        s.move_start = 0;
        s.move_end = duration;
        s.move_from_x = s.x;
        s.move_from_y = s.y;
        s.move_to_x = to_x;
        s.move_to_y = to_y;
    }

    // The screen as the window last showed it, after painting what is due.
    static Bgr shown(int x, int y)
    {
        screen_update();
        const FrameView frame = host().window->last_frame();
        const uint8_t* p = frame.pixels + y * frame.stride + x * 3;
        return {p[0], p[1], p[2]};
    }

    std::vector<std::string> calls;
};

constexpr Bgr red{0, 0, 255};
constexpr Bgr green{0, 255, 0};
constexpr Bgr blue{255, 0, 0};
constexpr Bgr black{0, 0, 0};

}  // namespace r72::test
