// Lights, the light model, the material, fog, and the current colour, normal and
// texture coordinates.
#include "EntryCommon.h"

#include <cmath>

using es1::FromFixed;
using es1::Vec4;

namespace {

// Converts the first count values and leaves the rest at 0, so three values give a vector whose w
// is 0. The count must not exceed 4, the size of the result; nothing here checks it.
Vec4 FixedVector(const GLfixed* v, int count)
{
    Vec4 result{0.0f, 0.0f, 0.0f, 0.0f};
    for (int index = 0; index < count; ++index) result[static_cast<size_t>(index)] = FromFixed(v[index]);
    return result;
}

// Parameters of more than one value, which SetLight accepts from the vector entry point alone.
bool IsVectorLightParameter(GLenum pname)
{
    return pname == GL_AMBIENT || pname == GL_DIFFUSE || pname == GL_SPECULAR || pname == GL_POSITION ||
           pname == GL_SPOT_DIRECTION;
}

bool IsScalarLightParameter(GLenum pname)
{
    return pname == GL_SPOT_EXPONENT || pname == GL_SPOT_CUTOFF || pname == GL_CONSTANT_ATTENUATION ||
           pname == GL_LINEAR_ATTENUATION || pname == GL_QUADRATIC_ATTENUATION;
}

// Relies on SetLight having checked pname: whatever is neither exponent nor cutoff is
// range-checked as an attenuation. A value out of range records an error and leaves the light's
// old value in place.
void SetScalarLight(Es1Context& c, es1::LightState& light, GLenum pname, float value)
{
    switch (pname) {
    case GL_SPOT_EXPONENT:
        if (value < 0.0f || value > 128.0f) return c.SetError(GL_INVALID_VALUE);
        light.spotExponent = value;
        return;
    case GL_SPOT_CUTOFF:
        // 0 to 90 or exactly 180, so 120 is an error. UploadLight makes the same exact comparison
        // with 180 to tell a light that is no spot.
        if ((value < 0.0f || value > 90.0f) && value != 180.0f) return c.SetError(GL_INVALID_VALUE);
        light.spotCutoff = value;
        return;
    default: break;
    }
    if (value < 0.0f) return c.SetError(GL_INVALID_VALUE);
    if (pname == GL_CONSTANT_ATTENUATION) light.constantAttenuation = value;
    if (pname == GL_LINEAR_ATTENUATION) light.linearAttenuation = value;
    if (pname == GL_QUADRATIC_ATTENUATION) light.quadraticAttenuation = value;
}

// Serves both entry points. The scalar one passes the address of its single argument, so vector
// parameters must be turned down before FixedVector would read past it.
void SetLight(GLenum lightName, GLenum pname, const GLfixed* params, bool vectorForm)
{
    // Draws kept back hold their key and modelview but no light values, which SetUniforms reads
    // when they are sent; they have to go before the light changes.
    ES1_CONTEXT_OR_RETURN();
    if (lightName < GL_LIGHT0 || lightName >= GL_LIGHT0 + es1::kLightCount) return c->SetError(GL_INVALID_ENUM);
    const bool vector = IsVectorLightParameter(pname);
    if (!(IsScalarLightParameter(pname) || (vector && vectorForm))) return c->SetError(GL_INVALID_ENUM);
    if (params == nullptr) return;
    es1::LightState& light = c->lighting.lights[lightName - GL_LIGHT0];
    // The light's values are uniforms and not part of the shader key, so its own group is marked
    // and the key stays. This comes before the range checks; after a rejected value the setters
    // find nothing new to upload.
    c->Changed(es1::group::kLight0 + (lightName - GL_LIGHT0));
    if (!vector) return SetScalarLight(*c, light, pname, FromFixed(params[0]));
    const es1::Matrix4& modelView = c->modelView.Top();
    switch (pname) {
    case GL_AMBIENT: light.ambient = FixedVector(params, 4); break;
    case GL_DIFFUSE: light.diffuse = FixedVector(params, 4); break;
    case GL_SPECULAR: light.specular = FixedVector(params, 4); break;
    // Positions and directions are kept in eye space, under the modelview of the moment.
    case GL_POSITION: light.position = modelView.Transform(FixedVector(params, 4)); break;
    // Only GL_SPOT_DIRECTION gets here. With w at 0 the modelview's translation drops out: under a
    // move by (0, 0, -5) the direction (0, 0, -1) stays as it is, while a position (0, 0, 0, 1)
    // becomes (0, 0, -5, 1).
    default: {
        Vec4 direction = FixedVector(params, 3);
        direction[3] = 0.0f;
        const Vec4 eye = modelView.Transform(direction);
        // Kept at whatever length the modelview gives it; UploadLight scales it to unit length.
        light.spotDirection = {eye[0], eye[1], eye[2]};
        break;
    }
    }
}

void SetMaterial(GLenum face, GLenum pname, const GLfixed* params, bool vectorForm)
{
    ES1_CONTEXT_OR_RETURN();
    // One material serves both faces, so naming a single face is an error.
    if (face != GL_FRONT_AND_BACK) return c->SetError(GL_INVALID_ENUM);
    const bool vector = pname == GL_AMBIENT || pname == GL_DIFFUSE || pname == GL_SPECULAR ||
                        pname == GL_EMISSION || pname == GL_AMBIENT_AND_DIFFUSE;
    if (!(pname == GL_SHININESS || (vector && vectorForm))) return c->SetError(GL_INVALID_ENUM);
    if (params == nullptr) return;
    es1::MaterialState& material = c->lighting.material;
    c->Changed(es1::group::kMaterial);
    if (pname == GL_SHININESS) {
        const float value = FromFixed(params[0]);
        if (value < 0.0f || value > 128.0f) return c->SetError(GL_INVALID_VALUE);
        material.shininess = value;
        return;
    }
    const Vec4 value = FixedVector(params, 4);
    // GL_AMBIENT_AND_DIFFUSE passes this test and the next, so that one call writes both colours.
    if (pname == GL_AMBIENT || pname == GL_AMBIENT_AND_DIFFUSE) material.ambient = value;
    if (pname == GL_DIFFUSE || pname == GL_AMBIENT_AND_DIFFUSE) material.diffuse = value;
    if (pname == GL_SPECULAR) material.specular = value;
    if (pname == GL_EMISSION) material.emission = value;
}

void SetLightModel(GLenum pname, const GLfixed* params, bool vectorForm)
{
    ES1_CONTEXT_OR_RETURN();
    if (!(pname == GL_LIGHT_MODEL_TWO_SIDE || (pname == GL_LIGHT_MODEL_AMBIENT && vectorForm))) {
        return c->SetError(GL_INVALID_ENUM);
    }
    if (params == nullptr) return;
    if (pname == GL_LIGHT_MODEL_TWO_SIDE) {
        c->lighting.twoSide = params[0] != 0;
        // Two-sided lighting is a field of the shader key, so the key must be built again before
        // the next draw.
        c->KeyChanged();
    } else {
        c->lighting.modelAmbient = FixedVector(params, 4);
        // SetUniforms uploads the model's ambient colour together with the material, hence the
        // material's group.
        c->Changed(es1::group::kMaterial);
    }
}

// Parameters that are unknown, or that need the vector form and lack it, break out of the switch
// to the error at its end; accepted ones return from inside it.
void SetFog(GLenum pname, const GLfixed* params, bool vectorForm)
{
    ES1_CONTEXT_OR_RETURN();
    if (params == nullptr) return;
    c->Changed(es1::group::kFog);
    switch (pname) {
    case GL_FOG_MODE: {
        // Enums pass through the fixed-point form as their plain values.
        const GLenum mode = static_cast<GLenum>(params[0]);
        if (mode != GL_LINEAR && mode != GL_EXP && mode != GL_EXP2) return c->SetError(GL_INVALID_ENUM);
        c->fog.mode = mode;
        // The mode selects shader code through the key, whereas density, start, end and colour are
        // only uniforms.
        c->KeyChanged();
        return;
    }
    case GL_FOG_DENSITY: {
        const float density = FromFixed(params[0]);
        if (density < 0.0f) return c->SetError(GL_INVALID_VALUE);
        c->fog.density = density;
        return;
    }
    case GL_FOG_START: c->fog.start = FromFixed(params[0]); return;
    case GL_FOG_END: c->fog.end = FromFixed(params[0]); return;
    case GL_FOG_COLOR:
        if (!vectorForm) break;
        c->fog.color = FixedVector(params, 4);
        // Clamped when set, so 1.5 is stored as 1 and -0.25 as 0.
        for (float& channel : c->fog.color) channel = channel < 0.0f ? 0.0f : (channel > 1.0f ? 1.0f : channel);
        return;
    default: break;
    }
    c->SetError(GL_INVALID_ENUM);
}

}  // namespace

