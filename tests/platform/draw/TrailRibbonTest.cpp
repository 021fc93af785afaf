// Trail ribbons: two vertices per point, facing the camera, wide and bright at the newest point,
// thin and faint at the oldest.
#include <gtest/gtest.h>

#include <vector>

#include <glm/geometric.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/draw/TrailRibbon.h"
#include "platform/draw/ViewInfo.h"
#include "platform/render/Camera.h"
#include "platform/render/TrailRenderer.h"
#include "support/TestWorld.h"

namespace {

// Stepping the world makes a trail record points, and Append turns those points into vertices and
// indices seen from the fixed view. The ribbon keeps adding up over Append calls until Clear, so
// one ribbon can hold several trails.
class TrailRibbonTest : public ::testing::Test {
protected:
    TrailRibbonTest() {
        engine::GameObject& eye = Scene().CreateGameObject("Camera");
        eye.GetTransform().SetPosition({0.0f, 0.0f, -10.0f});
        _view = engine::ViewInfo::Of(eye.AddComponent<engine::Camera>(), 1.0f);
    }

    engine::Scene& Scene() { return _world.GetScene(); }

    /// A trail moved along x, one point per frame.
    engine::TrailRenderer& TrailThrough(int points, float y = 0.0f) {
        engine::GameObject& object = Scene().CreateGameObject("Streak");
        auto& trail = object.AddComponent<engine::TrailRenderer>();
        // The long time keeps early points from expiring while later ones are recorded.
        trail.SetTime(100.0f);
        trail.SetWidths(0.4f, 0.1f);
        // The first width and colour belong to the newest point, the second to the oldest.
        trail.SetColors({1, 0, 0, 1}, {0, 0, 1, 0});
        for (int i = 0; i < points; ++i) {
            // The object has to move before the step, so that the step records the new place.
            // Points end up at x = 0, 1, 2 and so on.
            object.GetTransform().SetPosition({static_cast<float>(i), y, 0.0f});
            _world.Step();
        }
        return trail;
    }

    engine::testing::World _world;
    engine::ViewInfo _view;
    engine::TrailRibbon _ribbon;
};

TEST_F(TrailRibbonTest, TwoVerticesPerPointAndTwoTrianglesPerSegment) {
    const engine::TrailRenderer& trail = TrailThrough(5);
    // The sizes below hold only if each step left exactly one point, so this is settled first.
    ASSERT_EQ(trail.PositionCount(), 5);
    _ribbon.Append(trail, _view, glm::vec4(1.0f));

    EXPECT_EQ(_ribbon.Vertices().size(), 10u);
    // Five points make four segments, each of two triangles with three indices.
    EXPECT_EQ(_ribbon.Indices().size(), 4u * 6u);
    EXPECT_EQ(_ribbon.PointCount(), 5);
    for (const std::uint32_t index : _ribbon.Indices())
        EXPECT_LT(index, 10u);
}

TEST_F(TrailRibbonTest, WidthAndColourRunFromTheNewestToTheOldestPoint) {
    const engine::TrailRenderer& trail = TrailThrough(3);
    _ribbon.Append(trail, _view, glm::vec4(1.0f));
    const auto v = _ribbon.Vertices();
    // Point k owns vertices 2k and 2k + 1, one on either edge, so their distance is the width
    // there.
    const auto width = [&](std::size_t point) {
        return glm::distance(v[point * 2].Position, v[point * 2 + 1].Position);
    };

    // Points are oldest first: the oldest at the end width, the newest at the start width.
    EXPECT_NEAR(width(0), 0.1f, 1e-5f);
    // The middle point lies halfway: 0.1 + 0.5 * (0.4 - 0.1) = 0.25.
    EXPECT_NEAR(width(1), 0.25f, 1e-5f);
    EXPECT_NEAR(width(2), 0.4f, 1e-5f);
    EXPECT_EQ(v[0].Color, glm::vec4(0, 0, 1, 0));
    EXPECT_EQ(v[4].Color, glm::vec4(1, 0, 0, 1));
    // The trail runs along x, seen from -z: the ribbon spreads along y, centred on the point.
    EXPECT_NEAR(v[2].Position.x, 1.0f, 1e-5f);
    EXPECT_NEAR(v[2].Position.z, 0.0f, 1e-5f);
    // The edges lie at y = +0.125 and -0.125, half of 0.25 either way, so they cancel out.
    EXPECT_NEAR(v[2].Position.y + v[3].Position.y, 0.0f, 1e-5f);
}

TEST_F(TrailRibbonTest, TintMultipliesTheColours) {
    const engine::TrailRenderer& trail = TrailThrough(2);
    _ribbon.Append(trail, _view, {0.5f, 1, 1, 0.5f});

    // Vertex 2 belongs to the newer of two points: (1, 0, 0, 1) times the tint gives (0.5, 0, 0,
    // 0.5).
    EXPECT_EQ(_ribbon.Vertices()[2].Color, glm::vec4(0.5f, 0, 0, 0.5f));
}

TEST_F(TrailRibbonTest, FewerThanTwoPointsDrawNothingAndTrailsAppendSideBySide) {
    // A lone point has no segment to span.
    _ribbon.Append(TrailThrough(1), _view, glm::vec4(1.0f));
    EXPECT_TRUE(_ribbon.Vertices().empty());

    _ribbon.Append(TrailThrough(3, 1.0f), _view, glm::vec4(1.0f));
    // Building this trail steps the whole world, but the earlier trail is already in the ribbon
    // and keeps its three points.
    _ribbon.Append(TrailThrough(2, 2.0f), _view, glm::vec4(1.0f));
    EXPECT_EQ(_ribbon.Vertices().size(), 10u);
    // Two segments and one segment make 12 + 6 indices. The first trail owns vertices 0 to 5, so
    // the second one's indices must start from 6.
    ASSERT_EQ(_ribbon.Indices().size(), 18u);
    // The second trail's triangles index its own vertices.
    for (std::size_t i = 12; i < 18; ++i)
        EXPECT_GE(_ribbon.Indices()[i], 6u);

    _ribbon.Clear();
    EXPECT_EQ(_ribbon.PointCount(), 0);
    EXPECT_TRUE(_ribbon.Indices().empty());
}

TEST_F(TrailRibbonTest, TrailSeenEndOnSpreadsAlongTheCameraRight) {
    // TrailThrough moves only along x, so this trail along z is built by hand.
    engine::GameObject& object = Scene().CreateGameObject("Streak");
    auto& trail = object.AddComponent<engine::TrailRenderer>();
    trail.SetTime(100.0f);
    trail.SetWidths(1.0f, 1.0f);
    for (int i = 0; i < 2; ++i) {
        // Both points lie on the line through the eye, so the trail runs parallel to the view. The
        // cross product of the two directions is zero and gives no sideways direction.
        object.GetTransform().SetPosition({0.0f, 0.0f, static_cast<float>(i)});
        _world.Step();
    }
    _ribbon.Append(trail, _view, glm::vec4(1.0f));

    const auto v = _ribbon.Vertices();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_NEAR(glm::distance(v[0].Position, v[1].Position), 1.0f, 1e-5f);
    // The whole width of 1 shows up in x, so nothing is left over for y or z.
    EXPECT_NEAR(std::abs(v[0].Position.x - v[1].Position.x), 1.0f, 1e-5f);
}

}  // namespace
