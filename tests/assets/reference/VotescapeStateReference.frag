#version 120
// Reference: the general per-pixel lighting the states shipped with before the in-plane
// evaluation, kept to compare pictures and cost against.
// Diffuse lighting per pixel from eight spotlights, with the cone of the fixed-function
// model (falloff 1), modulating the state's texture. Kept to few operations without
// branches: a software rasteriser runs every pixel through every light, used or not.
// Lights the pass does not use are black and add nothing. Only spotlights are handled,
// and without attenuation: the scene has no other lights, and its spots do not fade.
uniform sampler2D stateMap;
uniform vec4 fillColour;             // the material's colours, as the shipped program has them
uniform vec4 paleColour;
uniform vec4 inkColour;
uniform vec4 narrow;                 // x: 1 for a narrow lead
uniform vec4 lightPosition[8];       // view space
uniform vec4 lightDirection[8];      // view space, unit length
uniform vec4 lightDiffuse[8];
uniform vec4 spotParams[8];          // cos(inner/2), cos(outer/2), falloff, 1

varying vec3 viewPosition;
varying vec3 viewNormal;
varying vec2 texCoord;

void main()
{
    vec3 light = vec3(0.0);
    for (int i = 0; i < 8; ++i)
    {
        vec3 v = lightPosition[i].xyz - viewPosition;
        float inv = inversesqrt(max(dot(v, v), 1e-8));
        float facing = max(dot(viewNormal, v), 0.0) * inv;
        float rho = -dot(lightDirection[i].xyz, v) * inv;
        vec4 sp = spotParams[i];
        float cone = clamp((rho - sp.y) / max(sp.x - sp.y, 1e-4), 0.0, 1.0);
        light += lightDiffuse[i].rgb * (facing * cone);
    }
    // The states' colouring: mask to fill and ink, brightened within the hue.
    vec3 fill = mix(fillColour.rgb, paleColour.rgb, clamp(narrow.x, 0.0, 1.0));
    // Light moves the fill towards the brightest colour of its hue (the same colour scaled
    // until a channel is full), never past it; ink stays ink, so names only gain contrast.
    vec3 brightest = fill / max(max(fill.r, max(fill.g, fill.b)), 1e-3);
    float lit = 1.0 - exp(-1.5 * dot(light, vec3(1.0 / 3.0)));
    vec3 colour = mix(inkColour.rgb, mix(fill, brightest, lit), texture2D(stateMap, texCoord).r);
    gl_FragColor = vec4(colour, 1.0);
}
