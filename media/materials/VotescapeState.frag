#version 120
// A state's colour per pixel: its mask texture turned into fill and ink, brightened by the
// spotlights that reach the state.
//
// The scene's spotlights shine straight down (-z) and a state lies flat in its own z = 0
// plane, also while it flies. For a light at height h over that plane and a point r away
// from the foot of the light, the angle of incidence and the angle off the spot's axis are
// one angle, cos = h / sqrt(r^2 + h^2): one reciprocal square root gives both the facing
// term and the fixed-function cone (falloff 1), the figures the general model gives for
// this scene. A light under the plane (h < 0) gives a negative cosine, so no light.
//
// Light brightens the fill within its hue: it moves towards the fill scaled up until one
// channel is full, and no further, so a lit red stays red and a lit blue blue, never washed
// to white or grey; the more light, the closer (1 - exp(-gain * light)).
//
// LIGHTS (0 to 8) is the number of light slots this variant evaluates: the engine hands
// over only the lights whose cone reaches the state's bounds, and the scene picks the
// variant with room for them (scene/StateLighting), so a state outside every pool pays for
// no light. No branches and no loop that survives compilation: on a software rasteriser
// control flow costs more than the light it would skip.
#ifndef LIGHTS
#define LIGHTS 8
#endif
uniform sampler2D stateMap;
uniform vec4 fillColour;             // a clear lead's fill, from the material
uniform vec4 paleColour;             // a narrow lead's fill, from the material
uniform vec4 inkColour;              // outline and name, from the material
uniform vec4 narrow;                 // x: 1 for a narrow lead, 0 otherwise (custom parameter 0)
#if LIGHTS > 0
uniform vec4 lightPosition[LIGHTS];  // object space
uniform vec4 lightDiffuse[LIGHTS];   // black in slots without a light
uniform vec4 spotParams[LIGHTS];     // cos(inner/2), cos(outer/2), falloff, 1
#endif

varying vec4 place; // xy: object-space position, zw: texture coordinates

// How quickly light brings a fill towards the brightest colour of its hue.
const float kLightGain = 1.5;

void main()
{
    vec3 light = vec3(0.0);
#if LIGHTS > 0
    for (int i = 0; i < LIGHTS; ++i)
    {
        vec3 l = lightPosition[i].xyz;
        vec2 d = l.xy - place.xy;
        // The tiny term keeps a light lying in the plane from dividing by zero.
        float cosine = l.z * inversesqrt(dot(d, d) + (l.z * l.z + 1e-8));
        vec4 sp = spotParams[i];
        float cone = clamp((cosine - sp.y) / max(sp.x - sp.y, 1e-4), 0.0, 1.0);
        light += lightDiffuse[i].rgb * (cosine * cone);
    }
#endif
    vec3 fill = mix(fillColour.rgb, paleColour.rgb, clamp(narrow.x, 0.0, 1.0));
    // Light moves the fill towards the brightest colour of its hue (the same colour scaled
    // until a channel is full), never past it; ink stays ink, so names only gain contrast.
    vec3 brightest = fill / max(max(fill.r, max(fill.g, fill.b)), 1e-3);
    float lit = 1.0 - exp(-kLightGain * dot(light, vec3(1.0 / 3.0)));
    vec3 colour = mix(inkColour.rgb, mix(fill, brightest, lit), texture2D(stateMap, place.zw).r);
    gl_FragColor = vec4(colour, 1.0);
}
