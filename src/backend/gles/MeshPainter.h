#pragma once

#include <GLES3/gl3.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "backend/gles/DrawList.h"
#include "backend/gles/GlProgram.h"

namespace engine {
class Mesh;
}

// Draws the 3D part of a draw list: the sky gradient and the ground discs where the scene has
// them, every mesh primitive lit by a warm key light, a sky/ground ambient and a rim light from
// behind, skinned on the GPU when it has a skin (up to MAX_JOINTS joints), then the soft contact
// shadows on the ground planes under the models. Vertex buffers
// are made once per mesh and dropped when the mesh is gone.
class MeshPainter {
public:
    static constexpr int MAX_JOINTS = 48;

    MeshPainter() = default;
    ~MeshPainter();
    MeshPainter(const MeshPainter&) = delete;
    MeshPainter& operator=(const MeshPainter&) = delete;

    bool Init(std::string& error);
    // Returns the draw calls made.
    int Paint(const DrawList& list);

private:
    struct Primitive {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
        engine::Color baseColor;
        bool skinned = false;
    };
    struct Buffers {
        std::weak_ptr<const engine::Mesh> mesh;
        std::vector<Primitive> primitives;
    };
    Buffers& Upload(const std::shared_ptr<const engine::Mesh>& mesh);
    void Release(Buffers& buffers);

    GlProgram _program;
    GlProgram _shadowProgram;
    GlProgram _groundProgram;
    GlProgram _skyProgram;
    GLuint _shadowVao = 0, _shadowVbo = 0;
    std::unordered_map<const engine::Mesh*, Buffers> _buffers;
    int _frame = 0;
};
