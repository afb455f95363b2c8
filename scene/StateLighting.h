// Lights each state, per frame: picks the spotlights whose pool meets the state, hands the
// state program their figures (scene/LightPools) and picks the lighting technique with room
// for just those lights. A software rasteriser runs every pixel through every light slot of a
// program, and most states lie outside every pool; the state materials' first technique
// ("lights8") has eight slots, "lights0" to "lights4" none to four, for the same picture
// (media/materials/VotescapeState.frag).
#pragma once

#include <cstddef>

namespace Ogre
{
class AxisAlignedBox;
class Renderable;
class SceneManager;
} // namespace Ogre

// The state fill's custom parameters that carry its lights: the ramp of light i at
// kFirstPoolParameter + i (eight of them), then the shapes of lights 2k and 2k + 1 together
// (a, b, a, b) at kFirstShapeParameter + k (four). The fill's colours come before them
// (scene/StateEntity).
constexpr size_t kFirstPoolParameter = 3;
constexpr size_t kFirstShapeParameter = kFirstPoolParameter + 8;

// Hooks the lighting into the scene manager's render queue. Window thread, after the scene
// manager exists; the hook lives as long as the process and holds nothing of the scene.
void InstallStateLighting(Ogre::SceneManager* sceneManager);

// Tells the lighting where a state's fill lies in its own coordinates, so that it hands the
// fill only the lights whose pools meet that extent (the engine's own test, against the
// state's bounding sphere, hands a large state in a close-up lights whose pools lie beside
// it, each costing every pixel of the state). Window thread.
void SetStateExtent(Ogre::Renderable* fill, const Ogre::AxisAlignedBox& extent);
