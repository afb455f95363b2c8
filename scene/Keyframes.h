// Keyframes as every animation of the scene writes them: on whole seconds, translation only,
// as an absolute position (each animated node's initial state is the origin).
#pragma once

#include <OgreAnimationTrack.h>
#include <OgreKeyFrame.h>

inline void AddTranslationKey(Ogre::NodeAnimationTrack* track, int second, float x, float y, float z)
{
    track->createNodeKeyFrame((Ogre::Real)second)->setTranslate(Ogre::Vector3(x, y, z));
}
