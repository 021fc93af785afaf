/*
 * Runs an Animator through a small state machine and checks its state, parameters and triggers,
 * then feeds broken controllers to the loader. The fixture parses the controller from JSON and
 * attaches it to an object in a fresh test world. A test sets parameters, steps the world so that
 * transitions are evaluated, and then reads the state back; setting a parameter does not move the
 * state by itself. The table of bad controllers goes through a temporary file, so that the error
 * can be checked for the file, the field and the wording.
 */
#include <gtest/gtest.h>

#include "support/CaseName.h"

#include <fstream>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/json/Content.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

using engine::Animator;
using engine::AnimatorController;
using engine::content::ContentError;

namespace {

// The tests lean on details of this controller. Combo has no default, Idle has no transition on
// Attack, Dead has no transition of its own leading out, and Attack returns to Walk by exit time
// alone, without a condition. Changing any of these changes what the tests below prove.
constexpr const char* kEnemyController = R"({
  "name": "Enemy",
  "parameters": [
    {"name": "IsWalking", "type": "bool", "default": true},
    {"name": "Speed", "type": "float", "default": 1.5},
    {"name": "Combo", "type": "int"},
    {"name": "Attack", "type": "trigger"},
    {"name": "Die", "type": "trigger"}
  ],
  "states": [
    {"name": "Walk", "length": 1.0},
    {"name": "Idle", "length": 2.0},
    {"name": "Attack", "length": 0.5, "loop": false},
    {"name": "Dead", "length": 1.0, "loop": false}
  ],
  "entry": "Walk",
  "transitions": [
    {"from": "*", "to": "Dead", "conditions": [{"parameter": "Die"}]},
    {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "IsWalking", "mode": "ifNot"}]},
    {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "IsWalking", "mode": "if"}]},
    {"from": "Walk", "to": "Attack", "conditions": [{"parameter": "Attack"}]},
    {"from": "Attack", "to": "Walk", "exitTime": 1.0}
  ]
})";

// The parameters are addressed by hash in most tests; a few calls pass the name instead, to check
// that both forms reach the same parameter.
const int kWalking = Animator::StringToHash("IsWalking");
const int kSpeed = Animator::StringToHash("Speed");
const int kCombo = Animator::StringToHash("Combo");
const int kAttack = Animator::StringToHash("Attack");
const int kDie = Animator::StringToHash("Die");

// Member order matters here: the world must exist before an object can be created in its scene,
// and the controller before it is handed to AddComponent. The animator is a reference to a
// component that lives in the world's scene, so the fixture does not own it separately.
class EnemyAnimator : public ::testing::Test {
protected:
    engine::testing::World world;
    std::shared_ptr<const AnimatorController> controller = std::make_shared<AnimatorController>(
        AnimatorController::Parse(kEnemyController, "Enemy.json"));
    Animator& animator =
        world.GetScene().CreateGameObject("Patroller").AddComponent<Animator>(controller);
};

}  // namespace

// 0xCBF43926 is the published check value of CRC-32 for the text "123456789". It does not fit a
// signed int as a positive number, so the expected hash is the negative -873187034. The
// static_assert also requires that StringToHash can run at compile time.
TEST(AnimatorHash, IsTheStableCrc32OfTheName) {
    static_assert(Animator::StringToHash("123456789") == static_cast<int>(0xCBF43926u));
    EXPECT_EQ(Animator::StringToHash(""), 0);
    EXPECT_NE(Animator::StringToHash("Die"), Animator::StringToHash("die"));
}

// There is no Step before these reads: defaults and entry state must be in place as soon as
// AddComponent returns. Combo declares no default and therefore starts at 0.
TEST_F(EnemyAnimator, StartsWithTheDeclaredDefaultsInTheEntryState) {
    EXPECT_EQ(animator.CurrentStateName(), "Walk");
    EXPECT_TRUE(animator.GetBool(kWalking));
    EXPECT_FLOAT_EQ(animator.GetFloat(kSpeed), 1.5f);
    EXPECT_EQ(animator.GetInteger(kCombo), 0);
    EXPECT_FALSE(animator.IsTriggerSet(kDie));
}

TEST_F(EnemyAnimator, BoolConditionsMoveBetweenStatesAtTheEndOfTheFrame) {
    animator.SetBool(kWalking, false);
    EXPECT_EQ(animator.CurrentStateName(), "Walk") << "transitions wait for stage 7";
    world.Step();
    EXPECT_EQ(animator.CurrentStateName(), "Idle");
    // Setting by name must change the same parameter that was set by hash above, otherwise the
    // animator would stay in Idle.
    animator.SetBool("IsWalking", true);
    world.Step();
    EXPECT_EQ(animator.CurrentStateName(), "Walk");
}

