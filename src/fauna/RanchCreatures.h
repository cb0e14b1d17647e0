// The small creatures of the ranch: butterflies, the hive's
// bees and the point sets they perch on, and the chickens' trip to the coop.
#pragma once

#include "fauna/BaseButterfly.h"
#include "fauna/PurchasePoints.h"

#include "core/Message.h"
#include "core/Types.h"

#include <string>
#include <vector>

class GardenObject;
class TiXmlElement;

// The perching point sets of one kind of creature, sorted by Number; a set
// is addressed by its position in the list.
class CreaturePoints
{
public:
    // Empties the list, reads every "Points" child of the element in order
    // and sorts the sets by Number (sets with equal Numbers keep their file
    // order).
    // A linked-set number outside the list is reported once.
    void LoadFromXml(const rapidxml::xml_node<char>* element);
    // Every set, in list order, as a "Points" child of the parent.
    void SaveToXml(TiXmlElement* parent) const;
    CreaturePoints& Self() { return *this; }
    // Every set gets the flag and variant 0.
    void ResetVariants(bool enabled);
    // The start-point sets ("StartPointLeft", "StartPointRight") become
    // enabled at variant 0, the sets of the name enabled at the variant;
    // the others are left alone.
    void MarkStartPoints(const std::string& name, int variant);
    // Every set becomes enabled: the start-point sets at variant 0, the
    // others at the variant.
    void MarkStartPointsByName(int variant);

    // Queries by set position; a position outside the list answers "",
    // false, -1 or a zero vector.
    // The first available set of the name, -1 when there is none.
    int FindAvailableSet(const std::string& name) const;
    std::string GetSetName(int set) const;
    bool IsStartPointSet(int set) const;
    // Any name beginning with "Hive".
    bool IsHiveSet(int set) const;
    // One of the available "Hive0".."Hive2" sets, -1 when none is.
    int PickRandomHive() const;
    // One of the start-point sets, available or not; -1 when the list has
    // none (the creature then stays where it is).
    int PickRandomStartPoint() const;
    // Where a creature goes after the set: one time in ten, or when no
    // linked set is available, a start point (it leaves); otherwise one of
    // the available linked sets.
    int ChooseNextSet(int current) const;
    // A random spot of the set, of a random start-point set for -1.
    Vector3 GetStartPosition(int set);
    Vector3 GetPoint(int set, int* index = nullptr);
    // A random spot of a random point when `index` is -1 (the point picked
    // is written back), else a spot of that point near the fraction t.
    Vector3 GetPointOnSegment(int set, int& index, float t);
    PurchasePoints* Find(int set);
    const PurchasePoints* Find(int set) const;

    int Count() const { return static_cast<int>(sets.size()); }
    PurchasePoints& At(int i) { return sets[i]; }
    const PurchasePoints& At(int i) const { return sets[i]; }

    std::vector<PurchasePoints> sets;
};

// A butterfly of the ranch: rests on the spots of the butterfly sets,
// flies in an arc to a spot of a linked set, and comes in and leaves by the
// four lines just outside the screen. Its depth is the object's yBound.
class Butterfly : public BaseButterfly
{
public:
    // `points` are the ranch's butterfly sets, not owned.
    explicit Butterfly(const std::string& name = "Butterfly", CreaturePoints* points = nullptr);
    ~Butterfly() override;

    void Update(float dt) override;
    virtual void SetAlpha(float value) { alpha = value; }
    // The butterfly as a drawable object of the ranch.
    virtual GardenObject* Object() { return this; }

    // Back into play: a set drawn among the first six (among those there
    // are when fewer, -1 with none), a place on one of the screen's edges,
    // at rest.
    void Respawn() override;
    // When the butterfly is at the set of that name it stops and picks a
    // new destination.
    virtual void OnPointName(const std::string& setName);
    // The rain flight off the screen.
    virtual void StartFlight();
    // Ends the rain flight; the butterfly picks a new destination at once.
    virtual void ResetTarget();
    // The mouse within 10 units startles a free butterfly.
    void MouseMove(const IPoint& point) override;
    // Stops where it is, at rest, ending any flight it was on.
    virtual void StopAtPosition();

    // The set the butterfly is at or flying to; none when there is no set.
    const PurchasePoints* CurrentSet() const;
    // A random point of a random edge line.
    Vector3 GetOwnRandomPoint() const;

    // ---- called flights (the persons call and scare butterflies) ----------
    // Unless a called flight is under way or it rains on the ranch, one
    // starts to the point; `flag` tags it for CancelFlight (and, when not
    // 0, the farmer hears of the landing); with `dance` the butterfly
    // dances there instead of resting.
    virtual void FlyToPoint(const IPoint& point, int flag, bool dance);
    // Ends a called flight that was started with the flag.
    virtual void CancelFlight(int flag);
    // The tag of the called flight under way, 0 for none, and its point.
    int calledFlag = 0;
    IPoint calledPoint;

    enum { Resting = 0, Flying = 1, TakingOff = 2, Dancing = 4 };

    CreaturePoints* points = nullptr;
    std::vector<Vector3> lineStarts;
    std::vector<Vector3> lineEnds;
    int currentSet = 0;
    int state = Resting;
    // Flying to (or sitting at) a point it was called to.
    bool ordered = false;
    bool dance = false;
    // On the rain flight.
    bool fleeing = false;
    bool startled = false;
    float startleTime = 0.0f;

protected:
    void UpdateRest(float dt);
    void UpdateTakeoff(float dt);
    void UpdateFlight(float dt);
    void UpdateDance(float dt);
    void OnArrival();
    // Heads for a spot of an available linked set, or for an edge when none is.
    void ChooseDestination();
    void AimAtTarget();
    void NormalizeHeadings();
    bool Raining() const;
};

class BeeSwarm
{
public:
    virtual ~BeeSwarm() = default;

    // Takes the swarm's settings from the root of the bee settings; the
    // point sets stay the ranch's.
    virtual void LoadFromXml(const rapidxml::xml_node<char>* root, CreaturePoints* points);
    virtual void Update(float dt);
    virtual void AcceptMessage(const Message& message);
    // Tells every bee that the point set of that name changed, so that the
    // bees at it fly off.
    virtual void SendMessageToBees(const std::string& setName);
    // Strong rain stops the bees; they go on when it ends.
    virtual void SetStopped(bool on) { stopped = on; }
    bool IsStopped() const { return stopped; }
    // The mouse over the bees.
    virtual void MouseMove(const IPoint& point);
    int Count() const { return static_cast<int>(bees.size()); }
    GardenObject* GetBee(int i) const { return bees[i]; }

    CreaturePoints* Points() const { return points; }
    // The set names passed on since loading, in order.
    const std::vector<std::string>& ChangedSets() const { return changedSets; }

protected:
    std::vector<GardenObject*> bees;
    CreaturePoints* points = nullptr;
    std::vector<std::string> changedSets;
    bool stopped = false;
};

// The hens' turns in the coop (defined with the hens).
void SendChickenToCoop(std::vector<GardenObject*>& chickens);
