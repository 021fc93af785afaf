// SDL events as the desktop pump hands them over, built by hand (no window): what the engine's
// input then samples.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/core/Input.h"
#include "platform/core/ScriptedInputSource.h"
#include "platform/desktop/SdlInputMapper.h"

namespace {

using engine::KeyCode;
using engine::TouchPhase;

// The button is the left one in every event built here. Coordinates are window pixels with y
// growing downwards, unlike the engine's screen, where y grows upwards.
SDL_Event MouseButton(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event MouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// Only the scancode is filled in, the key's physical position; the keycode stays 0, so a mapping
// that read it would fail here. A repeat other than 0 marks the system's auto-repeat.
SDL_Event Key(Uint32 type, SDL_Scancode code, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat;
    return e;
}

// SDL gives finger positions as fractions from 0 to 1 with y growing downwards, so y = 0.25 is
// three quarters of the way up the engine's screen: 0.75 * 1920 = 1440.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event Window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// The pad is the controller's instance id, by which the mapper keeps the buttons of several
// controllers apart.
SDL_Event PadButton(Uint32 type, SDL_JoystickID pad, Uint8 button) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.which = pad;
    e.cbutton.button = button;
    return e;
}

// The value runs from -32768 to 32767; on the vertical axis the negative end is up.
SDL_Event PadAxis(SDL_JoystickID pad, Uint8 axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = axis;
    e.caxis.value = value;
    return e;
}

// Runs the whole path of an event: Send gives it to the mapper, the mapper writes to the scripted
// source, and Frame lets the engine's input sample that source. The mapper's own state, such as
// Held and Stick, changes as soon as an event is handled, while what the input reports changes
// only with the next Frame.
class SdlInputMapperTest : public ::testing::Test {
protected:
    static constexpr glm::vec2 Screen{1080.0f, 1920.0f};

    // The screen is twice the size of its area in the window, so a window point maps to ((x - 180)
    // * 2, (960 - y) * 2): (585, 240) becomes (810, 1440).
    void SetUp() override {
        // A 900 x 960 window: the 540 x 960 screen in the middle, bars 180 wide on both sides.
        _mapper.SetWindowLayout(900, 960, {180, 0, 540, 960});
    }

    void Send(const SDL_Event& e) { _mapper.Handle(e); }
    /// One frame of the engine's input.
    const engine::InputSample& Frame() {
        // Presses and releases show as Down and Up for a single frame, so a test calls this once
        // after each step it wants to see. The result refers to the input's current sample; read
        // it before the next call.
        _input.Sample(&_source);
        return _input.Current();
    }
    bool KeyHeld(KeyCode key) const { return _input.GetKey(key); }

