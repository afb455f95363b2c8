#version 120
// Hands on the position in the state's own plane: a state's vertices all lie in its z = 0
// plane (object space), so x and y are the whole position.
uniform mat4 worldViewProj;

varying vec2 place; // object-space position

void main()
{
    gl_Position = worldViewProj * gl_Vertex;
    place = gl_Vertex.xy;
}
