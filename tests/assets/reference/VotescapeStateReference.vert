#version 120
// Reference (see VotescapeStateReference.frag). Hands the view-space position and normal
// on, so that the fragment program lights per pixel.
uniform mat4 worldViewProj;
uniform mat4 worldView;

varying vec3 viewPosition;
varying vec3 viewNormal;

void main()
{
    gl_Position = worldViewProj * gl_Vertex;
    viewPosition = (worldView * gl_Vertex).xyz;
    // Every vertex of a state has the same normal, so it stays unit length when
    // interpolated and the fragment program need not normalise it.
    viewNormal = normalize(mat3(worldView) * gl_Normal);
}
