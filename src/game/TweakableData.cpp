/*
 * Turns JSON text into a checked set of tuning values. LoadFile reads the file and passes its text
 * to Parse, which builds the JSON tree and gives its root to FromNode, where the fields are
 * checked and filled. One table pairs each JSON name with a rule and a target field, so the check
 * for unknown names and the loop that reads values cannot disagree.
 */
#include "game/TweakableData.h"

#include <array>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/json/Content.h"

namespace {

using engine::content::Node;

/// How a member is checked: positions may be any finite number; times, speeds, rates and
/// distances may not be negative; the life may be anything (0 or less kills at the first load).
enum class Rule { AnyNumber, NonNegativeNumber, AnyInteger, NonNegativeInteger };

// One row of the table. Exactly one of Float and Int is set, and FromNode picks the reader by
// whether Float is null. Check must fit that kind: a number rule on an Int row would check
// nothing.
struct Member {
    const char* Key;
    Rule Check;
    float TweakableData::*Float;
    int TweakableData::*Int;
};

}  // namespace

// The table lives inside a member function so that it may name the private fields.
TweakableData TweakableData::FromNode(const Node& node) {
    // A new field needs a row here, or its member is refused as unknown. The size must equal the
    // number of rows: a spare slot would hold a null Key, which the name comparison below would
    // read.
    static const std::array<Member, 14> members{{
        {"playerLeftPos", Rule::AnyNumber, &TweakableData::_playerLeftPos, nullptr},
        {"playerRightPos", Rule::AnyNumber, &TweakableData::_playerRightPos, nullptr},
        {"playerSpeedRight", Rule::NonNegativeNumber, &TweakableData::_playerSpeedRight, nullptr},
        {"playerSpeedLeft", Rule::NonNegativeNumber, &TweakableData::_playerSpeedLeft, nullptr},
        {"changeLaneTime", Rule::NonNegativeNumber, &TweakableData::_changeLaneTime, nullptr},
        {"wallStopDistance", Rule::NonNegativeNumber, &TweakableData::_wallStopDistance, nullptr},
        {"playerShootFrequency", Rule::NonNegativeNumber, &TweakableData::_playerShootFrequency,
         nullptr},
        {"playerBulletSpeed", Rule::NonNegativeNumber, &TweakableData::_playerBulletSpeed, nullptr},
        {"playerBulletDamage", Rule::NonNegativeInteger, nullptr,
         &TweakableData::_playerBulletDamage},
        {"bulletStopDistance", Rule::NonNegativeNumber, &TweakableData::_bulletStopDistance,
         nullptr},
        {"playerMaxPositionToShoot", Rule::AnyNumber, &TweakableData::_playerMaxPositionToShoot,
         nullptr},
        {"playerLife", Rule::AnyInteger, nullptr, &TweakableData::_playerLife},
        {"enemyKillRange", Rule::NonNegativeNumber, &TweakableData::_enemyKillRange, nullptr},
        {"minEnemyShooterDistanceToBeShot", Rule::NonNegativeNumber,
         &TweakableData::_minEnemyShooterDistanceToBeShot, nullptr},
    }};

    const Node object = node.RequireObject();
    // A misspelt member would otherwise be ignored silently and its default used.
    for (const auto& item : object.Value().items()) {
        bool known = false;
        for (const Member& m : members)
            known = known || item.key() == m.Key;
        // This pass ends before a value is read, so an unknown name is reported ahead of a bad
        // value elsewhere in the object.
        if (!known)
            object[item.key()].Fail("unknown field");
    }

    TweakableData data;
    for (const Member& m : members) {
        // Keeps the default: without "bulletStopDistance" the field stays 30.
        if (!object.Has(m.Key))
            continue;
        const Node value = object[m.Key];
        if (m.Float != nullptr) {
            const float v = value.AsFloat();
            // 0 passes and -0.5 fails, while a lane position of -2 is accepted because its row
            // says AnyNumber.
            if (m.Check == Rule::NonNegativeNumber && v < 0.0f)
                value.Fail("must be at least 0");
            data.*m.Float = v;
        } else {
            const int v = value.AsInt();
            if (m.Check == Rule::NonNegativeInteger && v < 0)
                value.Fail("must be at least 0");
            data.*m.Int = v;
        }
    }
    return data;
}

TweakableData TweakableData::LoadFile(const std::filesystem::path& path) {
    const std::string text = engine::content::ReadFile(path);
    return Parse(text, path.string());
}

TweakableData TweakableData::Parse(std::string_view json, const std::string& file) {
    // Keeps the tree alive until FromNode has returned its result by value.
    const nlohmann::ordered_json value = engine::content::ParseText(json, file);
    return FromNode(Node(value, file, "", json));
}
