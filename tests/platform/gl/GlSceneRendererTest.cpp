// The scene renderer drawing small scenes into a hidden window: the pixels read back show the
// lit cube, blending, fog, the skybox, textures, particles and trails; the figures show what was
// uploaded and drawn.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/draw/ViewInfo.h"
#include "platform/gl/GlApi.h"
#include "platform/gl/GlSceneRenderer.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PrimitiveMeshes.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"
#include "platform/render/TrailRenderer.h"
#include "support/GlTestContext.h"
#include "support/TestWorld.h"

namespace {

using engine::GlSceneRenderer;
using engine::RenderStats;

// Draws small scenes with the real scene renderer and checks both the pixels read back and the
// counts in RenderStats. The fixture owns a world with a camera; a test adds objects with Plain
// and Model, calls Draw for a frame, then samples the picture with At. Several tests draw more
// than once with the same renderer, because what it keeps between frames is the thing under test.
// The GL context has to be created before the renderer and be Side pixels square, since At
// computes its offsets from Side.
constexpr int Side = 64;
// In bytes this is about 26, 51 and 77: three different values, none of them 0, so an untouched
// pixel can be told from black and from the colours drawn here.
const glm::vec4 ClearColour{0.1f, 0.2f, 0.3f, 1.0f};

struct Rgba {
    int R, G, B, A;
};

class GlSceneRendererTest : public ::testing::Test {
protected:
    GlSceneRendererTest() {
        engine::GameObject& eye = Scene().CreateGameObject("Camera");
        eye.SetTag(engine::Camera::MainCameraTag);
        // The camera sits on the -z side and looks towards +z, so a larger z is farther away and
        // the origin is 5 units off.
        eye.GetTransform().SetPosition({0.0f, 0.0f, -5.0f});
        _camera = &eye.AddComponent<engine::Camera>();
    }

    engine::Scene& Scene() { return _world.GetScene(); }

    // Makes a new shader and a new material on each call. Objects that should end up in one batch
    // must therefore be given the same returned material, not two equal ones.
    static engine::MaterialPtr Plain(const char* shaderName, const glm::vec4& colour) {
        auto shader = std::make_shared<engine::Shader>(
            shaderName,
            std::vector<engine::ShaderProperty>{
                engine::ShaderProperty::Color(engine::Material::ColorProperty),
                engine::ShaderProperty::Texture(engine::Material::MainTextureProperty)});
        auto material = std::make_shared<engine::Material>(shaderName, shader);
        material->SetColor(colour);
        return material;
    }

    // Mesh and material are shared with the caller, so a test can change them after this call and
    // let the next Draw pick up the change. The scene owns the returned object.
    engine::GameObject& Model(const engine::MeshPtr& mesh, const engine::MaterialPtr& material,
                              const glm::vec3& position, const glm::vec3& scale = glm::vec3(1.0f)) {
        engine::GameObject& object = Scene().CreateGameObject("Model");
        object.GetTransform().SetPosition(position);
        object.GetTransform().SetLocalScale(scale);
        object.AddComponent<engine::MeshFilter>().SetMesh(mesh);
        object.AddComponent<engine::MeshRenderer>().SetSharedMaterial(material);
        return object;
    }

