// Controllers through SDL's virtual joysticks: real SDL game controllers that need no device.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <vector>

#include "platform/desktop/SdlControllers.h"

namespace {

/// A virtual game controller; records what its motors were asked.
class VirtualPad {
public:
    // The index that attaching returns shifts as devices come and go, so the pad keeps the
    // instance id instead. A failed attach leaves -1, which the other methods must not be given.
    explicit VirtualPad(bool rumbles) {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "virtual pad";
        // SDL passes this pointer back to OnRumble, so the pad has to stay at one address while it
        // is attached.
        desc.userdata = this;
        // Without this callback SDL reports rumble as unsupported, which is how a pad without
        // motors is made.
        if (rumbles)
            desc.Rumble = &VirtualPad::OnRumble;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        Instance = index >= 0 ? SDL_JoystickGetDeviceInstanceID(index) : -1;
    }
    ~VirtualPad() { Unplug(); }
    // A copy would detach the same device a second time, and SDL would still hold the address of
    // the first object.
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    // Detaching takes a device index, so the current one is looked up from the instance id.
    // Resetting Instance makes a second call do nothing, so the destructor may follow an explicit
    // Unplug.
    void Unplug() {
        for (int i = 0; Instance >= 0 && i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == Instance) {
                SDL_JoystickDetachVirtual(i);
                break;
            }
        }
        Instance = -1;
    }
    /// Presses and releases a button (the controller must be open).
    void Tap(SDL_GameControllerButton button) {
        SDL_Joystick* j = SDL_JoystickFromInstanceID(Instance);
        SDL_JoystickSetVirtualButton(j, button, SDL_PRESSED);
        // An update after each change turns it into an event of its own; with a single one at the
        // end the press would be overwritten unseen.
        SDL_JoystickUpdate();
        SDL_JoystickSetVirtualButton(j, button, SDL_RELEASED);
        SDL_JoystickUpdate();
    }
    // Like Tap, needs the controller open: SDL finds a joystick by instance id only among the
    // opened ones.
    void Tilt(SDL_GameControllerAxis axis, Sint16 value) {
        SDL_JoystickSetVirtualAxis(SDL_JoystickFromInstanceID(Instance), axis, value);
        SDL_JoystickUpdate();
    }

    struct Motors {
        Uint16 Low;
        Uint16 High;
    };
    SDL_JoystickID Instance = -1;
    std::vector<Motors> Rumbles;

private:
    static int OnRumble(void* self, Uint16 low, Uint16 high) {
        static_cast<VirtualPad*>(self)->Rumbles.push_back({low, high});
        return 0;
    }
};

class SdlControllersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    }
    // Pads and controllers are locals of the test bodies, so they are gone before the subsystem
    // closes.
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER); }

    /// Hands every queued event to the controllers, as the frame loop does.
    static void Pump(engine::SdlControllers& controllers) {
        SDL_PumpEvents();
        SDL_Event e;
        while (SDL_PollEvent(&e) != 0)
            controllers.Handle(e);
    }
};

TEST_F(SdlControllersTest, OpensEachControllerOnceAndClosesTheRemovedOne) {
    VirtualPad first(true);
    ASSERT_GE(first.Instance, 0) << SDL_GetError();
    // The pad is attached before this line, so the constructor has to find it without any event.
    engine::SdlControllers controllers;
    EXPECT_EQ(controllers.Count(), 1);
    // SDL announces the controller present at start as added too.
    Pump(controllers);
    EXPECT_EQ(controllers.Count(), 1);

    VirtualPad second(true);
    Pump(controllers);
    EXPECT_EQ(controllers.Count(), 2);
    first.Unplug();
    Pump(controllers);
    EXPECT_EQ(controllers.Count(), 1);
    // Only the second pad is left, so the pulse must reach it.
    EXPECT_TRUE(controllers.Rumble(0.5f, 0.5f, 50));
    EXPECT_EQ(second.Rumbles.size(), 1u);
}

TEST_F(SdlControllersTest, TheControllerUsedLastRumblesScaledToSdlsRange) {
    VirtualPad a(true);
    VirtualPad b(true);
    engine::SdlControllers controllers;
    Pump(controllers);
    ASSERT_EQ(controllers.Count(), 2);

    a.Tap(SDL_CONTROLLER_BUTTON_X);
    Pump(controllers);
    // Strengths scale by 65535: 0.5 gives 32767.5, rounded to 32768, and 1.0 gives 65535.
    EXPECT_TRUE(controllers.Rumble(0.5f, 1.0f, 80));
    ASSERT_EQ(a.Rumbles.size(), 1u);
    EXPECT_EQ(a.Rumbles[0].Low, 32768);
    EXPECT_EQ(a.Rumbles[0].High, 65535);
    EXPECT_TRUE(b.Rumbles.empty());

    // Moving a stick counts as use just as a button does, so the next pulse goes to this pad.
    b.Tilt(SDL_CONTROLLER_AXIS_LEFTX, 20000);
    Pump(controllers);
    EXPECT_TRUE(controllers.Rumble(2.0f, -1.0f, 80));  // out of range: clamped
    ASSERT_EQ(b.Rumbles.size(), 1u);
    EXPECT_EQ(b.Rumbles[0].Low, 65535);
    EXPECT_EQ(b.Rumbles[0].High, 0);
    EXPECT_EQ(a.Rumbles.size(), 1u);

    // The one in use is unplugged: the other plays.
    b.Unplug();
    Pump(controllers);
    EXPECT_TRUE(controllers.Rumble(0.25f, 0.25f, 80));
    EXPECT_EQ(a.Rumbles.size(), 2u);
}

TEST_F(SdlControllersTest, NothingPlaysWithoutAControllerThatRumbles) {
    {
        // Scoped so that this instance is gone before a pad is attached.
        engine::SdlControllers none;
        EXPECT_FALSE(none.Rumble(1.0f, 1.0f, 100));
    }
    VirtualPad silent(false);
    engine::SdlControllers controllers;
    ASSERT_EQ(controllers.Count(), 1);
    // The pad is open and counted, yet the result is false because it has no motors.
    EXPECT_FALSE(controllers.Rumble(1.0f, 1.0f, 100));
}

TEST_F(SdlControllersTest, APulseOfNoLengthIsNotPlayed) {
    // SDL would keep such a rumble running until the next call.
    VirtualPad pad(true);
    engine::SdlControllers controllers;
    EXPECT_FALSE(controllers.Rumble(1.0f, 1.0f, 0));
    // Zero strength on both motors is refused too, even with a valid length.
    EXPECT_FALSE(controllers.Rumble(0.0f, 0.0f, 100));
    EXPECT_TRUE(pad.Rumbles.empty());
}

}  // namespace
