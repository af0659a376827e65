/*
 * Turns a draw list into GLES draw calls in a fixed order: sky, grounds, meshes, contact shadows.
 * Init builds the four programs and one shared quad, and must succeed with the GL context current
 * before Paint runs. Paint sends each mesh item through Upload, which fills GPU buffers on first
 * sight and returns the cached ones afterwards. The passes depend on each other through the depth
 * buffer: sky and grounds leave no depth, meshes write it, and shadows are tested against it.
 */
#include "backend/gles/MeshPainter.h"

#include <glm/gtc/type_ptr.hpp>

#include "engine/model/Mesh.h"

namespace {

// The length of uJoints must stay equal to MAX_JOINTS, since Paint uploads up to that many
// matrices. It takes 48 * 4 = 192 uniform vectors, and with the two other matrices and the flag
// 201, within the 256 that ES 3.0 guarantees. Joint numbers arrive as floats and are cast back,
// which is exact for such small whole numbers. The four weights should sum to 1, or the blended
// position is scaled along with its w.
const char* VERTEX_SHADER = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aJoints;
layout(location = 4) in vec4 aWeights;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform bool uSkinned;
uniform mat4 uJoints[48];
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
void main() {
    vec4 position = vec4(aPosition, 1.0);
    vec3 normal = aNormal;
    if (uSkinned) {
        mat4 skin = aWeights.x * uJoints[int(aJoints.x)] + aWeights.y * uJoints[int(aJoints.y)] +
                    aWeights.z * uJoints[int(aJoints.z)] + aWeights.w * uJoints[int(aJoints.w)];
        position = skin * position;
        normal = mat3(skin) * normal;
    }
    vec4 world = uModel * position;
    vWorld = world.xyz;
    vNormal = mat3(uModel) * normal;
    vColor = aColor;
    gl_Position = uViewProjection * world;
}
)";

// A warm key light from the upper front left, a sky-to-ground ambient, and a cool rim where the
// surface turns away from the eye, so the silhouette reads against any background.
const char* FRAGMENT_SHADER = R"(#version 300 es
precision mediump float;
uniform vec4 uBaseColor;
uniform vec3 uEye;
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 toEye = normalize(uEye - vWorld);
    vec3 keyDirection = normalize(vec3(-0.45, 0.8, 0.55));
    vec3 keyColor = vec3(1.0, 0.93, 0.80);
    float key = max(dot(n, keyDirection), 0.0);
    float hemisphere = n.y * 0.5 + 0.5;
    vec3 ambient = mix(vec3(0.30, 0.27, 0.22), vec3(0.55, 0.60, 0.66), hemisphere);
    // Whole powers by multiplying: pow() costs a logarithm and an exponential a pixel.
    float edge = 1.0 - max(dot(n, toEye), 0.0);
    float rim = edge * edge * edge;
    vec3 halfway = normalize(keyDirection + toEye);
    float s1 = max(dot(n, halfway), 0.0);
    float s2 = s1 * s1;
    float s4 = s2 * s2;
    float s8 = s4 * s4;
    float shine = s8 * s8 * s8 * 0.12;
    vec4 albedo = uBaseColor * vColor;
    vec3 color = albedo.rgb * (ambient + keyColor * key * 0.85) + vec3(0.75, 0.85, 1.0) * rim * 0.35 +
                 keyColor * shine;
    fragColor = vec4(color, albedo.a);
}
)";

// Places the shared quad in the world: corner (1, -1) lands at uCenter + uAxisX - uAxisZ, so the
// axes are half extents and carry both size and orientation. The ground program uses this shader
// too, so a change here moves both.
const char* SHADOW_VERTEX_SHADER = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
uniform mat4 uViewProjection;
uniform vec3 uCenter;
uniform vec3 uAxisX;
uniform vec3 uAxisZ;
out vec2 vCorner;
void main() {
    vCorner = aCorner;
    gl_Position = uViewProjection * vec4(uCenter + uAxisX * aCorner.x + uAxisZ * aCorner.y, 1.0);
}
)";

// The fade makes a disc out of the square quad: full strength up to r = 0.25, half at r = 0.625,
// nothing from r = 1 on, so the corners at r = 1.41 stay invisible.
const char* SHADOW_FRAGMENT_SHADER = R"(#version 300 es
precision mediump float;
uniform float uStrength;
in vec2 vCorner;
out vec4 fragColor;
void main() {
    float r = length(vCorner);
    float a = uStrength * (1.0 - smoothstep(0.25, 1.0, r));
    fragColor = vec4(0.10, 0.08, 0.05, a);
}
)";

