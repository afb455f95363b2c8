#version 120
// The name in its ink: the picture is white paper with the letters in black.
uniform sampler2D name;
uniform vec4 ink;   // rgb (custom parameter 0)
uniform vec4 label; // y: brightness

varying vec3 lettering;

void main()
{
    float cover = 1.0 - texture2D(name, lettering.xy).r;
    gl_FragColor = vec4(ink.rgb * label.y, cover * lettering.z);
}
