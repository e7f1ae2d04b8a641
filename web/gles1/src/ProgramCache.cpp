#include "ProgramCache.h"

#include "ShaderSource.h"

#include <GLES3/gl3.h>

#include <cstdio>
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
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "es1: generated shader did not compile: %s\n%s\n", log, source.c_str());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLint Location(GLuint program, const std::string& name)
{
    return glGetUniformLocation(program, name.c_str());
}

}  // namespace

ProgramCache::~ProgramCache()
{
    DestroyAll();
}

const CachedProgram* ProgramCache::Find(const ShaderKey& key)
{
    if (lastFound < programs.size() && programs[lastFound].key == key) {
        return &programs[lastFound];
    }
    for (size_t index = 0; index < programs.size(); ++index) {
        if (programs[index].key == key) {
            lastFound = index;
            return &programs[index];
        }
    }
    return Link(key);
}

const CachedProgram* ProgramCache::Link(const ShaderKey& key)
{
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
    if (vertex != 0) glDeleteShader(vertex);
    if (fragment != 0) glDeleteShader(fragment);
    if (program == 0) {
        return nullptr;
    }

    CachedProgram cached;
    cached.key = key;
    cached.program = program;
    ProgramUniforms& u = cached.uniforms;
    u.modelView = Location(program, "uModelView");
    u.projection = Location(program, "uProjection");
    u.normalMatrix = Location(program, "uNormalMatrix");
    u.rescale = Location(program, "uRescale");
    u.pointSize = Location(program, "uPointSize");
    for (int unit = 0; unit < kTextureUnitCount; ++unit) {
        const std::string suffix = std::to_string(unit);
        u.textureMatrix[static_cast<size_t>(unit)] = Location(program, "uTextureMatrix" + suffix);
        u.sampler[static_cast<size_t>(unit)] = Location(program, "uTexture" + suffix);
        u.envColor[static_cast<size_t>(unit)] = Location(program, "uEnvColor" + suffix);
    }
    u.materialAmbient = Location(program, "uMaterialAmbient");
    u.materialDiffuse = Location(program, "uMaterialDiffuse");
    u.materialSpecular = Location(program, "uMaterialSpecular");
    u.materialEmission = Location(program, "uMaterialEmission");
    u.shininess = Location(program, "uShininess");
    u.modelAmbient = Location(program, "uModelAmbient");
    for (int light = 0; light < kLightCount; ++light) {
        const std::string prefix = "uLights[" + std::to_string(light) + "].";
        LightUniforms& l = u.lights[static_cast<size_t>(light)];
        l.ambient = Location(program, prefix + "ambient");
        l.diffuse = Location(program, prefix + "diffuse");
        l.specular = Location(program, prefix + "specular");
        l.position = Location(program, prefix + "position");
        l.spotDirection = Location(program, prefix + "spotDirection");
        l.spotExponent = Location(program, prefix + "spotExponent");
        l.spotCosCutoff = Location(program, prefix + "spotCosCutoff");
        l.attenuation = Location(program, prefix + "attenuation");
    }
    u.fogColor = Location(program, "uFogColor");
    u.fog = Location(program, "uFog");
    u.alphaRef = Location(program, "uAlphaRef");

    glUseProgram(program);
    for (int unit = 0; unit < kTextureUnitCount; ++unit) {
        if (u.sampler[static_cast<size_t>(unit)] >= 0) {
            glUniform1i(u.sampler[static_cast<size_t>(unit)], unit);
        }
    }
    programs.push_back(cached);
    lastFound = programs.size() - 1;
    return &programs.back();
}

void ProgramCache::DestroyAll()
{
    for (const CachedProgram& cached : programs) {
        glDeleteProgram(cached.program);
    }
    programs.clear();
    lastFound = 0;
}

}  // namespace es1