// The ground a model stands on: a disc of its colour, speckled like sand or short grass, a little
// darker towards the rim, where it fades into the sky.
// The speckles come from an integer hash of the cell: the same on every GPU (a sine-based hash
// differs with each GPU's precision, and on a phone's half floats turns to stripes).
const char* GROUND_FRAGMENT_SHADER = R"(#version 300 es
precision highp float;
precision highp int;
uniform vec3 uColor;
in vec2 vCorner;
out vec4 fragColor;
float Hash(vec2 p) {
    uvec2 q = uvec2(ivec2(p) + 4096);
    uint h = q.x * 1597334677u ^ q.y * 3812015801u;
    h = (h ^ (h >> 16u)) * 2146121005u;
    h ^= h >> 15u;
    return float(h & 65535u) / 65535.0;
}
void main() {
    float r = length(vCorner);
    float grain = Hash(floor(vCorner * 90.0)) - 0.5;
    float tuft = Hash(floor(vCorner * 9.0)) - 0.5;
    vec3 color = uColor * (1.0 + 0.07 * grain + 0.05 * tuft) * (1.0 - 0.12 * r);
    fragColor = vec4(color, 1.0 - smoothstep(0.6, 1.0, r));
}
)";

// The sky behind a scene of its own: the top colour down to the horizon colour.
const char* SKY_VERTEX_SHADER = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
uniform vec3 uTop;
uniform vec3 uHorizon;
out vec3 vColor;
void main() {
    vColor = mix(uHorizon, uTop, smoothstep(-1.0, 1.0, aCorner.y));
    gl_Position = vec4(aCorner, 0.0, 1.0);
}
)";

const char* SKY_FRAGMENT_SHADER = R"(#version 300 es
precision mediump float;
in vec3 vColor;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor, 1.0);
}
)";

// One interleaved vertex of 18 floats, 72 bytes, with the fields at offsets 0, 12, 24, 40 and 56.
// The field order is free because Upload uses offsetof, but each size must match the component
// count set there.
struct Vertex {
    float position[3];
    float normal[3];
    float color[4];
    float joints[4];
    float weights[4];
};

}  // namespace

// Needs the GL context that made the buffers to be current. The quad's names are still zero when
// Init failed or never ran, hence the test.
MeshPainter::~MeshPainter() {
    for (auto& [key, buffers] : _buffers) {
        Release(buffers);
    }
    if (_shadowVbo) {
        glDeleteBuffers(1, &_shadowVbo);
        glDeleteVertexArrays(1, &_shadowVao);
    }
}

bool MeshPainter::Init(std::string& error) {
    // The chain stops at the first program that fails, so `error` is not overwritten by a later
    // one, and no quad has been made yet.
    if (!_program.Build("mesh", VERTEX_SHADER, FRAGMENT_SHADER, error) ||
        !_shadowProgram.Build("contact shadow", SHADOW_VERTEX_SHADER, SHADOW_FRAGMENT_SHADER,
                              error) ||
        !_groundProgram.Build("ground", SHADOW_VERTEX_SHADER, GROUND_FRAGMENT_SHADER, error) ||
        !_skyProgram.Build("sky", SKY_VERTEX_SHADER, SKY_FRAGMENT_SHADER, error)) {
        return false;
    }
    // Two triangles covering -1 to 1 on both axes. The sky takes the corners directly as clip
    // space and fills the screen; grounds and shadows scale them by their axes.
    const float corners[] = {-1, -1, 1, -1, -1, 1, 1, -1, 1, 1, -1, 1};
    glGenVertexArrays(1, &_shadowVao);
    glGenBuffers(1, &_shadowVbo);
    glBindVertexArray(_shadowVao);
    glBindBuffer(GL_ARRAY_BUFFER, _shadowVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);
    return true;
}

void MeshPainter::Release(Buffers& buffers) {
    for (Primitive& p : buffers.primitives) {
        glDeleteBuffers(1, &p.vbo);
        glDeleteBuffers(1, &p.ibo);
        glDeleteVertexArrays(1, &p.vao);
    }
    // Emptying the list keeps the names from being deleted twice and makes Upload fill the entry
    // again if it is asked for.
    buffers.primitives.clear();
}