TEST_F(EnemyAnimator, ATriggerIsReadableInItsFrameAndUsedUpByTheTransitionItFires) {
    // A step with nothing triggered leaves the animator in Walk, because IsWalking is true by
    // default and the way to Idle needs it false.
    world.Step();
    animator.SetTrigger(kAttack);
    EXPECT_TRUE(animator.WasTriggered(kAttack));
    EXPECT_TRUE(animator.IsTriggerSet(kAttack));
    world.Step();
    EXPECT_EQ(animator.CurrentStateName(), "Attack");
    // Three views of one trigger part here: IsTriggerSet is cleared because the transition used
    // the trigger up, WasTriggered is cleared because a new frame began, and TriggerCount keeps
    // the 1.
    EXPECT_FALSE(animator.IsTriggerSet(kAttack));
    EXPECT_FALSE(animator.WasTriggered(kAttack)) << "that was the frame before";
    EXPECT_EQ(animator.TriggerCount(kAttack), 1);

    // The exit time is a share of the clip's length: 1.0 of 0.5 s is 0.5 s, so 0.55 s gets past it
    // with a little to spare.
    world.StepFor(0.55f);  // the attack clip plays once, then its exit time returns to walking
    EXPECT_EQ(animator.CurrentStateName(), "Walk");
}

TEST_F(EnemyAnimator, AnUnusedTriggerStaysSetUntilResetAndAnyStateTransitionsGoFirst) {
    animator.SetBool(kWalking, false);
    world.Step();  // Idle: nothing listens to Attack here
    animator.SetTrigger(kAttack);
    world.StepFrames(3);
    EXPECT_TRUE(animator.IsTriggerSet(kAttack));
    animator.ResetTrigger(kAttack);
    EXPECT_FALSE(animator.IsTriggerSet(kAttack));

    // Two transitions out of Idle now hold in the same frame: IsWalking leads to Walk and Die
    // leads from any state to Dead. Ending in Dead shows that the any-state transition is taken
    // first.
    animator.SetBool(kWalking, true);
    animator.SetTrigger(kDie);
    world.Step();
    EXPECT_EQ(animator.CurrentStateName(), "Dead");
    world.StepFrames(5);
    EXPECT_EQ(animator.CurrentStateName(), "Dead") << "no transition back to itself";
}

TEST_F(EnemyAnimator, RebindRestoresDefaultsTriggersAndTheEntryState) {
    animator.SetBool(kWalking, false);
    animator.SetFloat(kSpeed, 9.0f);
    animator.SetInteger(kCombo, 3);
    animator.SetTrigger(kDie);
    // Die wins over the change to Idle in this step, so Rebind starts from a state that is not the
    // entry state.
    world.Step();
    ASSERT_EQ(animator.CurrentStateName(), "Dead");
    // Set after the step, so this trigger is still waiting when Rebind is called and must be
    // cleared by it.
    animator.SetTrigger(kAttack);

    animator.Rebind();
    EXPECT_EQ(animator.CurrentStateName(), "Walk");
    EXPECT_FLOAT_EQ(animator.NormalizedTime(), 0.0f);
    EXPECT_TRUE(animator.GetBool(kWalking));
    EXPECT_FLOAT_EQ(animator.GetFloat(kSpeed), 1.5f);
    EXPECT_EQ(animator.GetInteger(kCombo), 0);
    EXPECT_FALSE(animator.IsTriggerSet(kAttack));
    EXPECT_EQ(animator.RebindCount(), 1);
}

// Four wrong calls give two warnings, since a warning is given once per parameter and not once per
// call. The second SetBool on the missing parameter is silent, and so is SetTrigger on IsWalking,
// which SetFloat has already warned about.
TEST_F(EnemyAnimator, UndeclaredOrMistypedParametersAreIgnoredWithOneWarningEach) {
    const int missing = Animator::StringToHash("HasGun");
    animator.SetBool(missing, true);
    animator.SetBool(missing, true);
    animator.SetFloat(kWalking, 2.0f);
    animator.SetTrigger(kWalking);

    EXPECT_FALSE(animator.HasParameter(missing));
    EXPECT_FALSE(animator.GetBool(missing));
    EXPECT_TRUE(animator.GetBool(kWalking));
    EXPECT_EQ(animator.TriggerCount(kWalking), 0);
    const auto warnings = world.CapturedLog().Messages(engine::LogType::Warning);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("does not exist in controller 'Enemy'"), std::string::npos);
    EXPECT_NE(warnings[1].find("is a bool, not a float"), std::string::npos);
}

// With no controller there are no declarations to check against, so a parameter comes into being
// when it is set, without a warning. No transition uses the triggers up, so GoLeft is still set
// after a step and its count reaches 2. Rebind resets the value of HasGun but still knows the
// parameter.
TEST(AnimatorWithoutController, KeepsWhateverTheCodeSetsForTestsToRead) {
    engine::testing::World world;
    auto& animator = world.GetScene().CreateGameObject("Player").AddComponent<Animator>();
    animator.SetBool("HasGun", true);
    animator.SetTrigger("GoLeft");
    animator.SetTrigger("GoLeft");
    world.Step();

    EXPECT_TRUE(animator.GetBool("HasGun"));
    EXPECT_TRUE(animator.IsTriggerSet(Animator::StringToHash("GoLeft")));
    EXPECT_EQ(animator.TriggerCount(Animator::StringToHash("GoLeft")), 2);
    EXPECT_EQ(animator.CurrentStateName(), "");
    animator.Rebind();
    EXPECT_FALSE(animator.GetBool("HasGun"));
    EXPECT_TRUE(animator.HasParameter(Animator::StringToHash("HasGun")));
    EXPECT_TRUE(world.CapturedLog().Messages(engine::LogType::Warning).empty());
}

