// Bands along a state's outline: the outline every state draws just inside its edge, and the
// mark around the state being shown. The outline is found from the state's triangles (the
// edges that belong to one triangle only); each band vertex lies on it and carries, as its
// normal, how far along the edge's inward normal the band's vertex program moves it, in
// widths of the band (VotescapeBand.vert), so that the band keeps its width in pixels however
// near the camera is. Window thread.
#pragma once

#include <vector>

#include <OgreManualObject.h>

struct SBandPoint
{
    float x = 0, y = 0;
};

struct SBandTriangle
{
    int a = 0, b = 0, c = 0;
};

// The edges of the outline, each from one point to the next with the state on its left
// (triangles wound anticlockwise, as in the geometry document).
struct SOutlineEdge
{
    int from = 0, to = 0;
};
std::vector<SOutlineEdge> OutlineEdges(const std::vector<SBandTriangle>& triangles);

// Adds one section with the material, a band from `from` to `to` widths along the inward
// normal (0 to 1: just inside the edge; -0.5 to 0.5: centred on it), joined at the corners.
// Returns the section; null when there was no outline to draw.
Ogre::ManualObject::ManualObjectSection* AddBand(Ogre::ManualObject& object, const char* material, const std::vector<SBandPoint>& points,
             const std::vector<SOutlineEdge>& edges, float from, float to);
