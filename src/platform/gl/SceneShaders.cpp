/*
 * Holds the GLSL text of the mesh, sky, trail, particle and grass programs as constant strings.
 * Each vertex source pairs with a fragment source through the names and types of its out
 * variables, so a change to one side must be made on the other too. The instanced mesh inputs and
 * the fog are macros holding string literals, which the compiler joins to the raw strings after
 * them. Attribute locations are fixed in the text, and the vertex layouts set up by the renderer
 * have to match them.
 */
#include "platform/gl/SceneShaders.h"

namespace engine::gl {

// Pieces the mesh and grass programs share, joined to their sources at compile time.

// The mesh vertex and its per-instance model matrix (attribute locations the renderer binds).
#define QV_INSTANCED_MESH_INPUTS                 \
    "layout(location = 0) in vec3 a_position;\n" \
    "layout(location = 1) in vec3 a_normal;\n"   \
    "layout(location = 2) in vec2 a_uv;\n"       \
    "layout(location = 3) in vec4 a_model0;\n"   \
    "layout(location = 4) in vec4 a_model1;\n"   \
    "layout(location = 5) in vec4 a_model2;\n"   \
    "layout(location = 6) in vec4 a_model3;\n"

// Linear fog by distance from the camera: u_fog is (on, start, end).
#define QV_FOG                                                                                 \
    "uniform vec3 u_cameraPosition;\n"                                                         \
    "uniform vec3 u_fog;\n"                                                                    \
    "uniform vec3 u_fogColor;\n"                                                               \
    "vec3 ApplyFog(vec3 rgb, vec3 world) {\n"                                                  \
    "    if (u_fog.x < 0.5)\n"                                                                 \
    "        return rgb;\n"                                                                    \
    "    float distance = length(world - u_cameraPosition);\n"                                 \
    "    float keep = clamp((u_fog.z - distance) / max(u_fog.z - u_fog.y, 1e-4), 0.0, 1.0);\n" \
    "    return mix(u_fogColor, rgb, keep);\n"                                                 \
    "}\n"

// The four instance vectors are the columns of the model matrix. Normals take the inverse
// transpose, so that they stay perpendicular under uneven scale: with x scaled by 2, (1, 1, 0)
// becomes (0.5, 1, 0). Their length changes, hence the normalize in the fragment shader, and a
// model scaled to zero on an axis has no inverse. Texture scale (2, 2) with offset (0.5, 0) takes
// uv (0.25, 0.5) to (1, 1).
const char* const SceneShaders::MeshVertex = QV_INSTANCED_MESH_INPUTS R"(
uniform mat4 u_viewProjection;
uniform vec4 u_textureScaleOffset;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
void main() {
    mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
    vec4 world = model * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_normal = transpose(inverse(mat3(model))) * a_normal;
    v_uv = a_uv * u_textureScaleOffset.xy + u_textureScaleOffset.zw;
    gl_Position = u_viewProjection * world;
}
)";

// Compiled twice: with LIT defined (the sun and the ambient light) and without.
const char* const SceneShaders::MeshFragment = QV_FOG R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
uniform vec4 u_color;
uniform sampler2D u_mainTex;
uniform vec3 u_lightDirection;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
out vec4 o_color;
void main() {
    vec4 base = u_color * texture(u_mainTex, v_uv);
    vec3 rgb = base.rgb;
#ifdef LIT
    vec3 n = normalize(v_normal);
    float diffuse = max(dot(n, u_lightDirection), 0.0);
    rgb *= u_ambient + u_lightColor * diffuse;
#endif
    rgb = ApplyFog(rgb, v_world);
    o_color = vec4(rgb, base.a);
}
)";

// A triangle over the whole screen at the far plane; the view direction of each pixel picks
// its colour from the gradient.
const char* const SceneShaders::SkyVertex = R"(
out vec2 v_ndc;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_ndc = corner * 2.0 - 1.0;
    gl_Position = vec4(v_ndc, 1.0, 1.0);
}
)";

// Unprojects the pixel's point on the far plane and subtracts the camera position to get a
// direction. Its height y picks the mix: 0.5, which is 30 degrees up, is half horizon and half
// top, and -0.25 is a quarter bottom. Both branches give the pure horizon colour at y = 0, so no
// seam shows. SkyVertex puts the depth at exactly 1.0, so a GL_LESS test against a depth buffer
// cleared to 1.0 would reject the sky.
const char* const SceneShaders::SkyFragment = R"(
in vec2 v_ndc;
uniform mat4 u_inverseViewProjection;
uniform vec3 u_cameraPosition;
uniform vec4 u_top;
uniform vec4 u_horizon;
uniform vec4 u_bottom;
out vec4 o_color;
void main() {
    vec4 far = u_inverseViewProjection * vec4(v_ndc, 1.0, 1.0);
    vec3 direction = normalize(far.xyz / far.w - u_cameraPosition);
    float y = direction.y;
    vec4 colour = y >= 0.0 ? mix(u_horizon, u_top, y) : mix(u_horizon, u_bottom, -y);
    o_color = vec4(colour.rgb, 1.0);
}
)";

