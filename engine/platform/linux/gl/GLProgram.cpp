#include "engine/platform/linux/gl/GLProgram.h"

namespace lorimo::platform {
namespace {

GLuint CompileStage(GLenum stage, const char* source, const char* name, std::string* error) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
    *error = std::string(name) + " does not compile: " + log;
    glDeleteShader(shader);
    return 0;
}

}  // namespace

GLuint BuildGLProgram(const char* vertexSource, const char* fragmentSource, const GLProgramNames& names,
                      std::string* error) {
    GLuint vs = CompileStage(GL_VERTEX_SHADER, vertexSource, names.vertex, error);
    if (!vs) return 0;
    GLuint fs = 0;
    if (fragmentSource) {
        fs = CompileStage(GL_FRAGMENT_SHADER, fragmentSource, names.fragment, error);
        if (!fs) {
            glDeleteShader(vs);
            return 0;
        }
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    if (fs) glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) return program;
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof log - 1, nullptr, log);
    *error = std::string(names.program) + " does not link: " + log;
    glDeleteProgram(program);
    return 0;
}

}  // namespace lorimo::platform
