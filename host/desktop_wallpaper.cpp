/*
 * Sets the wallpaper by running desktop tools as child processes. A desktop whose
 * XDG_CURRENT_DESKTOP names a GNOME relative gets gsettings keys, and any other desktop goes
 * through the desktop portal over gdbus. Each tool runs through run, which waits a bounded time
 * for its exit code. The picture is turned into an absolute file URI before either route is taken.
 */
#include "host/desktop_wallpaper.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "host/platform.h"
#include "host/processes.h"

namespace r72 {

namespace {

// How long each child tool may take; a tool still running then is detached and counts as failed.
constexpr int setting_timeout_ms = 3000;

bool run(const std::string& program, const std::vector<std::string>& arguments)
{
    const ProcessId process = process_start(program, arguments, {});
    // A process id of 0 from process_start means the tool did not start, which counts as failure.
    if (process == 0)
        return false;
    int exit_code = -1;
    if (!process_wait(process, setting_timeout_ms, exit_code)) {
        // Detached rather than waited on further, so a hung tool cannot hold up the caller past
        // the time-out.
        process_detach(process);
        return false;
    }
    return exit_code == 0;
}

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    // An unset variable reads as empty, so the callers need no null test.
    return value ? value : "";
}

bool gnome_family()
{
    const std::string desktop = environment("XDG_CURRENT_DESKTOP");
    // Substring match, so a colon-separated value such as "ubuntu:GNOME" matches on either name.
    for (const char* name : {"GNOME", "Unity", "Budgie", "Pantheon", "ubuntu"})
        if (desktop.find(name) != std::string::npos)
            return true;
    return false;
}

bool set_through_gsettings(const std::string& uri, bool tile)
{
    const std::string schema = "org.gnome.desktop.background";
    // Only this key decides the result; the dark-style and placement keys after it are best
    // effort, so a schema without picture-uri-dark still succeeds.
    if (!run("gsettings", {"set", schema, "picture-uri", uri}))
        return false;
    // Newer GNOME keeps a second picture for its dark style.
    run("gsettings", {"set", schema, "picture-uri-dark", uri});
    run("gsettings", {"set", schema, "picture-options", tile ? "wallpaper" : "centered"});
    return true;
}

bool set_through_portal(const std::string& uri)
{
    // Without a session bus address gdbus has nothing to call, so the portal is skipped at once
    // instead of waiting out the time-out.
    if (environment("DBUS_SESSION_BUS_ADDRESS").empty())
        return false;
    return run("gdbus", {"call", "--session", "--dest", "org.freedesktop.portal.Desktop", "--object-path",
                         "/org/freedesktop/portal/desktop", "--method",
                         "org.freedesktop.portal.Wallpaper.SetWallpaperURI", "", uri,
                         "{'show-preview': <false>, 'set-on': <'background'>}"});
}

}  // namespace

bool desktop_wallpaper_set(const std::filesystem::path& picture, bool tile)
{
    if (host_installed() && host().headless)
        return false;
    const std::string uri = "file://" + std::filesystem::absolute(picture).string();
    if (gnome_family())
        return set_through_gsettings(uri, tile);
    return set_through_portal(uri);
}

}  // namespace r72
