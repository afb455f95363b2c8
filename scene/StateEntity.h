// One state of the map as the engine draws it: a flat textured polygon at the centre of the
// state's outline, with an animation that lets it fall away from the map and come back.
// Window thread only.
#pragma once

#include "data/format/IStateData.h"
#include "scene/IStateEntity.h"

#include <string>

namespace Ogre
{
class Animation;
class AnimationState;
class ManualObject;
class NodeAnimationTrack;
class SceneManager;
} // namespace Ogre

class CStateEntity : public IStateEntity
{
public:
    HRESULT GetSceneNode(Ogre::SceneNode** node) override;
    HRESULT GetCenterX(int* x) override;
    HRESULT GetCenterY(int* y) override;
    HRESULT GetStateData(IStateData** state) override;
    void Update(float seconds) override;
    void FlyAway(int sx, int sy) override;
    void FlyBack() override;

    // The material a state is drawn with: who leads there, then the name with spaces turned
    // into underscores ("BlueStateNew_York").
    static std::string MaterialName(const std::string& stateName, int democratPercent, int republicanPercent);

    // Custom parameter of the state's renderable that the state materials' lighting program
    // reads as `narrow`: 1 for a narrow lead (drawn in the pale tone), 0 otherwise.
    static constexpr size_t kNarrowToneParameter = 0;

protected:
    CStateEntity() = default;
    // Releases the state record only: the engine objects stay in the scene manager until the
    // scene is torn down with the root.
    ~CStateEntity() override;

private:
    friend HRESULT CreateStateEntity(Ogre::Root*, IStateData*, IStateEntity**);

    HRESULT Create(Ogre::Root* root, IStateData* state);
    HRESULT ComputeBounds();
    HRESULT CreateObject();
    HRESULT BuildMesh(int pointCount, int triangleCount, const std::string& name);
    HRESULT CreateAnimation(const std::string& name);
    void StartFlight();

    int m_left = 10000;
    int m_top = 0;
    int m_right = 0;
    int m_bottom = 10000;
    Ogre::SceneManager* m_sceneManager = nullptr;
    Ogre::Root* m_root = nullptr;
    Ogre::SceneNode* m_node = nullptr;
    Ogre::ManualObject* m_manualObject = nullptr;
    Ogre::Animation* m_animation = nullptr;
    Ogre::NodeAnimationTrack* m_track = nullptr;
    Ogre::AnimationState* m_animationState = nullptr;
    IStateData* m_stateData = nullptr;
    int m_centerX = 0;
    int m_centerY = 0;
};
