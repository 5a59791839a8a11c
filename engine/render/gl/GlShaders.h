#pragma once
// The backend's shader sources. Written for GLSL 3.30 core within the GLES 3.0 feature set:
// attribute locations by layout, uniforms looked up by name, flat varyings, gl_VertexID.
namespace engine::gl::shaders {

// Lit meshes, static or skinned (built twice, with SKINNED defined for the skinned twin: a
// software rasteriser runs both sides of a branch, so static meshes would pay for the bones).
// Each vertex names its sub-mesh slot; the slot's material comes
// from uniform tables. Triangles of a hidden slot, or of the other pass (opaque/transparent),
// are collapsed outside the clip volume so one call can draw a whole renderer.
inline constexpr const char* MeshVertex = R"(#version 330 core
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec4 a_Color;
layout(location = 3) in float a_Slot;
layout(location = 4) in vec4 a_BoneIndex;
layout(location = 5) in vec4 a_BoneWeight;
layout(location = 6) in vec4 a_Model0;
layout(location = 7) in vec4 a_Model1;
layout(location = 8) in vec4 a_Model2;
layout(location = 9) in vec4 a_Model3;
uniform mat4 u_ViewProj;
#ifdef SKINNED
uniform mat4 u_Bones[48];
#endif
uniform vec4 u_Base[8];
uniform vec4 u_Emission[8];  // w: 1 unlit, 2 transparent, 4 hidden
uniform vec4 u_Shade[8];     // metallic, smoothness
uniform int u_Pass;          // 0 opaque, 1 transparent
out vec3 v_World;
out vec3 v_Normal;
out vec4 v_Color;
flat out vec4 v_Base;
flat out vec4 v_Emission;
flat out vec4 v_Shade;
void main() {
    int slot = int(a_Slot + 0.5);
    v_Base = vec4(0.0);
    v_Emission = vec4(0.0, 0.0, 0.0, 4.0);
    v_Shade = vec4(0.0);
    if (slot < 8) { v_Base = u_Base[slot]; v_Emission = u_Emission[slot]; v_Shade = u_Shade[slot]; }
    int flags = int(v_Emission.w + 0.5);
    v_Color = a_Color;
    if ((flags & 4) != 0 || ((flags >> 1) & 1) != u_Pass) {
        v_World = vec3(0.0);
        v_Normal = vec3(0.0, 1.0, 0.0);
        gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
        return;
    }
    mat4 model = mat4(a_Model0, a_Model1, a_Model2, a_Model3);
    vec4 p = vec4(a_Position, 1.0);
    vec3 n = a_Normal;
#ifdef SKINNED
    {
        float sum = dot(a_BoneWeight, vec4(1.0));
        vec4 w = sum > 0.0 ? a_BoneWeight / sum : vec4(1.0, 0.0, 0.0, 0.0);
        mat4 s = u_Bones[int(a_BoneIndex.x)] * w.x + u_Bones[int(a_BoneIndex.y)] * w.y +
                 u_Bones[int(a_BoneIndex.z)] * w.z + u_Bones[int(a_BoneIndex.w)] * w.w;
        p = s * p;
        n = mat3(s) * n;
    }
#endif
    vec4 world = model * p;
    v_World = world.xyz;
    v_Normal = mat3(model) * n;
    gl_Position = u_ViewProj * world;
}
)";

