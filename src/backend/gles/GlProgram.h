#pragma once

#include <GLES3/gl3.h>

#include <string>

// A linked GLSL ES 3.00 program. Build() fails with the compiler's log and the stage that failed.
class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    bool Build(const char* name, const char* vertexSource, const char* fragmentSource,
               std::string& error);
    GLuint Id() const { return _program; }
    GLint Uniform(const char* name) const { return glGetUniformLocation(_program, name); }
    void Use() const { glUseProgram(_program); }

private:
    GLuint _program = 0;
};
