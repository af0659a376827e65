/*
 * Compiles a vertex and a fragment shader and links them into one program, which needs a current
 * GL context throughout. Build reports failure through its error text and leaves no GL objects
 * behind from the failed attempt, so _program is nonzero only after a successful link.
 */
#include "backend/gles/GlProgram.h"

#include <vector>

namespace {

GLuint Compile(GLenum stage, const char* source, std::string& log) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The length GL reports includes the final zero; at least one byte is kept so that a
        // missing log still reads as an empty string.
        std::vector<char> text(static_cast<size_t>(length > 0 ? length : 1), '\0');
        glGetShaderInfoLog(shader, static_cast<GLsizei>(text.size()), nullptr, text.data());
        log = text.data();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GlProgram::~GlProgram() {
    if (_program) {
        glDeleteProgram(_program);
    }
}

bool GlProgram::Build(const char* name, const char* vertexSource, const char* fragmentSource,
                      std::string& error) {
    std::string log;
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, log);
    if (!vs) {
        error = std::string("the ") + name + " vertex shader does not compile: " + log;
        return false;
    }
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, log);
    if (!fs) {
        glDeleteShader(vs);
        error = std::string("the ") + name + " fragment shader does not compile: " + log;
        return false;
    }
    _program = glCreateProgram();
    glAttachShader(_program, vs);
    glAttachShader(_program, fs);
    glLinkProgram(_program);
    // Shaders attached to a program are only marked here and go away with it, so neither outcome
    // of the link needs to clean them up.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(_program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char text[1024] = {};
        glGetProgramInfoLog(_program, sizeof text, nullptr, text);
        error = std::string("the ") + name + " program does not link: " + text;
        glDeleteProgram(_program);
        _program = 0;
        return false;
    }
    return true;
}