inline constexpr const char* MeshFragment = R"(#version 330 core
precision highp float;
uniform vec3 u_LightDir;  // towards the light
uniform vec3 u_LightColor;
uniform vec3 u_Sky;
uniform vec3 u_Ground;
uniform vec3 u_CamPos;
uniform float u_Zero;  // never set: a uniform starts at 0
in vec3 v_World;
in vec3 v_Normal;
in vec4 v_Color;
flat in vec4 v_Base;
flat in vec4 v_Emission;
flat in vec4 v_Shade;
out vec4 o_Color;
void main() {
    vec4 base = v_Base * v_Color;
    int flags = int(v_Emission.w + 0.5);
    vec3 col;
    if ((flags & 1) != 0) {
        col = base.rgb + v_Emission.rgb;
    } else {
        vec3 n = normalize(v_Normal);
        vec3 V = normalize(u_CamPos - v_World);
        // Light the side that is seen: a face whose normals point away from the viewer (a flat
        // floor wound the other way, a cap of a cut) is shaded as if they pointed at it.
        vec3 face = cross(dFdx(v_World), dFdy(v_World));
        if (dot(face, V) < 0.0) face = -face;
        if (dot(n, face) < 0.0) n = -n;
        float ndl = dot(n, u_LightDir);
        // A soft band terminator: toy-like shading that keeps the dark side readable.
        float diff = 0.55 * smoothstep(-0.15, 0.55, ndl) + 0.45 * max(ndl, 0.0);
        vec3 hemi = mix(u_Ground, u_Sky, n.y * 0.5 + 0.5);
        float metal = v_Shade.x, smooth_ = v_Shade.y;
        vec3 h = normalize(u_LightDir + V);
        float specular = pow(max(dot(n, h), 0.0), mix(8.0, 96.0, smooth_)) * (0.04 + 0.6 * smooth_) * step(0.0, ndl);
        vec3 specColor = mix(vec3(1.0), base.rgb, metal) * u_LightColor;
        float rim = pow(1.0 - max(dot(n, V), 0.0), 4.0) * 0.22;
        col = base.rgb * (hemi + u_LightColor * diff) * (1.0 - 0.35 * metal) + specColor * specular + rim * u_Sky + v_Emission.rgb;
    }
    o_Color = vec4(min(col, vec3(1.0)), base.a + u_Zero * (v_Shade.z + v_Shade.w));  // all of v_Shade: see the UI's inputs
}
)";

// The same for a call whose every slot in the pass is unlit: the lit branch above is skipped by
// the choice of program, not per fragment, which a software rasteriser cannot do.
inline constexpr const char* MeshFragmentUnlit = R"(#version 330 core
precision highp float;
in vec4 v_Color;
flat in vec4 v_Base;
flat in vec4 v_Emission;
out vec4 o_Color;
void main() {
    vec4 base = v_Base * v_Color;
    vec3 col = base.rgb + v_Emission.rgb;
    o_Color = vec4(min(col, vec3(1.0)), base.a);
}
)";

// The particles' and the UI's varyings travel in the lit meshes' (the same names, types and
// interpolation, every component read), so that all three share one triangle set-up in a
// software rasteriser: it builds one for each distinct set of inputs a fragment shader reads,
// which costs milliseconds in the first frame that needs it. The UI's values sit in them as
// the names below say; components a shader has no use for are written from attributes (a
// constant output would be folded into the fragment shader) and read times u_Zero, a uniform
// that is never set and so is 0.
#define BUZZCUT_SHARED_OUT                                                     \
    "out vec3 v_World;\n"         /* local position xy, u */                  \
    "out vec3 v_Normal;\n"        /* v, two unread */                         \
    "out vec4 v_Color;\n"                                                     \
    "flat out vec4 v_Base;\n"     /* shape: kind, half width, half height, parameter */ \
    "flat out vec4 v_Emission;\n" /* fill: method, amount, origin, clockwise */ \
    "flat out vec4 v_Shade;\n"    /* outline colour */
#define BUZZCUT_SHARED_IN                                                      \
    "uniform float u_Zero;\n"                                                 \
    "in vec3 v_World;\n"                                                      \
    "in vec3 v_Normal;\n"                                                     \
    "in vec4 v_Color;\n"                                                      \
    "flat in vec4 v_Base;\n"                                                  \
    "flat in vec4 v_Emission;\n"                                              \
    "flat in vec4 v_Shade;\n"                                                 \
    "#define v_Local v_World.xy\n"                                            \
    "#define v_UV vec2(v_World.z, v_Normal.x)\n"                              \
    "#define v_Shape v_Base\n"                                                \
    "#define v_Fill v_Emission\n"                                             \
    "#define v_Outline v_Shade\n"                                             \
    "#define UNREAD (u_Zero * (v_World.x + v_World.y + v_World.z + v_Normal.x + v_Normal.y + v_Normal.z + \
dot(v_Color + v_Base + v_Emission + v_Shade, vec4(1.0))))\n"

