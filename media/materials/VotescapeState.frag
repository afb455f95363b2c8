#version 120
// A state's colour per pixel: its fill, brightened by the spotlights that reach the state.
//
// The scene's spotlights shine straight down (-z) and a state lies flat in its own z = 0
// plane, also while it flies. For a light at height h over that plane and a point r away
// from the foot of the light, the angle of incidence and the angle off the spot's axis are
// one angle, cos = h / sqrt(r^2 + h^2): one reciprocal square root gives both the facing
// term and the fixed-function cone (falloff 1), the figures the general model gives for
// this scene. A light under the plane (h < 0) gives a negative cosine, so no light.
//
// Light moves the fill towards the colour its kind of lead has under full light (chosen so
// that a lit state still reads as its kind of lead); the more light, the closer
// (1 - exp(-gain * light)). The scene hands both colours over per state, with the state's
// brightness (lower while another state is being shown).
//
// LIGHTS (0 to 8) is the number of light slots this variant evaluates: the engine hands
// over only the lights whose cone reaches the state's bounds, and the scene picks the
// variant with room for them (scene/StateLighting), so a state outside every pool pays for
// no light. No branches and no loop that survives compilation: on a software rasteriser
// control flow costs more than the light it would skip.
#ifndef LIGHTS
#define LIGHTS 8
#endif
uniform vec4 fill;                   // unlit (custom parameter 0)
uniform vec4 lit;                    // under full light (custom parameter 1)
uniform vec4 look;                   // x: brightness (custom parameter 2)
#if LIGHTS > 0
uniform vec4 lightPosition[LIGHTS];  // object space
uniform vec4 lightDiffuse[LIGHTS];   // black in slots without a light
uniform vec4 spotParams[LIGHTS];     // cos(inner/2), cos(outer/2), falloff, 1
#endif

varying vec2 place; // object-space position

// How quickly light brings a fill towards its lit colour.
const float kLightGain = 1.5;

void main()
{
    vec3 light = vec3(0.0);
#if LIGHTS > 0
    for (int i = 0; i < LIGHTS; ++i)
    {
        vec3 l = lightPosition[i].xyz;
        vec2 d = l.xy - place;
        // The tiny term keeps a light lying in the plane from dividing by zero.
        float cosine = l.z * inversesqrt(dot(d, d) + (l.z * l.z + 1e-8));
        vec4 sp = spotParams[i];
        float cone = clamp((cosine - sp.y) / max(sp.x - sp.y, 1e-4), 0.0, 1.0);
        light += lightDiffuse[i].rgb * (cosine * cone);
    }
#endif
    float amount = 1.0 - exp(-kLightGain * dot(light, vec3(1.0 / 3.0)));
    gl_FragColor = vec4(mix(fill.rgb, lit.rgb, amount) * look.x, 1.0);
}
