// The small creatures of the ranch: butterflies, the bird flock, the hive's
// bees and the point sets they perch on, and the chickens' trip to the coop.
#pragma once

#include "fauna/PurchasePoints.h"

#include "core/Message.h"
#include "core/Types.h"

#include <string>
#include <vector>

class GardenObject;

// The perching point sets of one kind of creature, sorted by Number; a set
// is addressed by its position in the list.
class CreaturePoints
{
public:
    // Empties the list, reads every "Points" child of the element in order
    // and sorts the sets by Number (sets with equal Numbers keep their file
    // order).
    void LoadFromXml(const rapidxml::xml_node<char>* element);
    // Every set gets the flag and variant 0.
    void ResetVariants(bool enabled);
    // The start-point sets ("StartPointLeft", "StartPointRight") become
    // enabled at variant 0, the sets of the name enabled at the variant;
    // the others are left alone.
    void MarkStartPoints(const std::string& name, int variant);

    int Count() const { return static_cast<int>(sets.size()); }
    PurchasePoints& At(int i) { return sets[i]; }
    const PurchasePoints& At(int i) const { return sets[i]; }

    std::vector<PurchasePoints> sets;
};

class Butterfly
{
public:
    // `points` are the ranch's butterfly sets, not owned.
    explicit Butterfly(const std::string& name = "Butterfly", CreaturePoints* points = nullptr);
    virtual ~Butterfly() = default;

    virtual void Update(float dt);
    virtual void SetAlpha(float value);
    // The butterfly as a drawable object of the ranch; none while it has no
    // look.
    virtual GardenObject* Object();

    // Back into play: a set drawn among the first six (among those there
    // are when fewer), a place on one of the screen's edges, at rest.
    virtual void Respawn();
    // When the butterfly is at the set of that name it stops and picks a
    // new destination.
    virtual void OnPointName(const std::string& setName);
    // The rain flight off the screen.
    virtual void StartFlight();
    // Ends the rain flight; the butterfly picks a new destination at once.
    virtual void ResetTarget();
    // The mouse near the butterfly.
    virtual void MouseMove(const IPoint& point);
    // ---- purchases
    // Stops where it is, at rest, ending any flight it was on.
    virtual void StopAtPosition();

    // The set the butterfly is at or flying to; none when there is no set.
    const PurchasePoints* CurrentSet() const;

    // ---- called flights (the persons call and scare butterflies) ----------
    // Unless a called flight is under way, one starts to the point; `flag`
    // marks it for CancelFlight. (A least form: the flight is noted and
    // logged; the flying itself comes with the butterflies' own work.)
    virtual void FlyToPoint(const IPoint& point, int flag, bool value);
    // Ends a called flight that was started with the flag.
    virtual void CancelFlight(int flag);
    // The flag of the called flight under way, 0 for none, and its point.
    int calledFlag = 0;
    IPoint calledPoint;

    enum { Resting = 0, Flying = 1, TakingOff = 2, Dancing = 4 };

    std::string name;
    CreaturePoints* points = nullptr;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float alpha = 1.0f;
    int currentSet = 0;
    int state = Resting;
    float progress = 1.0f;
    float restTimer = 0.0f;
    // Flying to (or sitting at) a point it was called to.
    bool ordered = false;
    // On the rain flight.
    bool fleeing = false;
};

class BirdFlock
{
public:
    virtual ~BirdFlock() = default;

    // Takes the flock's settings from the "Birds" element; the perch sets
    // and the mailboxes stay the ranch's.
    virtual void LoadFromXml(const rapidxml::xml_node<char>* element, CreaturePoints* points,
                             std::vector<GardenObject*>* mailBoxes);
    virtual void Update(float dt);
    virtual void SetAlpha(float value);
    // Whether a bird is under the mouse.
    virtual bool IsUnderMouse();
    // A click: true when a shown bird under the point took it.
    virtual bool MouseDown(const IPoint& point);
    // Strong rain scares the birds home; they calm when it ends.
    virtual void SetScared(bool on) { scared = on; }
    bool IsScared() const { return scared; }
    // Shows (flag 1) or hides (flag 0) the birds of a group.
    virtual void SetFlagForObject(int flag, int group);
    // The birds sitting at the set of that name fly off.
    virtual void SendMessage(const std::string& setName, int flag);
    // What the flock was told, in order (for the tests and the developer).
    const std::vector<std::pair<int, int>>& GroupFlags() const { return groupFlags; }
    const std::vector<std::pair<std::string, int>>& SetMessages() const { return setMessages; }
    int Count() const { return static_cast<int>(birds.size()); }
    GardenObject* At(int i) const { return birds[i]; }

    CreaturePoints* Points() const { return points; }
    std::vector<GardenObject*>* MailBoxes() const { return mailBoxes; }

    // ---- the letter bird ----------------------------------------------------------
    // The first sitting bird flies in with the letter; nothing happens when
    // no bird sits.
    virtual void StartLetterBird();
    // How often a letter bird was asked for.
    int LetterBirdRequests() const { return letterBirdRequests; }

protected:
    std::vector<GardenObject*> birds;
    CreaturePoints* points = nullptr;
    std::vector<GardenObject*>* mailBoxes = nullptr;
    bool scared = false;
    std::vector<std::pair<int, int>> groupFlags;
    std::vector<std::pair<std::string, int>> setMessages;
    int letterBirdRequests = 0;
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

// Sends the chicken with the smallest counter below 10 into the coop.
void SendChickenToCoop(std::vector<GardenObject*>& chickens);