    // Declared before the mapper, which takes a reference to it when it is constructed.
    engine::ScriptedInputSource _source;
    engine::SdlInputMapper _mapper{_source, Screen};
    engine::Input _input;
};

// Points on the bars are clamped to the screen, not ignored. For (10, 240) x comes to -340 and
// becomes 0, while y is (960 - 240) * 2 = 1440; for (899, 0) x comes to 1438 and becomes 1080.
TEST_F(SdlInputMapperTest, TheMouseButtonHoldsAtTheMappedPointAndReleases) {
    struct Case {
        glm::vec2 window;
        glm::vec2 screen;
    };
    const Case cases[] = {
        {{450, 480}, {540, 960}},  // the middle
        {{10, 240}, {0, 1440}},    // on the left bar: the screen's left edge
        {{899, 0}, {1080, 1920}},  // the right bar's top: the screen's top-right corner
        {{315, 960}, {270, 0}},    // the bottom row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "window " << c.window.x << "," << c.window.y);
        Send(MouseButton(SDL_MOUSEBUTTONDOWN, static_cast<int>(c.window.x),
                         static_cast<int>(c.window.y)));
        const auto& held = Frame();
        EXPECT_TRUE(_input.PrimaryButtonDown());
        EXPECT_EQ(held.PointerPosition, c.screen);
        EXPECT_TRUE(_mapper.Held());
        // True for a hold that has a position of its own, as the mouse and a finger do; Space and
        // the controller use the neutral point instead.
        EXPECT_TRUE(_mapper.HoldFromPointer());
        EXPECT_EQ(_mapper.HoldPoint(), c.screen);

        // The release and its frame also reset the state for the next case, whose press would
        // otherwise not count as a new Down.
        Send(MouseButton(SDL_MOUSEBUTTONUP, static_cast<int>(c.window.x),
                         static_cast<int>(c.window.y)));
        Frame();
        EXPECT_TRUE(_input.PrimaryButtonUp());
        EXPECT_FALSE(_mapper.Held());
    }
}

// The pointer follows the mouse with no button pressed: (585 - 180) * 2 = 810 and (960 - 240) * 2
// = 1440.
TEST_F(SdlInputMapperTest, MouseMotionMovesThePointerWithoutHolding) {
    Send(MouseMotion(585, 240));
    const auto& s = Frame();
    EXPECT_EQ(s.PointerPosition, glm::vec2(810, 1440));
    EXPECT_FALSE(s.PrimaryHeld);
    EXPECT_FALSE(_mapper.Held());
}

TEST_F(SdlInputMapperTest, SpaceHoldsAtTheNeutralPointAndPressesSpace) {
    // Puts the pointer away from the neutral point first, so the check below shows that Space
    // moves it there.
    Send(MouseMotion(200, 100));
    Send(Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE));
    const auto& s = Frame();
    EXPECT_TRUE(_input.PrimaryButtonDown());
    EXPECT_EQ(s.PointerPosition, engine::SdlInputMapper::NeutralHoldPoint);
    EXPECT_EQ(_mapper.HoldPoint(), engine::SdlInputMapper::NeutralHoldPoint);
    EXPECT_FALSE(_mapper.HoldFromPointer());
    // The key is pressed as itself besides holding the button, so code that reads either one sees
    // it.
    EXPECT_TRUE(KeyHeld(KeyCode::Space));

    Send(Key(SDL_KEYUP, SDL_SCANCODE_SPACE));
    Frame();
    EXPECT_TRUE(_input.PrimaryButtonUp());
    EXPECT_FALSE(KeyHeld(KeyCode::Space));
}

TEST_F(SdlInputMapperTest, MouseAndSpaceTogetherReleaseOnlyWhenBothAreUp) {
    // Runs both release orders, since the hold must not depend on which source started it.
    for (const bool mouseFirst : {true, false}) {
        SCOPED_TRACE(mouseFirst ? "mouse lifted first" : "space lifted first");
        Send(MouseButton(SDL_MOUSEBUTTONDOWN, 450, 480));
        Send(Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE));
        // Both presses land in one frame and give one Down. The hold point stays where the mouse
        // pressed, (450, 480) in the window, and does not jump to the neutral point.
        Frame();
        EXPECT_TRUE(_input.PrimaryButtonDown());
        // The first source pressed: the second does not press again.
        EXPECT_EQ(_mapper.HoldPoint(), glm::vec2(540, 960));

        if (mouseFirst)
            Send(MouseButton(SDL_MOUSEBUTTONUP, 450, 480));
        else
            Send(Key(SDL_KEYUP, SDL_SCANCODE_SPACE));
        Frame();
        // With one source still down the button is held, with neither edge: an Up here would end
        // the hold early, and a Down would start a second one.
        EXPECT_TRUE(_input.PrimaryButtonHeld());
        EXPECT_FALSE(_input.PrimaryButtonUp());
        EXPECT_FALSE(_input.PrimaryButtonDown());

        if (mouseFirst)
            Send(Key(SDL_KEYUP, SDL_SCANCODE_SPACE));
        else
            Send(MouseButton(SDL_MOUSEBUTTONUP, 450, 480));
        Frame();
        EXPECT_TRUE(_input.PrimaryButtonUp());
        EXPECT_FALSE(_mapper.Held());
    }
}

