/*
 * Checks the host devices on the headless test host. The screen and sound devices report whether
 * they exist and whether they are in use, and engine_exit releases them. A missing sound device
 * shows one message box however often creation is tried. The input-method calls keep their state
 * and add or remove a window-message hook.
 */
#include "host/devices.h"

#include <gtest/gtest.h>

#include "host/engine_exit.h"
#include "host/ime.h"
#include "host/message_pump.h"
#include "host/platform.h"
#include "tests/support/test_host.h"

using namespace r72;

namespace {

// A platform without any sound device.
class NoSound : public AudioOutput {
public:
    // available and open answer false, so ds_available reports no device and ds_create fails.
    bool available() override { return false; }
    bool open(int, AudioFill) override { return false; }
    void pause(bool) override {}
    void close() override {}
    void lock() override {}
    void unlock() override {}
};

}  // namespace

TEST(Devices, AHeadlessHostHasAScreenAndASoundDeviceOnItsVirtualClock)
{
    r72::test::TestHost host;
    EXPECT_TRUE(dd_available());
    EXPECT_TRUE(ds_available());
    EXPECT_EQ(ds_create(), 0);
    EXPECT_TRUE(ds_in_use());
    EXPECT_TRUE(host.boxes().empty());
    // Ending the run throws EngineExit and releases the sound device created above.
    EXPECT_THROW(engine_exit(0), EngineExit);
    EXPECT_FALSE(ds_in_use());
}

TEST(Devices, WithoutASoundDeviceTheScreenStillWorksAndTheSoundSaysSoOnce)
{
    r72::test::TestHost host;
    r72::host().audio = std::make_unique<NoSound>();
    EXPECT_TRUE(dd_available());
    EXPECT_FALSE(ds_available());
    EXPECT_EQ(dd_create(), 0);
    EXPECT_TRUE(dd_in_use());
    // The second failed creation adds no second box, as the size check after it shows.
    EXPECT_EQ(ds_create(), -1);
    EXPECT_EQ(ds_create(), -1);
    ASSERT_EQ(host.boxes().size(), 1u);
    EXPECT_NE(host.boxes()[0].find("DirectSoundがｲﾝｽﾄｰﾙされていません。"), std::string::npos);
    // The screen device is released by the end of the run.
    EXPECT_THROW(engine_exit(0), EngineExit);
    EXPECT_FALSE(dd_in_use());
}

TEST(InputMethod, TheCallsKeepTheirStateAndTheHookClaimsTheStatusNotifications)
{
    r72::test::TestHost host;
    ime_disable();
    EXPECT_TRUE(ime_off());
    EXPECT_TRUE(ime_hook_installed());
    // While the input method is off, the hook claims notification 2 by returning 1 and passes
    // notification 3 on with 0.
    EXPECT_EQ(ime_notify_hook({wm::ime_notify, 2, 0}), 1);
    EXPECT_EQ(ime_notify_hook({wm::ime_notify, 3, 0}), 0);
    // AddWndPorc returns 1 when the hook is registered already and 0 when it adds the hook, so a 0
    // after ime_enable shows that the hook had been taken away.
    EXPECT_EQ(AddWndPorc(ime_notify_hook), 1);  // registered already
    ime_enable();
    EXPECT_FALSE(ime_off());
    EXPECT_EQ(AddWndPorc(ime_notify_hook), 0);  // it was removed

    // Bits outside ime_conversion_bits are dropped from the stored conversion mode.
    ime_set_conversion(0xFF);
    EXPECT_EQ(ime_get_conversion(), ime_conversion_bits);
    ime_set_conversion(0x08);
    EXPECT_EQ(ime_get_conversion(), 0x08u);
    ime_open();
    EXPECT_TRUE(ime_is_open());
    ime_close();
    EXPECT_FALSE(ime_is_open());
}
