// Picks, per state and frame, the lighting technique with room for just the spotlights that
// reach the state. A software rasteriser runs every pixel through every light slot of a
// program, and most states lie outside every pool; the state materials' first technique
// ("lights8") serves any number of lights, "lights0" to "lights4" give the same picture for
// at most that many (media/materials/VotescapeState.frag).
#pragma once

namespace Ogre
{
class SceneManager;
}

// Hooks the choice into the scene manager's render queue. Window thread, after the scene
// manager exists; the hook lives as long as the process and holds nothing.
void InstallStateLighting(Ogre::SceneManager* sceneManager);
