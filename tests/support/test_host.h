// A headless host for tests of the host services: its settings live in a
// fresh folder, its message boxes are answered by a policy and logged.
#pragma once

#include <string>
#include <vector>

#include "host/debug_mode.h"
#include "host/devices.h"
#include "host/engine_exit.h"
#include "host/headless/headless_platform.h"
#include "host/settings_store.h"
#include "tests/support/run_program.h"

namespace r72::test {

class TestHost {
public:
    explicit TestHost(BoxAnswer answer = BoxAnswer::ok, bool debug = false) : config_("settings")
    {
        Options options;
        options.headless = true;
        options.answer = answer;
        options.debug = debug;
        options.config_dir = config_.path().string();
        std::string error;
        host_install(headless_platform_create(options, error));
        end_handlers_clear();
        devices_forget();
        debug_mode_forget();
        settings_use_key("", "");
    }
    ~TestHost() { host_install(nullptr); }
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    const std::filesystem::path& config() const { return config_.path(); }
    const std::vector<std::string>& boxes() const { return dynamic_cast<HeadlessBoxes&>(*host().boxes).log(); }

private:
    TempFolder config_;
};

}  // namespace r72::test
