// The first game controller, opened and closed as controllers come and go.
// The state is kept here by the event thread and read by the timer
// thread's joystick poll.
#pragma once

#include <SDL.h>

#include <mutex>

#include "host/joystick.h"

namespace r72 {

// Holds at most one open controller; handle() updates controller_ and state_, while read() hands
// out a copy of state_ taken under mutex_.
class SdlJoystick : public Joystick {
public:
    // Closes the controller that is still open at destruction, if there is one.
    ~SdlJoystick() override
    {
        if (controller_) SDL_GameControllerClose(controller_);
    }

    JoystickState read() override
    {
        std::lock_guard lock(mutex_);
        return state_;
    }

    // Follows a controller event; true when the state changed.
    bool handle(const SDL_Event& event)
    {
        // The state is taken before the event so that the result reports only a change that this
        // event caused.
        const JoystickState before = read();
        switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // Only the first controller is opened: later ones are ignored while it is open, and
            // they are not opened when it goes away, only on a new added event.
            if (!controller_) {
                // For an added device `which` is a device index; update() then fills the state
                // from the new controller, or from nothing if opening failed.
                controller_ = SDL_GameControllerOpen(event.cdevice.which);
                update();
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            // For a removed device `which` is an instance id, so it is compared with the open
            // controller's id; removing any other controller changes nothing.
            if (controller_ &&
                SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_)) == event.cdevice.which) {
                SDL_GameControllerClose(controller_);
                controller_ = nullptr;
                // With controller_ null, update() stores a default-constructed JoystickState.
                update();
            }
            break;
        case SDL_CONTROLLERAXISMOTION:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // Axis and button events reread the whole controller instead of applying the single
            // change the event carries.
            update();
            break;
        default:
            break;
        }
        const JoystickState after = read();
        // Compared field by field, so an event that rereads identical values returns false.
        return after.connected != before.connected || after.x != before.x || after.y != before.y ||
               after.buttons != before.buttons;
    }

private:
    // Builds the new state without the lock and holds mutex_ only for the assignment, so read() on
    // the timer thread waits as little as possible.
    void update()
    {
        JoystickState state;
        if (controller_) {
            auto button = [&](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(controller_, b) != 0; };
            state.connected = true;
            int x = SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX);
            int y = SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTY);
            // The pad's directions count as full stick deflection.
            if (button(SDL_CONTROLLER_BUTTON_DPAD_LEFT)) x = -32768;
            // The pad overrides the stick; when opposite directions are both held, right and down
            // win because they are checked last.
            if (button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) x = 32767;
            if (button(SDL_CONTROLLER_BUTTON_DPAD_UP)) y = -32768;
            if (button(SDL_CONTROLLER_BUTTON_DPAD_DOWN)) y = 32767;
            state.x = x;
            state.y = y;
            const SDL_GameControllerButton order[] = {
                SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X,
                SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
                SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_START,
            };
            // Bit i stands for order[i]: A is bit 0 (value 1), B bit 1 (value 2), and START bit 7
            // (value 128).
            for (size_t i = 0; i < std::size(order); ++i)
                if (button(order[i]))
                    state.buttons |= 1u << i;
        }
        std::lock_guard lock(mutex_);
        state_ = state;
    }

    SDL_GameController* controller_ = nullptr;
    // Guards state_, the only member read() touches.
    std::mutex mutex_;
    JoystickState state_;
};

}  // namespace r72
