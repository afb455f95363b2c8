#version 120
// A state's name: a quad over the state with the name's picture. The name shows only where
// its capitals are at least 8 pixels tall on the screen (the camera looks straight down, so
// its height over the quad gives the scale), fading in over the next pixel, and at most 8%
// of the picture's height: a neighbour's name seen from the close-up of a much smaller state
// would cover the picture. Lifted a fraction of a pixel towards the camera, over the
// state's fill and outline.
uniform mat4 worldViewProj;
uniform vec4 cameraPosition; // object space
uniform float viewportHeight;
uniform vec4 label;          // x: capital height in map units

varying vec3 lettering;      // xy: texture coordinates, z: how much of the name shows

const float kHalfFieldOfViewTan = 0.41421356;
const float kSmallestCapitals = 8.0; // pixels
const float kLargestCapitals = 0.08; // of the picture's height

void main()
{
    float unitsPerPixel = 2.0 * kHalfFieldOfViewTan * max(cameraPosition.z - gl_Vertex.z, 1e-3) / viewportHeight;
    vec4 position = gl_Vertex;
    position.z += 0.6 * unitsPerPixel;
    gl_Position = worldViewProj * position;
    float capitals = label.x / unitsPerPixel;
    float small = clamp(capitals - kSmallestCapitals, 0.0, 1.0);
    float large = clamp((kLargestCapitals * viewportHeight - capitals) / (0.01 * viewportHeight), 0.0, 1.0);
    lettering = vec3(gl_MultiTexCoord0.xy, small * large);
}