TEST_F(SdlInputMapperTest, AFingerIsATouchThatAlsoHoldsTheButtonTheCharacterReads) {
    Send(Finger(SDL_FINGERDOWN, 1234567, 0.5f, 0.25f));
    const auto& down = Frame();
    ASSERT_EQ(down.Touches.size(), 1u);
    EXPECT_EQ(down.Touches[0].Phase, TouchPhase::Began);
    // The engine's id is a small index starting at 0, not SDL's own finger id.
    EXPECT_EQ(down.Touches[0].FingerId, 0);
    EXPECT_EQ(down.Touches[0].Position, glm::vec2(540, 1440));
    EXPECT_EQ(down.PointerPosition, glm::vec2(540, 1440));
    // The character reads the button: a finger holds it, as a phone reports the first touch.
    EXPECT_TRUE(down.PrimaryHeld);
    EXPECT_TRUE(_mapper.Held());
    EXPECT_TRUE(_mapper.HoldFromPointer());
    EXPECT_EQ(_mapper.HoldPoint(), glm::vec2(540, 1440));

    // The same SDL finger id ties this to the touch begun above; y goes from 1440 to 960 while x
    // stays.
    Send(Finger(SDL_FINGERMOTION, 1234567, 0.5f, 0.5f));
    const auto& moved = Frame();
    ASSERT_EQ(moved.Touches.size(), 1u);
    EXPECT_EQ(moved.Touches[0].Phase, TouchPhase::Moved);
    EXPECT_EQ(moved.Touches[0].Position, glm::vec2(540, 960));
    EXPECT_TRUE(moved.PrimaryHeld);

    Send(Finger(SDL_FINGERUP, 1234567, 0.5f, 0.5f));
    // The ended touch is still listed for one frame so that its end can be seen; the frame after
    // that has none.
    const auto& up = Frame();
    ASSERT_EQ(up.Touches.size(), 1u);
    EXPECT_EQ(up.Touches[0].Phase, TouchPhase::Ended);
    EXPECT_FALSE(up.PrimaryHeld);
    EXPECT_FALSE(_mapper.Held());
    EXPECT_TRUE(Frame().Touches.empty());
}

TEST_F(SdlInputMapperTest, FingersGetTheLowestFreeIdAndHoldUntilTheLastLifts) {
    Send(Finger(SDL_FINGERDOWN, 900, 0.5f, 0.5f));
    Send(Finger(SDL_FINGERDOWN, 901, 0.4f, 0.5f));
    Frame();
    // One finger lifts and another lands between two frames. Id 0 is freed at the lift, so the new
    // finger takes it at once, and one sample carries id 0 twice: first the touch that ended, then
    // the one that began.
    Send(Finger(SDL_FINGERUP, 900, 0.5f, 0.5f));
    Send(Finger(SDL_FINGERDOWN, 902, 0.6f, 0.5f));
    const auto& s = Frame();
    // Three entries: the ended finger, the one still down and the new one, in the order in which
    // they landed.
    ASSERT_EQ(s.Touches.size(), 3u);
    EXPECT_EQ(s.Touches[0].FingerId, 0);
    EXPECT_EQ(s.Touches[0].Phase, TouchPhase::Ended);
    EXPECT_EQ(s.Touches[1].FingerId, 1);
    EXPECT_EQ(s.Touches[2].FingerId, 0);  // the freed id again
    EXPECT_EQ(s.Touches[2].Phase, TouchPhase::Began);
    // The finger that began the hold is gone, but the others keep it up.
    EXPECT_TRUE(_mapper.Held());

    Send(Finger(SDL_FINGERUP, 901, 0.4f, 0.5f));
    // No frame is needed here, as the mapper updates Held while it handles the event.
    EXPECT_TRUE(_mapper.Held());
    Send(Finger(SDL_FINGERUP, 902, 0.6f, 0.5f));
    EXPECT_FALSE(_mapper.Held());
    // A finger SDL never reported down is no one's.
    EXPECT_FALSE(_mapper.Handle(Finger(SDL_FINGERUP, 903, 0.6f, 0.5f)));
}

