#version 120
// Reference: the general per-pixel lighting the states shipped with before the in-plane
// evaluation, kept to compare pictures and cost against.
// Diffuse lighting per pixel from eight spotlights, with the cone of the fixed-function
// model (falloff 1), modulating the state's texture. Kept to few operations without
// branches: a software rasteriser runs every pixel through every light, used or not.
// Lights the pass does not use are black and add nothing. Only spotlights are handled,
// and without attenuation: the scene has no other lights, and its spots do not fade.
uniform sampler2D stateMap;
uniform vec4 ambientColour;          // scene ambient times the material's ambient
uniform vec4 diffuseColour;          // the material's diffuse: the party colour
uniform vec4 lightPosition[8];       // view space
uniform vec4 lightDirection[8];      // view space, unit length
uniform vec4 lightDiffuse[8];
uniform vec4 spotParams[8];          // cos(inner/2), cos(outer/2), falloff, 1
uniform float sheen;                 // share of the light reflected whatever the colour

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
    // White light on coloured paper: mostly the paper's colour, a little white, so pools
    // show as well on dark blue as on red.
    vec3 paper = diffuseColour.rgb + vec3(sheen);
    vec3 lit = min(ambientColour.rgb + paper * light, vec3(1.0));
    vec4 texel = texture2D(stateMap, texCoord);
    gl_FragColor = vec4(texel.rgb * lit, diffuseColour.a * texel.a);
}
