// The picture gallery: groups of pictures, the seen marks ("@end_cg_"
// variables, kept in the configuration file) and the paging loop that
// shows the pictures through the scenario's $cb_cg_mode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace r72 {

constexpr int gallery_group_capacity = 2000;
constexpr int gallery_name_max = 1200;
constexpr int gallery_page_slots = 20;

// Called for every picture shown: marks the picture's group as seen.
void cg_mark_seen(std::string_view picture);
// Code 0x202D: a group (its head picture) and its other pictures; a group
// already defined is left as it is.
void cg_group_define(const std::vector<std::string>& names);
// 1 + the pictures after the head of the name's group (1 for no group).
int32_t cg_count(std::string_view name);
// The picture at `index` of the name's group (0 the head); the name itself
// for a name in no group.
std::string cg_name(std::string_view name, int32_t index);
// The seen value of a picture: "@end_cg_" + its lower-cased name.
int32_t cg_seen(std::string_view name);
// The page text "N／M" in full-width digits.
std::string cg_page_text(int page, int pages);
// The gallery run over `names` (codes 0x1120 and 0x2026).
void cg_mode_run(const std::vector<std::string>& names);

// Code 0x202A: the pictures per page of the next run.
void cg_page_size_set(int size);
void gallery_forget();

}  // namespace r72