// Once focus is lost the matching ups may never arrive, so the mapper has to let go of everything
// itself. Each kind of input is put down first: mouse, keys, controller button, stick and finger.
TEST_F(SdlInputMapperTest, LosingFocusReleasesEveryHoldFingerAndKey) {
    Send(MouseButton(SDL_MOUSEBUTTONDOWN, 450, 480));
    Send(Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE));
    Send(Key(SDL_KEYDOWN, SDL_SCANCODE_W));
    Send(PadButton(SDL_CONTROLLERBUTTONDOWN, 3, SDL_CONTROLLER_BUTTON_A));
    Send(PadAxis(3, SDL_CONTROLLER_AXIS_LEFTX, 32767));
    Send(Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f));
    Frame();
    // Checks the starting state: Up comes from W and Right from the stick, so both routes to an
    // arrow are in play.
    ASSERT_TRUE(KeyHeld(KeyCode::UpArrow));
    ASSERT_TRUE(KeyHeld(KeyCode::RightArrow));

    Send(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    const auto& s = Frame();
    EXPECT_FALSE(s.PrimaryHeld);
    EXPECT_TRUE(s.KeysHeld.none());
    // The touch ends as Canceled and not Ended, so that a lost focus can be told from a finger
    // that was lifted.
    ASSERT_EQ(s.Touches.size(), 1u);
    EXPECT_EQ(s.Touches[0].Phase, TouchPhase::Canceled);
    EXPECT_FALSE(_mapper.Held());
    // The stick reads as centred although no axis event brought it back.
    EXPECT_EQ(_mapper.Stick(), glm::vec2(0.0f));

    // The late ups of what was let go change nothing; a new press works as ever.
    Send(MouseButton(SDL_MOUSEBUTTONUP, 450, 480));
    // An up for a key that is no longer held must not be counted. If it were, the two sources of
    // an arrow could get out of step and the new press of W below might not register.
    Send(Key(SDL_KEYUP, SDL_SCANCODE_W));
    Send(Finger(SDL_FINGERUP, 5, 0.5f, 0.5f));
    EXPECT_TRUE(Frame().Touches.empty());
    Send(Key(SDL_KEYDOWN, SDL_SCANCODE_W));
    Frame();
    EXPECT_TRUE(_input.GetKeyDown(KeyCode::UpArrow));
}

// Leaving the window matters only while the mouse button is down. Then everything is let go, held
// keys included, which is why D no longer presses Right at the end.
TEST_F(SdlInputMapperTest, TheMouseLeavingTheWindowWithTheButtonDownLetsGo) {
    Send(Key(SDL_KEYDOWN, SDL_SCANCODE_D));
    Send(Window(SDL_WINDOWEVENT_LEAVE));  // the button is up: keys stay
    Frame();
    EXPECT_TRUE(KeyHeld(KeyCode::RightArrow));

    Send(MouseButton(SDL_MOUSEBUTTONDOWN, 450, 480));
    Frame();
    Send(Window(SDL_WINDOWEVENT_LEAVE));
    Frame();
    EXPECT_TRUE(_input.PrimaryButtonUp());
    EXPECT_FALSE(KeyHeld(KeyCode::RightArrow));
    EXPECT_FALSE(_mapper.Held());
}

// W, A, S and D press two keys each, the letter and its arrow; the arrow keys press only
// themselves. None of them holds the primary button.
TEST_F(SdlInputMapperTest, ArrowsAndWasdPressTheArrowKeys) {
    struct Case {
        SDL_Scancode code;
        KeyCode arrow;
        KeyCode itself;
    };
    const Case cases[] = {
        {SDL_SCANCODE_W, KeyCode::UpArrow, KeyCode::W},
        {SDL_SCANCODE_A, KeyCode::LeftArrow, KeyCode::A},
        {SDL_SCANCODE_S, KeyCode::DownArrow, KeyCode::S},
        {SDL_SCANCODE_D, KeyCode::RightArrow, KeyCode::D},
        {SDL_SCANCODE_UP, KeyCode::UpArrow, KeyCode::UpArrow},
        {SDL_SCANCODE_LEFT, KeyCode::LeftArrow, KeyCode::LeftArrow},
        {SDL_SCANCODE_DOWN, KeyCode::DownArrow, KeyCode::DownArrow},
        {SDL_SCANCODE_RIGHT, KeyCode::RightArrow, KeyCode::RightArrow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.code));
        Send(Key(SDL_KEYDOWN, c.code));
        const auto& s = Frame();
        EXPECT_TRUE(_input.GetKeyDown(c.arrow));
        EXPECT_TRUE(KeyHeld(c.itself));
        // For W the sample holds W and Up, so 2; for the Up key both columns name the same key, so
        // 1.
        EXPECT_EQ(s.KeysHeld.count(), c.arrow == c.itself ? 1u : 2u);
        EXPECT_FALSE(s.PrimaryHeld);
        Send(Key(SDL_KEYUP, c.code));
        Frame();
        EXPECT_TRUE(_input.GetKeyUp(c.arrow));
        // Nothing may stay behind, or the count in the next case would be wrong.
        EXPECT_TRUE(_input.Current().KeysHeld.none());
    }
}