// Camera-facing particles, flat blots in a plane (stains on the floor) and blob shadows, one
// instance each. A flat quad's plane normal comes as x and z with y >= 0; its axes are built
// from it so that the floor (0, 1, 0) gets world x and z.
inline constexpr const char* ParticleVertex = R"(#version 330 core
layout(location = 0) in vec2 a_Corner;
layout(location = 1) in vec4 a_PosSize;
layout(location = 2) in vec4 a_Color;
layout(location = 3) in vec4 a_Info;  // mode (0 billboard, 1 flat, 2 blob), angle, normal x, normal z
uniform mat4 u_ViewProj;
uniform vec3 u_Right;
uniform vec3 u_Up;
)" BUZZCUT_SHARED_OUT R"(
void main() {
    int mode = int(a_Info.x + 0.5);
    float c = cos(a_Info.y), s = sin(a_Info.y);
    vec2 k = vec2(c * a_Corner.x - s * a_Corner.y, s * a_Corner.x + c * a_Corner.y);
    vec3 ax = u_Right;
    vec3 ay = u_Up;
    if (mode != 0) {
        vec3 n = vec3(a_Info.z, sqrt(max(0.0, 1.0 - dot(a_Info.zw, a_Info.zw))), a_Info.w);
        ax = normalize(cross(n, abs(n.z) < 0.9 ? vec3(0.0, 0.0, 1.0) : vec3(1.0, 0.0, 0.0)));
        ay = cross(ax, n);
    }
    vec3 p = a_PosSize.xyz + (ax * k.x + ay * k.y) * (a_PosSize.w * 0.5);
    v_World = vec3(a_Corner, a_Info.z);  // the corner as v_Local
    v_Normal = a_PosSize.xyz;
    v_Color = a_Color;
    v_Base = a_Info;  // as v_Shape: the mode in x
    v_Emission = a_PosSize;
    v_Shade = a_Color.wzyx;
    gl_Position = u_ViewProj * vec4(p, 1.0);
}
)";

inline constexpr const char* ParticleFragment = R"(#version 330 core
precision mediump float;
)" BUZZCUT_SHARED_IN R"(
out vec4 o_Color;
void main() {
    float d = length(v_Local);
    int mode = int(v_Shape.x + 0.5);
    float a;
    if (mode == 0) a = 1.0 - smoothstep(0.55, 1.0, d);
    else if (mode == 1) a = 1.0 - smoothstep(0.82, 1.0, d);
    else a = (1.0 - smoothstep(0.0, 1.0, d)) * (1.0 - smoothstep(0.75, 1.0, d));
    float alpha = v_Color.a * a + UNREAD;
    if (alpha <= 0.004) discard;
    o_Color = vec4(v_Color.rgb, alpha);
}
)";

// A vertical gradient behind everything, from a triangle that covers the screen. Its outputs
// are the unlit meshes' (the height in v_Color.x, the rest unread), so that both share one
// triangle set-up in a software rasteriser. Each output component is a different function of
// the vertex id: a constant or repeated one would be folded into the fragment shader.
inline constexpr const char* BackgroundVertex = R"(#version 330 core
out vec4 v_Color;
flat out vec4 v_Base;
flat out vec4 v_Emission;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    float y = p.y * 0.5 + 0.5;
    v_Color = vec4(y, p, p.x + p.y);
    v_Base = vec4(p * 2.0, p.x - p.y, y * 2.0);
    v_Emission = vec4(p * 3.0, y * 3.0, p.x * p.y);
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* BackgroundFragment = R"(#version 330 core
precision mediump float;
uniform vec3 u_Top;
uniform vec3 u_Bottom;
uniform float u_Zero;  // never set: a uniform starts at 0
in vec4 v_Color;
flat in vec4 v_Base;
flat in vec4 v_Emission;
out vec4 o_Color;
void main() {
    // As much of each input as the unlit meshes read: all of v_Color and v_Base, v_Emission.rgb.
    vec4 unread = u_Zero * (v_Color + v_Base + vec4(v_Emission.rgb, 0.0));
    o_Color = vec4(mix(u_Bottom, u_Top, smoothstep(0.0, 1.0, v_Color.x)), 1.0) + unread;
}
)";

