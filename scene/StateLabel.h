// A state's name as the engine draws it: a quad over the state with the name's picture, the
// state's texture, where its texture points put it (scene/LabelPlace). The label's vertex
// program shows the name only where its capitals are 8 pixels or more on the screen
// (VotescapeLabel.vert). Window thread.
#pragma once

#include "scene/LabelPlace.h"

#include <OgreManualObject.h>

// Adds the quad as one section with the material, relative to the state's centre; returns
// the section.
Ogre::ManualObject::ManualObjectSection* AddLabel(Ogre::ManualObject& object, const char* material,
                                                  const SLabelPlace& place, double centreX, double centreY);
