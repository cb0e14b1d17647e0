// The farmer who stands in the trophy room: a bone-animated figure whose
// animations come from a two-level state. The global state is his outfit
// for the visit ("WITH_A_CUP", "WITH_A_FINGER", ...), the local state what
// he does in it: "STATE_NORMAL" (idling), "STATE_ACTIVE" (now and then
// something livelier) or "STATE_TALK" (reacting to the player). Each pair
// has its own list of animation names; random names from the current list
// go through a queue.
//
// The "Fermer" element of the room's settings:
//   <Fermer><position x y/>
//     <Animations><GlobalState name="..">
//       <State name="STATE_NORMAL"><anim name=".."/>..</State> ..
//       <DrawOrder><Bone nameBone=".." draw="true"/>..</DrawOrder>
//     </GlobalState>..</Animations></Fermer>
// The figure itself is "TrophyRoomSkeletalFermer.xml" on disk.
//
// Every load picks an outfit other than the one the player saw last
// (the player value "LastTrophyRoomFermerState"). Without a figure the
// farmer neither updates, draws nor takes clicks.
#pragma once

#include "core/Types.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Message;
class SkeletalAnimation;
class TiXmlElement;
struct DrawOrderEntry;

extern const char* const kFermerStateNormal;
extern const char* const kFermerStateActive;
extern const char* const kFermerStateTalk;
extern const char* const kFermerSkeletonFile;

class TrophyRoomFermer
{
public:
    TrophyRoomFermer();
    ~TrophyRoomFermer();
    TrophyRoomFermer(const TrophyRoomFermer&) = delete;
    TrophyRoomFermer& operator=(const TrophyRoomFermer&) = delete;

    // (Re)loads the states from the element and the figure from the
    // skeleton file; a missing file is reported and leaves no figure.
    void LoadSkeleton(const TiXmlElement* element, const std::string& skeletonFile = kFermerSkeletonFile);
    // A new outfit, never the last one of the file nor the stored one.
    void SetNewState();
    // An index into the current list; -1 for an empty list.
    int RandomAnimationIndex();

    void Update(float dt);
    void Draw();
    void MouseMove(const IPoint& point);
    bool MouseDown(const IPoint& point);
    void AcceptMessage(const Message& message);
    void ClearQueue() { queue.clear(); }
    // The front of the queue, removed; empty when there is none.
    std::string PopAnimation();

    // The list of the current (global, local) pair.
    std::vector<std::string>& CurrentList() { return animations[globalState][localState]; }

    std::deque<std::string> queue;
    IPoint position;
    std::map<std::string, std::map<std::string, std::vector<std::string>>> animations;
    std::map<std::string, std::vector<DrawOrderEntry>> drawOrders;
    std::vector<std::string> globalNames;
    std::unique_ptr<SkeletalAnimation> figure;
    std::string localState;
    float idleTimer;
    std::string globalState;
    IPoint lastMouse;

private:
    // Appends one random name of the current list `times` times.
    void QueueRandom(int times);
    // Starts the first animation of the current list and takes the
    // outfit's draw order.
    void StartFirst();
};
