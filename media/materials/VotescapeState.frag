#version 120
// A state's colour per pixel: its fill, brightened by the spotlights whose pools reach it.
//
// Light moves the fill towards the colour its kind of lead has under full light (chosen so
// that a lit state still reads as its kind of lead): each light leaves a share of the fill,
// exp(-gain * light), and several lights the product of their shares. The scene works out
// each pool's figures per state and frame in the state's own plane (scene/LightPools,
// scene/StateLighting): a ramp t, linear in x, y and x^2 + y^2, that runs from 0 at the rim
// of the pool to 1 under its inner cone, and the light's share 1 + t (a + b t), the
// spotlight's cone and the gain fitted in a few operations. The scene hands both colours
// over per state, with the state's brightness (lower while another state is being shown).
//
// LIGHTS (0, 1, 2, 4 or 8) is the number of light slots this variant evaluates: the scene
// picks the variant with room for the pools that meet the state, so a state outside every
// pool pays for no light. No branches and no loop: on a software rasteriser control flow
// costs more than the light it would skip, and so does every operation on the uniforms,
// which it repeats for every pixel.
#ifndef LIGHTS
#define LIGHTS 8
#endif
uniform vec4 fill; // unlit (custom parameter 0)
uniform vec4 lit;  // under full light (custom parameter 1)
uniform vec4 look; // x: brightness (custom parameter 2)
// Per light slot i its ramp (custom parameter 3 + i); per two slots their a, b, a, b
// (custom parameter 11 + i / 2). Slots without a light have zeros.
#if LIGHTS > 0
uniform vec4 pool0;
uniform vec4 shape01;
#endif
#if LIGHTS > 1
uniform vec4 pool1;
#endif
#if LIGHTS > 2
uniform vec4 pool2;
uniform vec4 pool3;
uniform vec4 shape23;
#endif
#if LIGHTS > 4
uniform vec4 pool4;
uniform vec4 pool5;
uniform vec4 pool6;
uniform vec4 pool7;
uniform vec4 shape45;
uniform vec4 shape67;
#endif

varying vec2 place; // object-space position

#define POOL(ramp, a, b)                                                                      \
    {                                                                                         \
        float t = clamp(ramp.x * place.x + (ramp.y * place.y + (ramp.z * square + ramp.w)), \
                        0.0, 1.0);                                                           \
        stay *= 1.0 + t * (a + b * t);                                                        \
    }

void main()
{
    float stay = 1.0; // the share of the fill
#if LIGHTS > 0
    float square = dot(place, place);
    POOL(pool0, shape01.x, shape01.y)
#endif
#if LIGHTS > 1
    POOL(pool1, shape01.z, shape01.w)
#endif
#if LIGHTS > 2
    POOL(pool2, shape23.x, shape23.y)
    POOL(pool3, shape23.z, shape23.w)
#endif
#if LIGHTS > 4
    POOL(pool4, shape45.x, shape45.y)
    POOL(pool5, shape45.z, shape45.w)
    POOL(pool6, shape67.x, shape67.y)
    POOL(pool7, shape67.z, shape67.w)
#endif
    gl_FragColor = vec4(mix(lit.rgb, fill.rgb, stay) * look.x, 1.0);
}
