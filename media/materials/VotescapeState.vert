#version 120
// Hands on the position in the state's own plane and the texture coordinates, in one
// varying: a software rasteriser pays for every interpolated component. A state's vertices
// all lie in its z = 0 plane (object space), so x and y are the whole position.
uniform mat4 worldViewProj;

varying vec4 place; // xy: object-space position, zw: texture coordinates

void main()
{
    gl_Position = worldViewProj * gl_Vertex;
    place = vec4(gl_Vertex.xy, gl_MultiTexCoord0.xy);
}
