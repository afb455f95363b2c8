#version 120
// Diffuse lighting per pixel from up to eight lights, with the spotlight cone and
// attenuation of the fixed-function model, modulating the state's texture.
uniform sampler2D stateMap;
uniform vec4 ambientColour;          // scene ambient times the material's ambient
uniform vec4 diffuseColour;          // the material's diffuse: the party colour
uniform float lightCount;
uniform vec4 lightPosition[8];       // view space; w = 0 for directional lights
uniform vec4 lightDirection[8];      // view space
uniform vec4 lightDiffuse[8];
uniform vec4 lightAttenuation[8];    // range, constant, linear, quadratic
uniform vec4 spotParams[8];          // cos(inner/2), cos(outer/2), falloff, 1; (1, 0, 0, 1) if not a spot
uniform float sheen;                 // share of the light reflected whatever the colour

varying vec3 viewPosition;
varying vec3 viewNormal;
varying vec2 texCoord;

void main()
{
    vec3 normal = normalize(viewNormal);
    vec3 lit = ambientColour.rgb;
    for (int i = 0; i < 8; ++i)
    {
        if (float(i) >= lightCount)
            break;
        vec3 toLight = lightPosition[i].xyz - viewPosition * lightPosition[i].w;
        float distance = length(toLight);
        vec3 l = toLight / max(distance, 0.0001);
        float diffuse = max(dot(normal, l), 0.0);
        if (diffuse <= 0.0)
            continue;

        float attenuation = 1.0;
        if (lightPosition[i].w != 0.0)
        {
            vec4 att = lightAttenuation[i];
            if (distance > att.x)
                continue;
            attenuation = 1.0 / max(att.y + att.z * distance + att.w * distance * distance, 0.0001);
        }

        float spot = 1.0;
        vec4 sp = spotParams[i];
        if (sp.x - sp.y > 0.0 && sp.z > 0.0 && !(sp.x == 1.0 && sp.y == 0.0))
        {
            float rho = dot(-l, normalize(lightDirection[i].xyz));
            spot = pow(clamp((rho - sp.y) / (sp.x - sp.y), 0.0, 1.0), sp.z);
        }
        // White light on coloured paper: mostly the paper's colour, a little white, so
        // pools show as well on dark blue as on red.
        lit += (diffuseColour.rgb + vec3(sheen)) * lightDiffuse[i].rgb * (diffuse * attenuation * spot);
    }
    vec4 texel = texture2D(stateMap, texCoord);
    gl_FragColor = vec4(texel.rgb * min(lit, vec3(1.0)), diffuseColour.a * texel.a);
}