    /// One frame as the frame renderer draws it: clear, opaque, transparent.
    RenderStats Draw(GlSceneRenderer& renderer) {
        glViewport(0, 0, Side, Side);
        glClearColor(ClearColour.r, ClearColour.g, ClearColour.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const engine::ViewInfo view = engine::ViewInfo::Of(*_camera, 1.0f);
        // Starts from zero on each call, so the counts of two frames can be compared directly.
        RenderStats stats;
        renderer.RenderOpaque(Scene(), view, stats);
        renderer.RenderTransparent(Scene(), view, stats);
        return stats;
    }

    // Here y counts from the top, as the read-back does: At(pixels, 0, 0) is the top left corner,
    // and adding to y moves down on screen.
    static Rgba At(const std::vector<std::uint8_t>& pixels, int x, int y) {
        const std::size_t i =
            (static_cast<std::size_t>(y) * Side + static_cast<std::size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }

    // The wanted colour is given from 0 to 1 and the tolerance in steps of 1/255. Alpha is not
    // compared.
    static void ExpectNear(const Rgba& got, const glm::vec4& want, int tolerance,
                           const std::string& where) {
        EXPECT_NEAR(got.R, want.r * 255.0f, tolerance) << where;
        EXPECT_NEAR(got.G, want.g * 255.0f, tolerance) << where;
        EXPECT_NEAR(got.B, want.b * 255.0f, tolerance) << where;
    }

    engine::testing::World _world;
    engine::Camera* _camera = nullptr;
    // Hands out meshes by name. The upload and draw counts below rely on two requests for "Cube"
    // giving the same mesh.
    engine::PrimitiveMeshes _meshes;
};

TEST_F(GlSceneRendererTest, LitRedCubeFillsTheCentreAndLeavesTheCornerClear) {
    QV_REQUIRE_GL_CONTEXT(gl, Side, Side);
    GlSceneRenderer renderer;
    Model(_meshes.Get("Cube"), Plain("Standard", {1.0f, 0.0f, 0.0f, 1.0f}), {0.0f, 0.0f, 0.0f});

    const RenderStats stats = Draw(renderer);
    const auto pixels = gl->ReadPixels();

    // Red at the ambient level of 0.2 is 51, so with the margin of 20 the centre must lie between
    // 71 and 250.
    const Rgba centre = At(pixels, Side / 2, Side / 2);
    // The face towards the camera is half turned from the sun: lit above the ambient, not full.
    EXPECT_GT(centre.R, 0.2f * 255.0f + 20.0f);
    EXPECT_LT(centre.R, 250);
    EXPECT_LT(centre.G, 10);
    EXPECT_LT(centre.B, 10);
    ExpectNear(At(pixels, 0, 0), ClearColour, 1, "corner");
    EXPECT_EQ(stats.DrawCalls, 1);
    EXPECT_EQ(stats.MeshObjects, 1);
    // Six faces of two triangles each.
    EXPECT_EQ(stats.Triangles, 12);
    EXPECT_EQ(stats.MeshUploads, 1);
    EXPECT_EQ(engine::gl::TakeErrors(), "");
}

TEST_F(GlSceneRendererTest, UnlitShaderShowsTheColourUnshaded) {
    QV_REQUIRE_GL_CONTEXT(gl, Side, Side);
    GlSceneRenderer renderer;
    const glm::vec4 colour{0.2f, 0.6f, 0.4f, 1.0f};
    Model(_meshes.Get("Cube"), Plain("Unlit/Color", colour), {0.0f, 0.0f, 0.0f});

    Draw(renderer);

    // The exact colour is expected, where the lit cube could only be given a range: green 0.6 must
    // read back as 153, give or take 2.
    ExpectNear(At(gl->ReadPixels(), Side / 2, Side / 2), colour, 2, "centre");
    EXPECT_EQ(engine::gl::TakeErrors(), "");
}

TEST_F(GlSceneRendererTest, TransparentQuadBlendsOverTheCube) {
    QV_REQUIRE_GL_CONTEXT(gl, Side, Side);
    GlSceneRenderer renderer;
    Model(_meshes.Get("Cube"), Plain("Standard", {1.0f, 0.0f, 0.0f, 1.0f}), {0.0f, 0.0f, 0.0f});
    // A frame without the quad comes first, because the lit red of the cube depends on the shading
    // and is easier to measure than to predict.
    Draw(renderer);
    const Rgba opaque = At(gl->ReadPixels(), Side / 2, Side / 2);

    // A plane stood up to face the camera, between it and the cube.
    engine::GameObject& quad = Model(_meshes.Get("Plane"), Plain("Standard", {0, 0, 1, 0.5f}),
                                     {0.0f, 0.0f, -2.0f}, glm::vec3(3.0f));
    // Turning by -90 degrees about x takes +y to -z, which is the side the camera is on.
    quad.GetTransform().SetRotation(glm::angleAxis(glm::radians(-90.0f), glm::vec3(1, 0, 0)));
    const RenderStats stats = Draw(renderer);
    const auto pixels = gl->ReadPixels();

    const Rgba blended = At(pixels, Side / 2, Side / 2);
    // At alpha 0.5 half of the cube's red remains and half of the quad's blue is added. The 128
    // expected below is half of a full 255, so the quad's own colour is taken to arrive undimmed
    // by lighting.
    EXPECT_NEAR(blended.R, opaque.R / 2, 3);
    EXPECT_NEAR(blended.B, 128, 3);
    // Outside the cube the quad is over the clear colour.
    const Rgba edge = At(pixels, Side / 2, 4);
    // Blue 0.3 is 76.5, so the mix is (76.5 + 255) / 2, about 166.
    EXPECT_NEAR(edge.B, (ClearColour.b * 255.0f + 255.0f) / 2.0f, 3);
    EXPECT_EQ(stats.DrawCalls, 2);
    EXPECT_EQ(stats.MeshObjects, 2);
    EXPECT_EQ(engine::gl::TakeErrors(), "");
}

TEST_F(GlSceneRendererTest, TransparentPassAloneDrawsTheSceneAsItIsNow) {
    QV_REQUIRE_GL_CONTEXT(gl, Side, Side);
    GlSceneRenderer renderer;
    // Its material lives only in the renderer, so it is freed with the object.
    engine::GameObject& glass =
        Model(_meshes.Get("Cube"), Plain("Standard", {0, 0, 1, 0.5f}), {0.0f, 0.0f, 0.0f});
    // Lets the renderer see the cube once, so that anything it remembers from this frame would
    // show up in the later pass.
    Draw(renderer);
    Scene().Destroy(glass);
    _world.Step();

    RenderStats stats;
    // Called without RenderOpaque before it: the pass has to look at the scene itself. Working
    // from the list of the previous frame would mean drawing a destroyed object with a freed
    // material.
    renderer.RenderTransparent(Scene(), engine::ViewInfo::Of(*_camera, 1.0f), stats);

    EXPECT_EQ(stats.MeshObjects, 0);
    EXPECT_EQ(stats.DrawCalls, 0);
    EXPECT_EQ(engine::gl::TakeErrors(), "");
}

TEST_F(GlSceneRendererTest, FogPullsAFarCubeToTheFogColour) {
    QV_REQUIRE_GL_CONTEXT(gl, Side, Side);
    GlSceneRenderer renderer;
    const glm::vec4 fog{0.0f, 0.8f, 0.2f, 1.0f};
    engine::RenderSettings::SetFog(true);
    engine::RenderSettings::SetFogColor(fog);
    // Fog starts at 6 and is full at 12. The far cube is centred 45 units from the camera, well
    // past the end, while the small one is about 5 units away, before the start.
    engine::RenderSettings::SetFogDistances(6.0f, 12.0f);
    Model(_meshes.Get("Cube"), Plain("Standard", {1.0f, 0.0f, 0.0f, 1.0f}), {0.0f, 0.0f, 40.0f},
          glm::vec3(10.0f));
    // An unlit material keeps lighting out of the result, so the pixel can be compared with pure
    // red.
    Model(_meshes.Get("Cube"), Plain("Unlit", {1.0f, 0.0f, 0.0f, 1.0f}), {1.2f, 1.2f, 0.0f},
          glm::vec3(0.5f));

    Draw(renderer);
    const auto pixels = gl->ReadPixels();

    ExpectNear(At(pixels, Side / 2, Side / 2), fog, 2, "far cube");
    // The near cube is before the fog starts: its own colour. It sits up and to the right.
    const Rgba nearCube = At(pixels, Side / 2 + 13, Side / 2 - 13);
    ExpectNear(nearCube, {1.0f, 0.0f, 0.0f, 1.0f}, 2, "near cube");
    EXPECT_EQ(engine::gl::TakeErrors(), "");
}

TEST_F(GlSceneRendererTest, SkyboxGradientRunsFromTopToBottom) {
    QV_REQUIRE_GL_CONTEXT(gl, Side, Side);
    GlSceneRenderer renderer;
    auto shader = std::make_shared<engine::Shader>(
        "Skybox/Gradient",
        std::vector<engine::ShaderProperty>{engine::ShaderProperty::Color("_TopColor"),
                                            engine::ShaderProperty::Color("_HorizonColor"),
                                            engine::ShaderProperty::Color("_BottomColor")});
    auto sky = std::make_shared<engine::Material>("Sky", shader);
    sky->SetColor("_TopColor", {0.0f, 0.0f, 1.0f, 1.0f});
    sky->SetColor("_HorizonColor", {1.0f, 1.0f, 1.0f, 1.0f});
    sky->SetColor("_BottomColor", {1.0f, 0.0f, 0.0f, 1.0f});
    engine::RenderSettings::SetSkybox(sky);

    // The scene holds nothing but the camera, so the picture is the sky alone.
    Draw(renderer);
    const auto pixels = gl->ReadPixels();

    const Rgba top = At(pixels, Side / 2, 0);
    const Rgba middle = At(pixels, Side / 2, Side / 2);
    const Rgba bottom = At(pixels, Side / 2, Side - 1);
    // The top row looks upwards at a slant, not straight up, so some horizon white may be mixed
    // in. The test therefore asks for a lead of more than 60 over the other channel instead of a
    // pure colour; the bottom row is treated the same way.
    EXPECT_GT(top.B, top.R + 60);
    EXPECT_GT(bottom.R, bottom.B + 60);
    // Level with the camera: the horizon colour.
    ExpectNear(middle, {1.0f, 1.0f, 1.0f, 1.0f}, 8, "horizon");
    EXPECT_EQ(engine::gl::TakeErrors(), "");
}

TEST_F(GlSceneRendererTest, SkyboxWithoutGradientColoursIsFlat) {
    QV_REQUIRE_GL_CONTEXT(gl, Side, Side);
    GlSceneRenderer renderer;
    const glm::vec4 colour{0.9f, 0.5f, 0.1f, 1.0f};
    // The shader made by Plain declares a main colour and texture but none of the three gradient
    // colours, so the sky has just the one colour to show.
    engine::RenderSettings::SetSkybox(Plain("Skybox/Flat", colour));

    Draw(renderer);
    const auto pixels = gl->ReadPixels();

    // Opposite corners are compared with the same colour, so a gradient in either direction would
    // fail one of them.
    ExpectNear(At(pixels, 0, 0), colour, 1, "top left");
    ExpectNear(At(pixels, Side - 1, Side - 1), colour, 1, "bottom right");
}

TEST_F(GlSceneRendererTest, MainTextureIsSampledAndUploadedOnlyWhenItChanges) {
    QV_REQUIRE_GL_CONTEXT(gl, Side, Side);
    GlSceneRenderer renderer;
    // White leaves the texture's colour unchanged when the two are multiplied.
    auto material = Plain("Unlit", {1.0f, 1.0f, 1.0f, 1.0f});
    auto texture = engine::Texture::Solid("Green", {0.0f, 1.0f, 0.0f, 1.0f}, 2);
    material->SetMainTexture(texture);
    Model(_meshes.Get("Cube"), material, {0.0f, 0.0f, 0.0f});

    const RenderStats first = Draw(renderer);
    ExpectNear(At(gl->ReadPixels(), Side / 2, Side / 2), {0, 1, 0, 1}, 2, "green texture");
    const RenderStats steady = Draw(renderer);
    // Refills the same texture object. The renderer cannot rely on the pointer to notice this; it
    // has to see that the contents changed.
    texture->Fill(engine::Texture::Pixel(0, 0, 255, 255));
    const RenderStats changed = Draw(renderer);

    // Reads the third frame, which shows that the new contents reached the screen and were not
    // merely counted as an upload.
    ExpectNear(At(gl->ReadPixels(), Side / 2, Side / 2), {0, 0, 1, 1}, 2, "refilled texture");
    EXPECT_EQ(first.TextureUploads, 1);
    EXPECT_EQ(steady.TextureUploads, 0);
    EXPECT_EQ(changed.TextureUploads, 1);
    EXPECT_EQ(engine::gl::TakeErrors(), "");
}

TEST_F(GlSceneRendererTest, MeshesUploadOnlyWhenTheirVersionChanges) {
    QV_REQUIRE_GL_CONTEXT(gl, Side, Side);
    GlSceneRenderer renderer;
    auto material = Plain("Standard", {1.0f, 0.0f, 0.0f, 1.0f});
    Model(_meshes.Get("Cube"), material, {-1.0f, 0.0f, 0.0f}, glm::vec3(0.5f));
    Model(_meshes.Get("Cube"), material, {1.0f, 0.0f, 0.0f}, glm::vec3(0.5f));
    // Rebuilt by its owner every frame, as a vision cone is.
    auto cone = std::make_shared<engine::Mesh>("Cone");
    Model(cone, Plain("Unlit/Transparent", {1, 1, 0, 0.5f}), {0.0f, 1.0f, 0.0f});
    // Each call sets the vertices and triangles of the same mesh object again, so its identity
    // stays and its version moves on.
    const auto rebuildCone = [&](float reach) {
        const glm::vec3 v[] = {{0, 0, 0}, {-reach, 0, 1}, {reach, 0, 1}};
        const int t[] = {0, 1, 2};
        cone->SetVertices(v);
        cone->SetTriangles(t);
    };

    rebuildCone(1.0f);
    const RenderStats first = Draw(renderer);
    const RenderStats steady = Draw(renderer);
    rebuildCone(1.5f);
    const RenderStats rebuilt = Draw(renderer);

    // Three objects but two meshes: the cubes share one upload and the cone needs its own. The
    // steady frame then uploads nothing, and after the rebuild the cone alone goes up again.
    EXPECT_EQ(first.MeshUploads, 2);
    EXPECT_EQ(steady.MeshUploads, 0);
    EXPECT_EQ(rebuilt.MeshUploads, 1);
    // The two cubes are one instanced draw, the cone another.
    EXPECT_EQ(steady.DrawCalls, 2);
    EXPECT_EQ(steady.MeshObjects, 3);
    EXPECT_EQ(steady.Triangles, 12 * 2 + 1);
    EXPECT_EQ(engine::gl::TakeErrors(), "");
}

TEST_F(GlSceneRendererTest, BatchingOffDrawsEachRendererAndTheSamePicture) {
    QV_REQUIRE_GL_CONTEXT(gl, Side, Side);
    GlSceneRenderer renderer;
    auto material = Plain("Standard", {0.8f, 0.4f, 0.1f, 1.0f});
    // The cubes stand one unit apart at scale 0.6, so they do not overlap in space and the order
    // of drawing has no say in the picture.
    for (int i = 0; i < 5; ++i)
        Model(_meshes.Get("Cube"), material, {-2.0f + static_cast<float>(i), 0.0f, 0.0f},
              glm::vec3(0.6f));

    const RenderStats batched = Draw(renderer);
    // Must be read before the next Draw, which clears the window.
    const auto batchedPixels = gl->ReadPixels();
    renderer.SetBatching(false);
    const RenderStats single = Draw(renderer);

    EXPECT_EQ(batched.DrawCalls, 1);
    EXPECT_EQ(single.DrawCalls, 5);
    EXPECT_EQ(batched.MeshObjects, single.MeshObjects);
    // Compares the whole picture byte for byte, with no tolerance: drawing one by one has to give
    // exactly what the batch gave.
    EXPECT_EQ(batchedPixels, gl->ReadPixels());
}

TEST_F(GlSceneRendererTest, ParticlesAndTrailsDrawInTheTransparentPass) {
    QV_REQUIRE_GL_CONTEXT(gl, Side, Side);
    GlSceneRenderer renderer;
    engine::GameObject& sparks = Scene().CreateGameObject("Sparks");
    auto& system = sparks.AddComponent<engine::ParticleSystem>();
    // Without speed the particles stay where they were emitted, at the origin, which is where the
    // centre pixel looks.
    system.SetStartSpeed(0.0f);
    system.SetStartSize(1.5f);
    system.SetStartColor({1.0f, 1.0f, 0.0f, 1.0f});
    system.SetStartLifetime(10.0f);
    engine::GameObject& streak = Scene().CreateGameObject("Streak");
    auto& trail = streak.AddComponent<engine::TrailRenderer>();
    // Long enough that no trail point expires during the six steps below.
    trail.SetTime(100.0f);
    trail.SetWidths(0.3f, 0.3f);
    trail.SetColors({0, 1, 1, 1}, {0, 1, 1, 1});
    // Moves from x = -1.5 to 1.0 with a world step after each move, which is what leaves the six
    // trail points counted below.
    for (int i = 0; i < 6; ++i) {
        streak.GetTransform().SetPosition({-1.5f + 0.5f * static_cast<float>(i), -1.2f, 0.0f});
        _world.Step();
    }
    system.Emit(3);
    // The step of 0.016 is tiny beside the lifetime of 10, so the three particles are still alive
    // when drawn.
    renderer.StepParticles(Scene(), 0.016f);

    const RenderStats stats = Draw(renderer);
    const auto pixels = gl->ReadPixels();

    EXPECT_EQ(stats.Particles, 3);
    EXPECT_EQ(stats.TrailPoints, 6);
    // One call for the particles and one for the trail.
    EXPECT_EQ(stats.DrawCalls, 2);
    // The spark sits at the origin, fully opaque at its centre.
    ExpectNear(At(pixels, Side / 2, Side / 2), {1, 1, 0, 1}, 3, "spark");
    // Fourteen rows below the centre, on the trail at y = -1.2. The spark reaches down only to
    // about y = -0.75, so its yellow does not mix in; a red reading under 40 confirms it.
    const Rgba onTrail = At(pixels, Side / 2, Side / 2 + 14);
    EXPECT_GT(onTrail.G, 200);
    EXPECT_LT(onTrail.R, 40);
    EXPECT_EQ(engine::gl::TakeErrors(), "");
}

// A mesh freed while its upload is cached, and a new one made at the same address with the same
// version number: the cache must see a new mesh, whether or not ReleaseUnused ran in between.
class GlMeshReuseTest : public GlSceneRendererTest, public ::testing::WithParamInterface<bool> {};

// Builds two different meshes in the same storage, one after the other, and draws each with the
// same renderer. Address and version number are then equal for both, so a cache keyed on those two
// alone would draw the old triangle instead of the new quad.
TEST_P(GlMeshReuseTest, NewMeshAtAFreedAddressIsUploaded) {
    QV_REQUIRE_GL_CONTEXT(gl, Side, Side);
    GlSceneRenderer renderer;
    // Static storage needs no capture in the lambda below and outlasts the objects that still hold
    // a mesh in it.
    alignas(engine::Mesh) static std::byte slot[sizeof(engine::Mesh)];
    const auto makeInSlot = [](std::span<const glm::vec3> vertices, std::span<const int> tris) {
        // The deleter runs the destructor but frees no memory, so the slot can be used again. The
        // previous mesh must be gone before this is called, or two live objects would share the
        // same bytes.
        engine::MeshPtr mesh(new (slot) engine::Mesh("Reused"),
                             [](engine::Mesh* m) { m->~Mesh(); });
        mesh->SetVertices(vertices);
        mesh->SetTriangles(tris);
        return mesh;
    };
    auto material = Plain("Unlit", {1.0f, 0.0f, 0.0f, 1.0f});
    const glm::vec3 triangle[] = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
    const int one[] = {0, 1, 2};
    engine::MeshPtr first = makeInSlot(triangle, one);
    const std::uint64_t version = first->Version();
    engine::GameObject& firstObject = Model(first, material, {0.0f, 0.0f, 0.0f});
    // Drops the test's own reference, so that destroying the object can end the mesh's life.
    first.reset();
    Draw(renderer);
    Scene().Destroy(firstObject);
    // The step belongs to the destruction: the first mesh has to be destroyed before the second
    // one is built in its place.
    _world.Step();
    if (GetParam())
        renderer.ReleaseUnused();

    const glm::vec3 quad[] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    const int two[] = {0, 1, 2, 0, 2, 3};
    engine::MeshPtr second = makeInSlot(quad, two);
    // Guards the premise. If the versions differed, the upload below would happen for that reason
    // and the test would prove nothing.
    ASSERT_EQ(second->Version(), version);
    Model(second, material, {0.0f, 0.0f, 0.0f});
    const RenderStats stats = Draw(renderer);

    EXPECT_EQ(stats.MeshUploads, 1);
    // Two triangles are the quad; a stale upload of the first mesh would give one.
    EXPECT_EQ(stats.Triangles, 2);
    EXPECT_EQ(engine::gl::TakeErrors(), "");
}

// Runs the test twice, with GetParam() false and then true, so both paths around ReleaseUnused are
// covered.
INSTANTIATE_TEST_SUITE_P(WithAndWithoutRelease, GlMeshReuseTest, ::testing::Bool());

}  // namespace