namespace {

// One broken controller: its text, the exact place the error must report, and a piece of text the
// message must contain.
struct BadController {
    const char* Json;
    const char* Field;
    const char* Says;
};

const BadController kBadControllers[] = {
    {R"({"name": "A", "states": []})", "states", "at least one state"},
    {R"({"name": "A", "states": [{"name": "S"}], "entry": "T"})", "entry", "names no state"},
    {R"({"name": "A", "parameters": [{"name": "P", "type": "bool"}, {"name": "P", "type": "int"}],
        "states": [{"name": "S"}]})",
     "parameters[1].name", "declared twice"},
    {R"({"name": "A", "parameters": [{"name": "Speed", "type": "float"}], "states": [{"name": "S"}, {"name": "T"}],
        "transitions": [{"from": "S", "to": "T", "conditions": [{"parameter": "Speed", "mode": "if"}]}]})",
     "transitions[0].conditions[0].mode", "does not fit"},
    {R"({"name": "A", "states": [{"name": "S"}, {"name": "T"}], "transitions": [{"from": "S", "to": "T"}]})",
     "transitions[0]", "needs a condition or an exit time"},
    {R"({"name": "A", "parameters": [{"name": "P", "type": "vector"}], "states": [{"name": "S"}]})",
     "parameters[0].type", "unknown parameter type"},
    // Names quoted in a message are made fit for one line of the log.
    {R"({"name": "A", "parameters": [{"name": "P", "type": "fl\u007fat"}], "states": [{"name": "S"}]})",
     "parameters[0].type", "unknown parameter type \"fl?at\""},
    {R"({"name": "A", "states": [{"name": "S"}], "entry": "S\nT"})", "entry",
     "names no state: \"S?T\""},
    {R"({"name": "A", "states": [{"name": "S"}], "transitions": [{"from": "\u001b[2J", "to": "S", "exitTime": 1}]})",
     "transitions[0].from", "names no state: \"?[2J\""},
    {R"({"name": "A", "states": [{"name": "S"}, {"name": "T"}],
        "transitions": [{"from": "S", "to": "T", "conditions": [{"parameter": "P\r"}]}]})",
     "transitions[0].conditions[0].parameter", "names no parameter: \"P?\""},
    {R"({"name": "A", "parameters": [{"name": "P", "type": "bool"}], "states": [{"name": "S"}, {"name": "T"}],
        "transitions": [{"from": "S", "to": "T", "conditions": [{"parameter": "P", "mode": "if\u0007"}]}]})",
     "transitions[0].conditions[0].mode", "unknown condition mode \"if?\""},
};

// GoogleTest finds this through the namespace of its argument, so it must stay in the same
// namespace as BadController. Without it, a parameter would be printed as the raw bytes of its
// pointers.
void PrintTo(const BadController& c, std::ostream* os) {
    *os << c.Field;
}

class BadControllerFiles : public ::testing::TestWithParam<BadController> {};

}  // namespace

TEST_P(BadControllerFiles, NameTheFileAndTheField) {
    const BadController& c = GetParam();
    testsupport::TempDir dir;
    const auto path = dir / "Enemy.json";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before LoadFile opens it.
    std::ofstream(path) << c.Json;
    try {
        AnimatorController::LoadFile(path);
        FAIL() << c.Json;
    } catch (const ContentError& e) {
        EXPECT_EQ(e.Place(), c.Field);
        const std::string message = e.what();
        // Searching backwards from position 0 can match at the start alone, so this means "begins
        // with the path and a colon".
        EXPECT_EQ(message.rfind(path.string() + ":", 0), 0u) << message;
        // The colons on both sides make sure that the whole field path is matched and not a part
        // of a longer one.
        EXPECT_NE(message.find(": " + std::string(c.Field) + ": "), std::string::npos) << message;
        EXPECT_NE(message.find(c.Says), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(Animator, BadControllerFiles, ::testing::ValuesIn(kBadControllers),
                         testsupport::CaseName());

// A controller built in code has no file or field to name, so the refusal is a plain
// std::invalid_argument and not a ContentError.
TEST(AnimatorControllerInCode, RefusesATransitionToAStateThatDoesNotExist) {
    EXPECT_THROW(AnimatorController("A", {}, {{"S", 1.0f, true}},
                                    {{"S", "Missing", {}, true, 1.0f, false}}, "S"),
                 std::invalid_argument);
}
