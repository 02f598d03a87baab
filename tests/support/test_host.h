// A headless host whose player's settings live in a fresh folder of their
// own, for the tests of the settings and the services that read them.
#pragma once

#include "tests/support/headless_host.h"
#include "tests/support/run_program.h"

namespace r72::test {

class TestHost {
public:
    explicit TestHost(BoxAnswer answer = BoxAnswer::ok, bool debug = false)
        : config_("settings"), host_(options(config_.path(), answer, debug))
    {
    }

    const std::filesystem::path& config() const { return config_.path(); }
    const std::vector<std::string>& boxes() const { return host_.boxes(); }

private:
    static Options options(const std::filesystem::path& config, BoxAnswer answer, bool debug)
    {
        Options options;
        options.answer = answer;
        options.debug = debug;
        options.config_dir = config.string();
        return options;
    }

    TempFolder config_;
    HeadlessHost host_;
};

}  // namespace r72::test
