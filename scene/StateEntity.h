// One state of the map as the engine draws it: a flat textured polygon at the centre of the
// state's outline, with an animation that lets it fall away from the map and come back.
// Window thread only.
#pragma once

#include "data/format/IStateData.h"
#include "scene/IStateEntity.h"

#include <string>

#include <OgreManualObject.h>

#include "scene/Palette.h"
#include "scene/Transition.h"

namespace Ogre
{
class Animation;
class AnimationState;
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
    HRESULT GetBounds(int* left, int* bottom, int* right, int* top) override;
    void SetLook(float brightness, bool marked) override;
    void ChangeStateData(IStateData* state, bool figuresChanged) override;

    // The material a state is drawn with: who leads there, then the name with spaces turned
    // into underscores ("BlueStateNew_York").
    static std::string MaterialName(const std::string& stateName, int democratPercent, int republicanPercent);

    // The material of the state's name: "StateLabel" followed by the name with spaces turned
    // into underscores. Its texture is the state's texture.
    static std::string LabelMaterialName(const std::string& stateName);

    // Custom parameters of the state's renderables that their programs read: the fill's
    // unlit and lit colours and its look (x: brightness); the bands' width and brightness; the
    // label's ink and its capitals and brightness.
    static constexpr size_t kFillParameter = 0;
    static constexpr size_t kLitParameter = 1;
    static constexpr size_t kLookParameter = 2;
    static constexpr size_t kBandParameter = 0;
    static constexpr size_t kInkParameter = 0;
    static constexpr size_t kLabelParameter = 1;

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
    // The colours of a kind of lead on the fill (both programs) and the name.
    void ShowColours(const SCategoryLook& look);
    // The brightness a change under way adds (1 when none).
    float Pulse() const;
    // The outline, the mark and the name, on the state's node (after the mesh).
    void AddDecorations(const std::string& objectName, const std::string& name);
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
    // The parts the state's look changes; a null section was not drawn (no outline in the
    // triangles, no name placed by the texture points).
    Ogre::ManualObject::ManualObjectSection* m_fill = nullptr;
    Ogre::ManualObject::ManualObjectSection* m_outline = nullptr;
    Ogre::ManualObject::ManualObjectSection* m_label = nullptr;
    Ogre::ManualObject* m_mark = nullptr;
    float m_labelCapitals = 0; // map units
    float m_brightness = 1;    // as SetLook gives it
    SCategoryLook m_shown;     // the colours drawn now
    // A change of figures: its colours, shown over a second and a half.
    SCategoryLook m_changeFrom, m_changeTo;
    CTransition m_change{1.5f};
    Ogre::Animation* m_animation = nullptr;
    Ogre::NodeAnimationTrack* m_track = nullptr;
    Ogre::AnimationState* m_animationState = nullptr;
    IStateData* m_stateData = nullptr;
    int m_centerX = 0;
    int m_centerY = 0;
};
