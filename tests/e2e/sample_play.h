// The input of the sample game's play-through (games/sample): from the
// title through both routes to the ending, with clicks, the save and load
// keys and the slot screens. Shared by its end-to-end test and the
// benchmark that times it.
#pragma once

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

namespace r72::test {

// Where the title menu, the choices and the slot screen put their items.
inline constexpr const char* start_item = "320 194";     // はじめから
inline constexpr const char* settings_item = "320 320";  // せってい
inline constexpr const char* quit_item = "320 362";      // おわる
inline constexpr const char* read_skip_item = "320 391"; // せってい: 既読スキップ
inline constexpr const char* first_choice = "320 391";   // the upper of two choices
inline constexpr const char* second_choice = "320 441";  // the lower of two choices
inline constexpr const char* slot_1 = "160 44";          // the slot screen's first slot

// The play-through. Escape skips the intro movie. The wheel opens the
// backlog in scene 1, pages in it and closes it between two clicks. The first route clicks on
// the upper choice (which only the choices answer: the text goes on with
// any click), saves in slot 1
// through the slot screen (F2) early in scene 2, makes a quick save (F12),
// and loads slot 1 (F3) a scene later. Back at the title, the settings
// switch the read-skip mode on and the second route clicks on the lower
// choice; at the title again the game is ended.
inline std::string play_input()
{
    std::map<int, std::string> events = {
        {100, "key escape"},  // skips the intro movie
        {1000, std::string("click ") + start_item},
        {7200, "key f2"},
        {7600, std::string("click ") + slot_1},
        {9000, "key f12"},
        {12600, "key f3"},
        {13000, std::string("click ") + slot_1},
        {26000, "key escape"},  // the intro again, after the ending
        {28000, "key escape"},
        {30000, std::string("click ") + settings_item},
        {31000, std::string("click ") + read_skip_item},
        {32500, std::string("click ") + start_item},
        {60000, std::string("click ") + quit_item},
    };
    auto near_an_event = [&](int time) {
        for (const auto& [at, event] : events)
            if (std::abs(time - at) < 300) return true;
        return false;
    };
    for (int time = 2500; time < 29000; time += 400)
        if (!near_an_event(time)) events.emplace(time, std::string("click ") + first_choice);
    for (int time = 34000; time < 58000; time += 400)
        events.emplace(time, std::string("click ") + second_choice);
    // Between two clicks, at the pause before the first choice: the wheel
    // opens the backlog a page back, goes a page further and closes it
    // coming forward, so that the next click goes on as without it.
    events.emplace(4600, "wheel 120");
    events.emplace(4700, "wheel 120");
    events.emplace(4800, "wheel -120");
    std::ostringstream text;
    for (const auto& [time, event] : events) text << time << ' ' << event << '\n';
    return text.str();
}

}  // namespace r72::test