extern "C" {

void es1_glLightx(GLenum light, GLenum pname, GLfixed param)
{
    SetLight(light, pname, &param, false);
}

void es1_glLightxv(GLenum light, GLenum pname, const GLfixed* params)
{
    SetLight(light, pname, params, true);
}

void es1_glLightModelx(GLenum pname, GLfixed param)
{
    SetLightModel(pname, &param, false);
}

void es1_glLightModelxv(GLenum pname, const GLfixed* params)
{
    SetLightModel(pname, params, true);
}

void es1_glMaterialx(GLenum face, GLenum pname, GLfixed param)
{
    SetMaterial(face, pname, &param, false);
}

void es1_glMaterialxv(GLenum face, GLenum pname, const GLfixed* params)
{
    SetMaterial(face, pname, params, true);
}

void es1_glFogx(GLenum pname, GLfixed param)
{
    SetFog(pname, &param, false);
}

void es1_glFogxv(GLenum pname, const GLfixed* params)
{
    SetFog(pname, params, true);
}

// Draws kept back can go on waiting: a constant colour is staged with their vertices, so a new one
// affects later draws only. The assignment comes first so that TrackColorMaterial runs with the
// new colour in place.
void es1_glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    ES1_CONTEXT_KEEPING_DRAWS_OR_RETURN();
    c->currentColor = {red, green, blue, alpha};
    c->TrackColorMaterial();
}

void es1_glColor4x(GLfixed red, GLfixed green, GLfixed blue, GLfixed alpha)
{
    es1_glColor4f(FromFixed(red), FromFixed(green), FromFixed(blue), FromFixed(alpha));
}

void es1_glNormal3x(GLfixed nx, GLfixed ny, GLfixed nz)
{
    ES1_CONTEXT_KEEPING_DRAWS_OR_RETURN();
    // Read by Setup for lit draws while the normal array is off; stored without normalising.
    c->currentNormal = {FromFixed(nx), FromFixed(ny), FromFixed(nz)};
}

void es1_glMultiTexCoord4x(GLenum texture, GLfixed s, GLfixed t, GLfixed r, GLfixed q)
{
    ES1_CONTEXT_KEEPING_DRAWS_OR_RETURN();
    const int unit = es1::TextureUnitIndex(texture);
    // A negative index means the name is no usable unit, and must be caught before the cast to
    // size_t makes it huge.
    if (unit < 0) return c->SetError(GL_INVALID_ENUM);
    c->units[static_cast<size_t>(unit)].currentTexCoord = {FromFixed(s), FromFixed(t), FromFixed(r), FromFixed(q)};
}

}  // extern "C"