// An arrow is released when its last source goes up, not its first. Letting go of W clears W
// itself at once, while Up stays down for the Up key.
TEST_F(SdlInputMapperTest, AnArrowHeldByTwoKeysStaysDownUntilBothAreUp) {
    Send(Key(SDL_KEYDOWN, SDL_SCANCODE_W));
    Send(Key(SDL_KEYDOWN, SDL_SCANCODE_UP));
    Frame();
    Send(Key(SDL_KEYUP, SDL_SCANCODE_W));
    Frame();
    EXPECT_TRUE(KeyHeld(KeyCode::UpArrow));
    EXPECT_FALSE(KeyHeld(KeyCode::W));
    Send(Key(SDL_KEYUP, SDL_SCANCODE_UP));
    Frame();
    EXPECT_TRUE(_input.GetKeyUp(KeyCode::UpArrow));
}

TEST_F(SdlInputMapperTest, KeyRepeatsAreIgnored) {
    Send(Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE));
    Send(Key(SDL_KEYUP, SDL_SCANCODE_SPACE));
    Frame();
    // A repeat that the system delivers after the release must not press again.
    EXPECT_FALSE(_mapper.Handle(Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, 1)));
    // A repeat of a key that was never pressed is ignored as well. The false result says that the
    // mapper made no use of the event.
    EXPECT_FALSE(_mapper.Handle(Key(SDL_KEYDOWN, SDL_SCANCODE_A, 1)));
    const auto& s = Frame();
    EXPECT_FALSE(s.PrimaryHeld);
    EXPECT_TRUE(s.KeysHeld.none());
    EXPECT_FALSE(_mapper.Held());
}

TEST_F(SdlInputMapperTest, OtherKeysPressAsThemselves) {
    struct Case {
        SDL_Scancode code;
        KeyCode key;
    };
    const Case cases[] = {
        {SDL_SCANCODE_RETURN, KeyCode::Return},
        {SDL_SCANCODE_ESCAPE, KeyCode::Escape},
        {SDL_SCANCODE_TAB, KeyCode::Tab},
        {SDL_SCANCODE_BACKSPACE, KeyCode::Backspace},
        {SDL_SCANCODE_GRAVE, KeyCode::BackQuote},
        {SDL_SCANCODE_LSHIFT, KeyCode::LeftShift},
        {SDL_SCANCODE_RCTRL, KeyCode::RightControl},
        {SDL_SCANCODE_Q, KeyCode::Q},
        {SDL_SCANCODE_Z, KeyCode::Z},
        {SDL_SCANCODE_0, KeyCode::Alpha0},
        {SDL_SCANCODE_1, KeyCode::Alpha1},
        {SDL_SCANCODE_9, KeyCode::Alpha9},
        {SDL_SCANCODE_F1, KeyCode::F1},
        {SDL_SCANCODE_F12, KeyCode::F12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.code));
        // True means the event was used, in contrast to F13 below, which has no mapping.
        EXPECT_TRUE(_mapper.Handle(Key(SDL_KEYDOWN, c.code)));
        const auto& s = Frame();
        EXPECT_TRUE(_input.GetKeyDown(c.key));
        // Exactly one key, so none of these adds an arrow or a second key.
        EXPECT_EQ(s.KeysHeld.count(), 1u);
        Send(Key(SDL_KEYUP, c.code));
        Frame();
        EXPECT_TRUE(_input.GetKeyUp(c.key));
    }
    EXPECT_FALSE(_mapper.Handle(Key(SDL_KEYDOWN, SDL_SCANCODE_F13)));
    EXPECT_TRUE(Frame().KeysHeld.none());
}