// The returned reference stays good while other meshes are added, as unordered_map does not move
// its elements, but not past the sweep at the end of Paint. Meshes are cached by identity, so a
// change to a mesh's contents after its first upload is not picked up.
MeshPainter::Buffers& MeshPainter::Upload(const std::shared_ptr<const engine::Mesh>& mesh) {
    Buffers& buffers = _buffers[mesh.get()];
    // The key is a bare address, which a new mesh can get after an old one is freed. The weak
    // pointer tells them apart: for a dead mesh lock() gives null, which differs from `mesh`, and
    // the old buffers are replaced.
    if (buffers.mesh.lock() == mesh && !buffers.primitives.empty()) {
        return buffers;
    }
    Release(buffers);
    buffers.mesh = mesh;
    std::vector<Vertex> vertices;
    for (const engine::Mesh::Primitive& source : mesh->Primitives()) {
        // Resets every vertex left from the previous primitive, so one without a skin gets zero
        // joints and weights rather than its predecessor's.
        vertices.assign(source.positions.size(), Vertex{});
        for (size_t i = 0; i < source.positions.size(); ++i) {
            Vertex& v = vertices[i];
            const engine::Vector3& p = source.positions[i];
            v.position[0] = p.x;
            v.position[1] = p.y;
            v.position[2] = p.z;
            // Normals and colours may be shorter than the positions; the vertices beyond them get
            // an upward normal and a default colour. Joints and weights have no such fallback: a
            // skinned source needs one of each per position.
            engine::Vector3 n =
                i < source.normals.size() ? source.normals[i] : engine::Vector3{0, 1, 0};
            v.normal[0] = n.x;
            v.normal[1] = n.y;
            v.normal[2] = n.z;
            engine::Color c = i < source.colors.size() ? source.colors[i] : engine::Color{};
            v.color[0] = c.r;
            v.color[1] = c.g;
            v.color[2] = c.b;
            v.color[3] = c.a;
            if (source.IsSkinned()) {
                for (int k = 0; k < 4; ++k) {
                    v.joints[k] = static_cast<float>(source.joints[i][k]);
                    v.weights[k] = source.weights[i][k];
                }
            }
        }
        Primitive p;
        p.baseColor = source.baseColor;
        p.skinned = source.IsSkinned();
        p.indexCount = static_cast<GLsizei>(source.indices.size());
        glGenVertexArrays(1, &p.vao);
        glGenBuffers(1, &p.vbo);
        glGenBuffers(1, &p.ibo);
        glBindVertexArray(p.vao);
        glBindBuffer(GL_ARRAY_BUFFER, p.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                     vertices.data(), GL_STATIC_DRAW);
        // The vertex array object records this binding, so it has to be made while p.vao is bound;
        // Paint then binds only the VAO to draw. The 32-bit indices match GL_UNSIGNED_INT there.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, p.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(source.indices.size() * sizeof(uint32_t)),
                     source.indices.data(), GL_STATIC_DRAW);
        auto attribute = [](GLuint index, size_t offset) {
            glEnableVertexAttribArray(index);
            // Locations 0 and 1, position and normal, have three components, the others four. The
            // call also captures the vertex buffer bound at this moment.
            glVertexAttribPointer(index, index < 2 ? 3 : 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                  reinterpret_cast<const void*>(offset));
        };
        attribute(0, offsetof(Vertex, position));
        attribute(1, offsetof(Vertex, normal));
        attribute(2, offsetof(Vertex, color));
        attribute(3, offsetof(Vertex, joints));
        attribute(4, offsetof(Vertex, weights));
        glBindVertexArray(0);
        buffers.primitives.push_back(p);
    }
    return buffers;
}