// UI: shapes drawn from signed distances in pixels (sharp at any size), distance-field glyphs
// with an outline, texture sprites, and the fill cut of filled images. The fragment shader is
// built in variants, each with only what a batch uses (HAS_FILL, HAS_SHAPES, HAS_GLYPH,
// HAS_TEXTURE; none: solid quads): a software rasteriser pays for every branch on every pixel.
inline constexpr const char* UiVertex = R"(#version 330 core
layout(location = 0) in vec2 a_Pos;    // screen pixels, origin bottom left
layout(location = 1) in vec2 a_Local;  // pixels from the shape's centre
layout(location = 2) in vec4 a_Color;
layout(location = 3) in vec4 a_Shape;  // kind, half width, half height, parameter
layout(location = 4) in vec4 a_Fill;   // method, amount, origin, clockwise
layout(location = 5) in vec2 a_UV;
layout(location = 6) in vec4 a_Outline;  // a glyph's rim colour
uniform vec2 u_Screen;
)" BUZZCUT_SHARED_OUT R"(
void main() {
    v_World = vec3(a_Local, a_UV.x);
    v_Normal = vec3(a_UV.y, a_Pos);
    v_Color = a_Color;
    v_Base = a_Shape;
    v_Emission = a_Fill;
    v_Shade = a_Outline;
    gl_Position = vec4(a_Pos / u_Screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* UiFragment = R"(#version 330 core
precision highp float;
uniform sampler2D u_Font;
uniform sampler2D u_Sprite;
)" BUZZCUT_SHARED_IN R"(
out vec4 o_Color;
float RoundBox(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
    int kind = int(v_Shape.x + 0.5);
    vec2 hs = max(v_Shape.yz, vec2(0.5));
    int method = int(v_Fill.x + 0.5);
#ifdef HAS_FILL
    if (method == 1) {
        float u = v_Local.x / (2.0 * hs.x) + 0.5;
        if (v_Fill.z > 0.5) u = 1.0 - u;
        if (u > v_Fill.y) discard;
    } else if (method == 2) {
        float v = v_Local.y / (2.0 * hs.y) + 0.5;
        if (v_Fill.z > 0.5) v = 1.0 - v;
        if (v > v_Fill.y) discard;
    } else if (method == 3) {
        float f = atan(v_Local.x, v_Local.y) / 6.2831853;
        if (f < 0.0) f += 1.0;
        if (v_Fill.w < 0.5) f = 1.0 - f;
        if (f > v_Fill.y) discard;
    }
#endif
    vec4 col = v_Color;
    float a = 1.0;
#ifdef HAS_SHAPES
    if (kind == 1) {
        a = clamp(0.5 - RoundBox(v_Local, hs, min(v_Shape.w, min(hs.x, hs.y))), 0.0, 1.0);
    } else if (kind == 2) {
        a = clamp(0.5 - (length(v_Local) - min(hs.x, hs.y)), 0.0, 1.0);
    } else if (kind == 3) {
        float r = min(hs.x, hs.y);
        float t = max(v_Shape.w, 1.0);
        a = clamp(0.5 - (abs(length(v_Local) - (r - t * 0.5)) - t * 0.5), 0.0, 1.0);
    }
#endif
#ifdef HAS_GLYPH
    if (kind == 4) {
        // v_Shape: kind, screen px per atlas px, atlas distance range, outline px; v_Fill.y: extra weight
        float s = texture(u_Font, v_UV).r;
        float d = ((s * 255.0 - 128.0) / (127.0 / v_Shape.z) + v_Fill.y) * v_Shape.y;
        float inner = clamp(d + 0.5, 0.0, 1.0);
        if (v_Shape.w > 0.0) {
            float outer = clamp(d + v_Shape.w + 0.5, 0.0, 1.0);
            col = vec4(mix(v_Outline.rgb, col.rgb, inner), col.a * max(inner, outer * v_Outline.a));
        } else {
            a = inner;
        }
    }
#endif
#ifdef HAS_TEXTURE
    if (kind == 5) col *= texture(u_Sprite, v_UV);
#endif
    col.a += UNREAD;  // every variant reads every input (above)
    float alpha = col.a * a;
    if (alpha <= 0.002) discard;
    o_Color = vec4(col.rgb, alpha);
}
)";

}  // namespace engine::gl::shaders