TEST_F(SdlInputMapperTest, TheControllersSouthButtonHoldsAtTheNeutralPoint) {
    // Button B is not mapped: the event is refused and no hold starts.
    EXPECT_FALSE(_mapper.Handle(PadButton(SDL_CONTROLLERBUTTONDOWN, 1, SDL_CONTROLLER_BUTTON_B)));
    EXPECT_FALSE(Frame().PrimaryHeld);

    Send(PadButton(SDL_CONTROLLERBUTTONDOWN, 1, SDL_CONTROLLER_BUTTON_A));
    // A second controller presses the same button. The two are tracked by instance id, so each has
    // to let go before the hold ends.
    Send(PadButton(SDL_CONTROLLERBUTTONDOWN, 2, SDL_CONTROLLER_BUTTON_A));
    const auto& s = Frame();
    EXPECT_TRUE(_input.PrimaryButtonDown());
    EXPECT_EQ(s.PointerPosition, engine::SdlInputMapper::NeutralHoldPoint);
    EXPECT_FALSE(_mapper.HoldFromPointer());

    Send(PadButton(SDL_CONTROLLERBUTTONUP, 1, SDL_CONTROLLER_BUTTON_A));
    Frame();
    EXPECT_TRUE(_input.PrimaryButtonHeld());
    // The other controller is unplugged with its button down: nothing holds any more.
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    // For a removed device SDL gives the instance id here, the same id that the button events
    // carried.
    removed.cdevice.which = 2;
    Send(removed);
    Frame();
    EXPECT_TRUE(_input.PrimaryButtonUp());
    EXPECT_FALSE(_mapper.Held());
}

// The cases fit a dead zone of 0.2, with the rest stretched to the full range: 13107 is 0.4 raw
// and gives (0.4 - 0.2) / 0.8 = 0.25, and 29491 is 0.9 raw and gives 0.7 / 0.8 = 0.875. Only the
// second passes half way and presses Right. Vertical values change sign, so -32768 comes out as 1.
TEST_F(SdlInputMapperTest, TheStickHasADeadZoneAndPressesArrowsPastHalfWay) {
    struct Case {
        Sint16 x;
        Sint16 y;  // SDL's: down is positive
        glm::vec2 stick;
        bool right;
        bool up;
    };
    const Case cases[] = {
        {3000, -3000, {0.0f, 0.0f}, false, false},  // inside the dead zone
        {13107, 0, {0.25f, 0.0f}, false, false},    // 0.4 raw, rescaled past the zone
        {29491, 0, {0.875f, 0.0f}, true, false},    // 0.9 raw
        {0, -32768, {0.0f, 1.0f}, false, true},     // full up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // Both axes are sent in every case, so nothing is left over from the case before.
        Send(PadAxis(1, SDL_CONTROLLER_AXIS_LEFTX, c.x));
        Send(PadAxis(1, SDL_CONTROLLER_AXIS_LEFTY, c.y));
        Frame();
        EXPECT_NEAR(_mapper.Stick().x, c.stick.x, 1e-3f);
        EXPECT_NEAR(_mapper.Stick().y, c.stick.y, 1e-3f);
        EXPECT_EQ(KeyHeld(KeyCode::RightArrow), c.right);
        EXPECT_EQ(KeyHeld(KeyCode::UpArrow), c.up);
        // No case points left or down, so a wrong sign on either axis would show here.
        EXPECT_FALSE(KeyHeld(KeyCode::LeftArrow));
        EXPECT_FALSE(KeyHeld(KeyCode::DownArrow));
    }
}

TEST_F(SdlInputMapperTest, TheStickAndAKeyShareAnArrow) {
    Send(PadAxis(1, SDL_CONTROLLER_AXIS_LEFTX, 32767));
    Send(Key(SDL_KEYDOWN, SDL_SCANCODE_D));
    // The stick returns to the centre while D is still down: it withdraws only its own share of
    // Right, and the arrow goes up when D does.
    Send(PadAxis(1, SDL_CONTROLLER_AXIS_LEFTX, 0));
    Frame();
    EXPECT_TRUE(KeyHeld(KeyCode::RightArrow));
    Send(Key(SDL_KEYUP, SDL_SCANCODE_D));
    Frame();
    EXPECT_FALSE(KeyHeld(KeyCode::RightArrow));
}

}  // namespace
