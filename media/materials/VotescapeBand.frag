#version 120
// The band's colour, at the state's brightness.
uniform vec4 colour;
uniform vec4 band; // z: brightness

void main()
{
    gl_FragColor = vec4(colour.rgb * band.z, 1.0);
}
