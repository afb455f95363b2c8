#version 120
// Reference: the general per-pixel lighting the states shipped with before the in-plane
// evaluation, kept to compare pictures and cost against.
// Diffuse lighting per pixel from eight spotlights, with the cone of the fixed-function
// model (falloff 1), bringing the state's fill towards its lit colour. Kept to few
// operations without branches: a software rasteriser runs every pixel through every light,
// used or not.
// Lights the pass does not use are black and add nothing. Only spotlights are handled,
// and without attenuation: the scene has no other lights, and its spots do not fade.
uniform vec4 fill;                   // the state's colours, as the shipped program has them
uniform vec4 lit;
uniform vec4 look;                   // x: brightness
uniform vec4 lightPosition[8];       // view space
uniform vec4 lightDirection[8];      // view space, unit length
uniform vec4 lightDiffuse[8];
uniform vec4 spotParams[8];          // cos(inner/2), cos(outer/2), falloff, 1

varying vec3 viewPosition;
varying vec3 viewNormal;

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
    // Light moves the fill towards the lit colour; the brightness dims it.
    float amount = 1.0 - exp(-1.5 * dot(light, vec3(1.0 / 3.0)));
    gl_FragColor = vec4(mix(fill.rgb, lit.rgb, amount) * look.x, 1.0);
}
