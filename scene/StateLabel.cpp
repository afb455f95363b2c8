/*
 * Builds a label's quad as four corners and two triangles, with the texture's full 0 to 1 range
 * across it.
 */
#include "scene/StateLabel.h"

Ogre::ManualObject::ManualObjectSection* AddLabel(Ogre::ManualObject& object, const char* material, const SLabelPlace& place, double centreX,
              double centreY)
{
    // The centre is subtracted in double before narrowing to float, which keeps small offsets from
    // large coordinates exact.
    const float left = float(place.left - centreX), right = float(place.right - centreX);
    const float top = float(place.top - centreY), bottom = float(place.bottom - centreY);
    object.begin(material, Ogre::RenderOperation::OT_TRIANGLE_LIST);
    object.position(left, top, 0);
    object.textureCoord(0.0f, 0.0f);
    object.position(right, top, 0);
    object.textureCoord(1.0f, 0.0f);
    object.position(right, bottom, 0);
    object.textureCoord(1.0f, 1.0f);
    object.position(left, bottom, 0);
    object.textureCoord(0.0f, 1.0f);
    object.triangle(0, 2, 1);
    object.triangle(0, 3, 2);
    return object.end();
}
