#version 120
// A band along a state's outline, a constant number of pixels wide however near the camera
// is: each vertex lies on the outline and is moved along its normal (object space, scaled
// by 0, 1 or -1 by where it sits in the band) by the band's width in map units at the
// vertex's distance from the camera. The camera looks straight down, so that distance is
// its height over the vertex. The band is lifted a fraction of a pixel towards the camera,
// so that it is drawn over its state's fill in the same plane.
uniform mat4 worldViewProj;
uniform vec4 cameraPosition; // object space
uniform float viewportHeight;
uniform vec4 band;           // x: width in pixels of a 1080-line picture, y: widest in map units, z: brightness

const float kHalfFieldOfViewTan = 0.41421356;

void main()
{
    float unitsPerPixel = 2.0 * kHalfFieldOfViewTan * max(cameraPosition.z - gl_Vertex.z, 1e-3) / viewportHeight;
    vec4 position = gl_Vertex;
    // Widths are given for a 1080-line picture and follow the picture's height.
    float pixels = band.x * max(viewportHeight / 1080.0, 0.5);
    position.xy += gl_Normal.xy * min(pixels * unitsPerPixel, band.y);
    position.z += 0.3 * unitsPerPixel;
    gl_Position = worldViewProj * position;
}