// There is no model matrix: positions must already be in world space. Colours are given per
// vertex, so a fade along the trail comes from interpolation.
const char* const SceneShaders::TrailVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_color;
uniform mat4 u_viewProjection;
out vec4 v_color;
void main() {
    v_color = a_color;
    gl_Position = u_viewProjection * vec4(a_position, 1.0);
}
)";

// Passes the colour on without light, fog or texture; how alpha acts is up to the blend state at
// the draw.
const char* const SceneShaders::TrailFragment = R"(
in vec4 v_color;
out vec4 o_color;
void main() { o_color = v_color; }
)";

// The corner is scaled by w along the camera's right and up vectors, so the quad faces the camera:
// corner (0.5, 0.5) with size 2 lies one unit right and one up from the centre. Doubled, corners
// of plus or minus 0.5 put the quad's edge at distance 1, where ParticleFragment reaches zero
// alpha. The dot is solid up to 0.6 and at half alpha at 0.8.
const char* const SceneShaders::ParticleVertex = R"(
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 a_centerSize;
layout(location = 2) in vec4 a_color;
uniform mat4 u_viewProjection;
uniform vec3 u_cameraRight;
uniform vec3 u_cameraUp;
out vec4 v_color;
out vec2 v_corner;
void main() {
    vec3 world = a_centerSize.xyz +
                 (u_cameraRight * a_corner.x + u_cameraUp * a_corner.y) * a_centerSize.w;
    v_color = a_color;
    v_corner = a_corner * 2.0;
    gl_Position = u_viewProjection * vec4(world, 1.0);
}
)";

// Round, soft-edged dots.
const char* const SceneShaders::ParticleFragment = R"(
in vec4 v_color;
in vec2 v_corner;
out vec4 o_color;
void main() {
    float edge = 1.0 - smoothstep(0.6, 1.0, length(v_corner));
    o_color = vec4(v_color.rgb, v_color.a * edge);
}
)";

// The bend is added after the model matrix, so an instance's rotation and scale do not affect it.
// It grows with the square of the height: at h = 0.5 a quarter applies, so a tip offset of 0.4 in
// x and a sink of 0.2 move the vertex by 0.1 and lower it by 0.05. Model-space y must run from 0
// at the root to 1 at the tip; values beyond are clamped. The normal remains that of the unbent
// blade.
const char* const SceneShaders::GrassVertex = QV_INSTANCED_MESH_INPUTS R"(
layout(location = 7) in vec4 a_bend;
uniform mat4 u_viewProjection;
out vec3 v_world;
out vec3 v_normal;
out float v_height;
void main() {
    mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
    vec4 world = model * vec4(a_position, 1.0);
    float h = clamp(a_position.y, 0.0, 1.0);
    // The root stays put; higher vertices follow the tip along a curve.
    float curve = h * h;
    world.xz += a_bend.xz * curve;
    world.y -= a_bend.w * curve;
    v_world = world.xyz;
    v_normal = transpose(inverse(mat3(model))) * a_normal;
    v_height = h;
    gl_Position = u_viewProjection * world;
}
)";

// Fog comes after lighting, so that distant blades reach the plain fog colour whatever the sun
// does. With fog from 10 to 30, a blade at distance 15 keeps (30 - 15) / 20 = 0.75 of its own
// colour. The output alpha is 1, so the alpha of u_color has no effect.
const char* const SceneShaders::GrassFragment = QV_FOG R"(
in vec3 v_world;
in vec3 v_normal;
in float v_height;
uniform vec4 u_color;
uniform vec4 u_tipColor;
uniform vec3 u_lightDirection;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
out vec4 o_color;
void main() {
    vec3 rgb = mix(u_color.rgb, u_tipColor.rgb, v_height);
    vec3 n = normalize(v_normal);
    // Thin blades let the light through: both faces take it.
    float diffuse = abs(dot(n, u_lightDirection));
    rgb *= u_ambient + u_lightColor * diffuse;
    rgb = ApplyFog(rgb, v_world);
    o_color = vec4(rgb, 1.0);
}
)";

// The newline at the end matters: without it, the first line of the shader that follows would
// become part of the macro. It has to stand after the #version line, which GLSL wants first.
// MeshFragment alone tests LIT; grass is lit either way.
const char* const SceneShaders::LitDefine = "#define LIT 1\n";

#undef QV_FOG
#undef QV_INSTANCED_MESH_INPUTS

}  // namespace engine::gl
