// A headless platform installed for the length of a test, with every host
// table emptied before and after.
#pragma once

#include <string>
#include <vector>

#include "host/headless/headless_platform.h"

namespace r72::test {

class HeadlessHost {
public:
    // Opens the main window at the given size when the width is nonzero.
    explicit HeadlessHost(const Options& options = {}, int window_width = 0, int window_height = 0);
    ~HeadlessHost();
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    // The message boxes shown so far, one line each.
    const std::vector<std::string>& boxes() const;
    HeadlessClock& clock() const;
    HeadlessWindow& window() const;
    HeadlessJoystick& joystick() const;
};

}  // namespace r72::test
