// The tuning file as the game reads it at start (TweakableData::LoadFile on assets/tuning.json):
// any bytes either give values within the documented ranges or one ContentError naming the file.
#include <cmath>
#include <string>

#include "FuzzSupport.h"
#include "game/TweakableData.h"
#include "platform/json/Content.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path file = fuzz::Scratch() / "tuning.json";
    fuzz::WriteFile(file, fuzz::Text(data, size));
    try {
        const TweakableData t = TweakableData::LoadFile(file);
        // Positions may be any finite number; times, speeds, rates and distances are at least 0.
        for (const float any :
             {t.PlayerLeftPos(), t.PlayerRightPos(), t.PlayerMaxPositionToShoot()})
            QV_FUZZ_CHECK(std::isfinite(any), std::to_string(any));
        for (const float atLeast0 :
             {t.PlayerSpeedRight(), t.PlayerSpeedLeft(), t.ChangeLaneTime(), t.WallStopDistance(),
              t.PlayerShootFrequency(), t.PlayerBulletSpeed(), t.BulletStopDistance(),
              t.EnemyKillRange(), t.MinEnemyShooterDistanceToBeShot()})
            QV_FUZZ_CHECK(std::isfinite(atLeast0) && atLeast0 >= 0.0f, std::to_string(atLeast0));
        QV_FUZZ_CHECK(t.PlayerBulletDamage() >= 0, std::to_string(t.PlayerBulletDamage()));
    } catch (const engine::content::ContentError& e) {
        fuzz::CheckRefusal(e.what(), file.string());
    }
    return 0;
}
