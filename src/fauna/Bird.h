// A bird of the ranch: it perches on the named point sets, hops and sings
// there, flies between perches along smooth wandering paths, leaves the
// screen when scared, can bring a letter to the fence and answers clicks.
// The flock (BirdFlock.h) makes, keeps and drives the birds.
#pragma once

#include "ranch/GardenObjects.h"

#include "core/Spline.h"

#include <memory>
#include <string>
#include <vector>

class CreaturePoints;
class GardenLeaves;
class ParticleEffect;
class PurchasePoints;

// The heading in degrees from (x1, y1) to (x2, y2): 0 toward growing x, 90
// toward growing y; always within -90..270.
float DirectionAngleDeg(float x1, float y1, float x2, float y2);

class Bird : public GardenObject
{
public:
    enum { Perched = 0, Cruising = 1, Landing = 2, TakingOff = 3 };

    // An empty bird: no textures, not present.
    Bird();
    // From a "Bird" element; the type, the perch sets and the scene's leaves
    // come from the flock (shared, not owned). A missing position child
    // reads as (0, 0) and is reported; the bird starts absent, perched with
    // no sit time at a random exit point.
    Bird(const GardenXmlNode* element, const std::string& name, int type, CreaturePoints* pointSets,
         std::vector<GardenObject*>* leavesList);
    // A copy shares the particle effects of its source.
    Bird(const Bird& other) = default;
    Bird& operator=(const Bird& other) = default;
    ~Bird() override;

    void Draw() override;
    void Update(float dt) override;
    bool MouseDown(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    void SaveToXml(TiXmlElement* element) override;
    // A place of the ranch changed: a bird perched there (or, with force,
    // landing there) leaves; "Trees" never moves a bird.
    virtual void OnPlaceMessage(const std::string& place, bool force);

    // The bird leaves its perch (or gives up its landing) at its next update.
    void Disturb();
    // The flock sends the bird to a point of a set; a bird that accepts
    // takes `position` as its fraction of the point and advances it by 0.25.
    void FlyToPoint(int setIndex, int pointIndex, float& position);
    // Starts the letter delivery to the fence; whether it started.
    bool BringLetter();
    // The last available set of that name; -1 when there is none.
    int FindPointSet(const std::string& setName) const;
    // A random point of one of the four strips just off the screen.
    Vector3 RandomExitPoint() const;

    Render::Texture* wingTexture = nullptr;
    Render::Texture* wingTipTexture = nullptr;
    Render::Texture* bodyTexture = nullptr;
    Render::Texture* standTexture = nullptr;
    Render::Texture* headTexture = nullptr;
    Render::Texture* headSideTexture = nullptr;
    Render::Texture* shadowTexture = nullptr;
    Render::Texture* letterTexture = nullptr;
    int headPose = 0;
    FPoint posHead;
    FPoint posHeadLeft;
    FPoint posHeadRight;
    FPoint posStandShadow;
    float headPoseTimer = 0.0f;
    bool present = false;
    int birdType = 0;
    FPoint posCenter;
    float flightTilt = -30.0f;
    float wingAngle = 0.0f;
    float wingTipAngle = 0.0f;
    float wingTipAmplitude = 30.0f;
    float wingTipPhase = 1.2566371f;
    float facing = 0.0f;
    float hopTilt = 0.0f;
    float wingPhase = 0.0f;
    float timeScale = 0.0f;
    float progress = 1.0f;
    float size = 0.0f;
    float sitTime = 0.0f;
    float flightSpeed = 1.0f;
    int pointSetIndex = 0;
    int pointIndex = 0;
    float previousX = 0.0f;
    float previousY = 0.0f;
    float flapTimer = 0.0f;
    float takeOffEnd = 0.15f;
    float landingFacing = 0.0f;
    float targetFraction = 0.5f;
    bool directed = false;
    bool interrupted = false;
    FPoint posWing;
    FPoint posWing2;
    CreaturePoints* pointSets = nullptr;
    HermitePath path;
    std::vector<Vector3> exitStarts;
    std::vector<Vector3> exitEnds;
    Vector3 target;
    Vector3 hopStart;
    int targetVariant = 0;
    int state = Perched;
    int songSample = -1;
    int letterSample = -1;
    std::vector<GardenObject*>* leavesList = nullptr;
    bool onLeaves = false;
    bool letterMode = false;
    int letterState = 0;
    bool scared = false;
    bool leaving = false;
    GardenLeaves* perchLeaves = nullptr;
    ParticleEffect* clickEffect = nullptr;
    ParticleEffect* noteEffect = nullptr;
    std::shared_ptr<EffectsContainer> effects;
    float noteTimer = 0.0f;
    bool singing = false;
    std::string effName;
    std::string number;

    // The flight path is built in steps of 100 to 150 units toward its
    // goal; it gives up wandering after this many steps.
    static constexpr int kMaxWanderPoints = 200;

    void UpdateSitting(float dt);
    void UpdateTakeOff(float dt);
    void UpdateCruise(float dt);
    void UpdateLanding(float dt);
    // One hop step of a perched bird (on the spot with `inPlace`); false
    // when the bird was disturbed.
    bool HopStep(float dt, bool inPlace);
    void HeadStep(float dt);
    // One step of the cruise; true when the path is done.
    bool CruiseStep(float dt);
    // The descent from the path's last key to the target at the landing's
    // progress; answers the eased progress.
    float Descend();
    void Flap(float d, float tipPhase);
    void Arrive();
    void BuildPath(const Vector3& a, const Vector3& b);
    Vector3 NextWanderPoint(const Vector3& prev, const Vector3& cur, const Vector3& goal) const;
    void StartSongNote();
    void FadeSong();
    // The perch set, or none when the index is outside the sets.
    PurchasePoints* PerchSet() const;
    std::string PerchSetName() const;
    // The leaves the bird sits on, while the scene still has them.
    GardenLeaves* CurrentLeaves() const;
    void StartLeavesSwing();
    void TellScene(const char* message, const std::string& setName) const;
    bool FacingRight() const { return facing > -90.0f && facing < 90.0f; }

    void DrawPerched() const;
    void DrawFlying(float fold, float wingScale) const;
    void DrawLetter() const;
    void DrawFlightShadow(float offsetY, float shadowAlpha, bool withAlpha) const;
};