// Without a camera this returns before touching any GL state and does not count as a frame for the
// sweep below. Otherwise the count is one for the sky and one per ground, mesh primitive and
// shadow: a sky, one ground, two meshes of three primitives and two shadows give 1 + 1 + 6 + 2 =
// 10.
int MeshPainter::Paint(const DrawList& list) {
    int calls = 0;
    if (!list.camera.present) {
        return 0;
    }
    engine::Matrix4 viewProjection = list.camera.projection * list.camera.view;
    if (list.sky.present) {
        _skyProgram.Use();
        // With the depth test off, nothing is written to the depth buffer either, so the
        // full-screen quad can't hide what follows.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glUniform3f(_skyProgram.Uniform("uTop"), list.clearColor.r, list.clearColor.g,
                    list.clearColor.b);
        glUniform3f(_skyProgram.Uniform("uHorizon"), list.sky.horizon.r, list.sky.horizon.g,
                    list.sky.horizon.b);
        glBindVertexArray(_shadowVao);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        ++calls;
    }
    if (!list.grounds.empty()) {
        // Under everything standing on it: no depth written, so the models cover it.
        _groundProgram.Use();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        // Colours mix by the source alpha while the framebuffer's own alpha is kept, so a fading
        // rim doesn't make the picture itself translucent.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        glUniformMatrix4fv(_groundProgram.Uniform("uViewProjection"), 1, GL_FALSE,
                           glm::value_ptr(viewProjection));
        glBindVertexArray(_shadowVao);
        for (const DrawList::Ground& g : list.grounds) {
            glUniform3fv(_groundProgram.Uniform("uCenter"), 1, glm::value_ptr(g.center));
            glUniform3fv(_groundProgram.Uniform("uAxisX"), 1, glm::value_ptr(g.axisX));
            glUniform3fv(_groundProgram.Uniform("uAxisZ"), 1, glm::value_ptr(g.axisZ));
            glUniform3f(_groundProgram.Uniform("uColor"), g.color.r, g.color.g, g.color.b);
            glDrawArrays(GL_TRIANGLES, 0, 6);
            ++calls;
        }
        glBindVertexArray(0);
        // Has to be turned on again: glClear obeys the mask too, so a later depth clear would
        // otherwise do nothing.
        glDepthMask(GL_TRUE);
    }
    if (!list.meshes.empty()) {
        _program.Use();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        // Both sides are drawn; the fragment shader turns the normal round on back faces so they
        // are lit as well.
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glUniformMatrix4fv(_program.Uniform("uViewProjection"), 1, GL_FALSE,
                           glm::value_ptr(viewProjection));
        glUniform3fv(_program.Uniform("uEye"), 1, glm::value_ptr(list.camera.position));
        GLint uModel = _program.Uniform("uModel");
        GLint uSkinned = _program.Uniform("uSkinned");
        GLint uJoints = _program.Uniform("uJoints");
        GLint uBaseColor = _program.Uniform("uBaseColor");
        for (const DrawList::MeshItem& item : list.meshes) {
            Buffers& buffers = Upload(item.mesh);
            glUniformMatrix4fv(uModel, 1, GL_FALSE, glm::value_ptr(item.model));
            // A mesh with no joints, or with more than the shader's array holds (49, say), is
            // drawn with its unskinned positions, moved by the model matrix alone.
            bool skinned = item.jointCount > 0 && item.jointCount <= MAX_JOINTS;
            glUniform1i(uSkinned, skinned ? 1 : 0);
            if (skinned) {
                // Uploads a run of jointCount matrices from the list's shared array, so an item's
                // joints must lie next to each other from jointFirst on. Entries past the run keep
                // the previous item's matrices, so vertices must not refer to them.
                glUniformMatrix4fv(uJoints, static_cast<GLsizei>(item.jointCount), GL_FALSE,
                                   glm::value_ptr(list.joints[item.jointFirst]));
            }
            for (const Primitive& p : buffers.primitives) {
                glUniform4f(uBaseColor, p.baseColor.r, p.baseColor.g, p.baseColor.b, p.baseColor.a);
                glBindVertexArray(p.vao);
                glDrawElements(GL_TRIANGLES, p.indexCount, GL_UNSIGNED_INT, nullptr);
                ++calls;
            }
        }
        glBindVertexArray(0);
    }
    if (!list.shadows.empty()) {
        _shadowProgram.Use();
        glEnable(GL_DEPTH_TEST);
        // Shadows are tested against the meshes' depth, so a model hides those behind it, but
        // write none, so overlapping shadows blend instead of cutting each other out.
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pulls the quads slightly towards the eye in depth, so that one lying in the same plane
        // as a mesh surface does not flicker against it.
        glPolygonOffset(-1.0f, -4.0f);
        glUniformMatrix4fv(_shadowProgram.Uniform("uViewProjection"), 1, GL_FALSE,
                           glm::value_ptr(viewProjection));
        glBindVertexArray(_shadowVao);
        for (const DrawList::Shadow& s : list.shadows) {
            glUniform3fv(_shadowProgram.Uniform("uCenter"), 1, glm::value_ptr(s.center));
            glUniform3fv(_shadowProgram.Uniform("uAxisX"), 1, glm::value_ptr(s.axisX));
            glUniform3fv(_shadowProgram.Uniform("uAxisZ"), 1, glm::value_ptr(s.axisZ));
            glUniform1f(_shadowProgram.Uniform("uStrength"), s.strength);
            glDrawArrays(GL_TRIANGLES, 0, 6);
            ++calls;
        }
        glBindVertexArray(0);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDepthMask(GL_TRUE);
    }
    // Depth testing is off on return, but blending stays as the last pass set it: on after
    // shadows, off when meshes came last. What is drawn next must set its own.
    glDisable(GL_DEPTH_TEST);
    // Buffers of meshes nobody holds any more go, now and then.
    if (++_frame % 120 == 0) {
        for (auto it = _buffers.begin(); it != _buffers.end();) {
            if (it->second.mesh.expired()) {
                // Must come before the erase: Buffers holds plain GL names and has no destructor
                // to free them.
                Release(it->second);
                it = _buffers.erase(it);
            } else {
                ++it;
            }
        }
    }
    return calls;
}
