// One state of the map as the engine draws it.
#pragma once

#include "platform/win32.h"

namespace Ogre
{
class Root;
class SceneNode;
}
struct IStateData;

struct IStateEntity : IUnknown
{
    virtual HRESULT GetSceneNode(Ogre::SceneNode** node) = 0;
    virtual HRESULT GetCenterX(int* x) = 0;
    virtual HRESULT GetCenterY(int* y) = 0;
    virtual HRESULT GetStateData(IStateData** state) = 0;
    virtual void Update(float seconds) = 0;
    virtual void FlyAway(int sx, int sy) = 0;
    virtual void FlyBack() = 0;
    // The bounding box of the state's outline in map units.
    virtual HRESULT GetBounds(int* left, int* bottom, int* right, int* top) = 0;
    // How the state is drawn while the map shows one state: brightness 1 is its own colours
    // (lower dims it); a marked state is outlined in white.
    virtual void SetLook(float brightness, bool marked) = 0;
    // The state's record from a newer document of the same map: its figures are shown from now
    // on, its geometry stays the one the state was built with. When its figures changed, its
    // colours move to the new ones with a pulse as Update goes on.
    virtual void ChangeStateData(IStateData* state, bool figuresChanged) = 0;

protected:
    virtual ~IStateEntity() = default;
};

// Window thread, with the scene manager "VotescapeSceneMgr" created on root.
HRESULT CreateStateEntity(Ogre::Root* root, IStateData* state, IStateEntity** entity);
