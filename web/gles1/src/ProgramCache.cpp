/*
 * Turns shader keys into linked WebGL programs and keeps them in a map. Find returns the stored
 * program or has Link generate, compile and link one, look up its uniforms and tie its samplers to
 * their units. A failure is logged but not stored, so the same key is tried afresh at the next
 * Find. The returned pointers go into the map and hold until DestroyAll, which also runs on
 * destruction.
 */
#include "ProgramCache.h"

#include <GLES3/gl3.h>

#include <cstdio>
#include <limits>
#include <string>

namespace es1 {

namespace {

GLuint Compile(GLenum type, const std::string& source)
{
    GLuint shader = glCreateShader(type);
    if (shader == 0) {
        return 0;
    }
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        // Zeroed so that it prints as an empty string if no log is written; a longer log is cut to
        // fit.
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "es1: generated shader did not compile: %s\n%s\n", log, source.c_str());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

CachedProgram::CachedProgram()
{
    // NaN compares unequal to every value, so the first value given to a uniform, even 0, counts
    // as a change.
    const float never = std::numeric_limits<float>::quiet_NaN();
    values.fill(Vec4{never, never, never, never});
    for (auto& light : lightValues) light.fill(Vec4{never, never, never, never});
    modelView.fill(never);
}

ProgramCache::~ProgramCache()
{
    DestroyAll();
}

CachedProgram* ProgramCache::Find(const ShaderKey& key)
{
    auto found = programs.find(key);
    return found != programs.end() ? &found->second : Link(key);
}

CachedProgram* ProgramCache::Link(const ShaderKey& key)
{
    // Both shaders are compiled before either is checked, so one attempt logs the errors of both.
    GLuint vertex = Compile(GL_VERTEX_SHADER, VertexShaderSource(key));
    GLuint fragment = Compile(GL_FRAGMENT_SHADER, FragmentShaderSource(key));
    GLuint program = (vertex != 0 && fragment != 0) ? glCreateProgram() : 0;
    if (program != 0) {
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked != GL_TRUE) {
            char log[1024] = {};
            glGetProgramInfoLog(program, sizeof log, nullptr, log);
            std::fprintf(stderr, "es1: generated program did not link: %s\n", log);
            glDeleteProgram(program);
            program = 0;
        }
    }
    // Runs on success and failure alike. A shader attached to a live program is only marked for
    // deletion and goes when the program does.
    if (vertex != 0) glDeleteShader(vertex);
    if (fragment != 0) glDeleteShader(fragment);
    if (program == 0) {
        return nullptr;
    }

    CachedProgram cached;
    cached.key = key;
    cached.program = program;
    ProgramUniforms& u = cached.uniforms;
    for (size_t index = 0; index < u.global.size(); ++index) {
        // A uniform the linked program does not use gets -1, which the sampler code below tests
        // for.
        u.global[index] = glGetUniformLocation(program, kUniformNames[index].name);
    }
    for (size_t unit = 0; unit < u.unit.size(); ++unit) {
        for (size_t index = 0; index < u.unit[unit].size(); ++index) {
            u.unit[unit][index] =
                glGetUniformLocation(program, UnitUniformName(static_cast<UnitUniform>(index), static_cast<int>(unit)).c_str());
        }
    }
    for (size_t light = 0; light < u.light.size(); ++light) {
        for (size_t index = 0; index < u.light[light].size(); ++index) {
            u.light[light][index] = glGetUniformLocation(
                program, LightUniformName(static_cast<LightUniform>(index), static_cast<int>(light)).c_str());
        }
    }
    // Samplers name their units once; the caller makes the program current.
    glUseProgram(program);
    // glUniform1i writes to the program in use, so this must follow glUseProgram. The sampler of
    // unit 1 is given 1, and the value stays with the program. Link therefore leaves WebGL's
    // program changed.
    for (size_t unit = 0; unit < u.unit.size(); ++unit) {
        const GLint sampler = u.At(UnitUniform::Sampler, unit);
        if (sampler >= 0) glUniform1i(sampler, static_cast<GLint>(unit));
    }
    if (u[Uniform::Destination] >= 0) glUniform1i(u[Uniform::Destination], kDestinationUnit);
    // References to unordered_map elements survive a rehash, so pointers handed out earlier stay
    // good as programs are added.
    return &programs.emplace(key, cached).first->second;
}

// Leaves each pointer from Find dangling, including one held in PendingDraws, so draws must be
// flushed first.
void ProgramCache::DestroyAll()
{
    for (const auto& entry : programs) {
        glDeleteProgram(entry.second.program);
    }
    // Emptying the map lets the destructor run this again without deleting a program twice.
    programs.clear();
}

}  // namespace es1
