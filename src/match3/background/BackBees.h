#pragma once
// The bees of the match-3 background. A hive (one per hive kind on each
// background) drives a swarm of five bees along chains of 3D paths: the
// bees peek out of the hive hole, take off, follow a path, hand over to the
// next path of the chain and finally dive back in. Coordinates are screen
// units with a depth z that only scales the bee (z 700 or more: invisible).
//
// Paths come from the settings file: "BeeSpline"{name, name_next, bee_count,
// time, fasten_begin, fasten_end, use_bound}/"Point"{x, y, z}. A path named
// "begin" or without a name starts a chain; the others are reached through
// "name_next"; "end" or no "name_next" ends the chain. The hive's own points
// ("HivePoints"/"Point") can pin a flight's start and end.

#include "match3/background/BackSprites.h"

#include "core/Spline.h"
#include "render/VertexBuffer.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

struct BeeSpline
{
    BeeSpline() = default;
    explicit BeeSpline(const BackNode* node);
    Vector3 Point(float t) const { return path.GetPoint(t); }

    HermitePath path;
    // Indices into the hive's points, or -1 for the path's own ends.
    int fastenBegin = -1;
    int fastenEnd = -1;
    int beeCount = 1;
    std::string name;
    std::string nameNext;
    // Seconds along the path (each bee varies it by 0.8..1.2).
    float time = 1.0f;
    // A flying bee's depth key follows its z.
    bool useBound = false;
};

// The three kinds of hive; a background has one of each.
extern const char* const kHiveKinds[3];

class FonBee : public M3BackObject
{
public:
    // Bee `index` (0..4) of its hive, with the picture "bee_eye" and the
    // effect "Bee".
    explicit FonBee(int index);
    ~FonBee() override;

    // Starts a flight along `path` (see FonHive::NextFlight for the modes).
    void Start(const BeeSpline* path, int mode, const Vector3& start, const Vector3& end, bool peekFirst,
               float flightTime, bool followsDepth);
    // The widget's own update of its sprites leaves a bee alone: its hive
    // advances it with the form below.
    using M3BackObject::Update;
    // Advances the bee; true when its flight has ended (or it is inactive).
    bool Update(float dt, bool active);
    void Draw() override;

    // 2 waiting, 3 peeking out, 4 taking off, 5 flying, 6 landing, 7 starting
    // in the air.
    int State() const { return state; }
    bool Active() const { return active; }
    bool Flying() const { return flying; }
    const Vector3& Position() const { return pos; }
    const Vector3& Spread() const { return spread; }
    float DepthScale() const { return depthScale; }
    float Peek() const { return peek; }
    float Alpha() const { return fade; }
    float Size() const { return size; }
    float Duration() const { return timer.duration; }
    float Elapsed() const { return timer.elapsed; }
    int Mode() const { return mode; }

private:
    struct Timer {
        float elapsed = 0.0f;
        float duration = 0.0f;
        float restart = 0.0f;
        bool running = false;
        bool looping = false;
    };
    void StartState(int newState);
    bool NextState();
    void StartTimer(float duration);
    void LayPeek();
    void DrawPicture();
    void DrawEffect();

    bool active = false;
    int state = 2;
    float scale = 1.0f;
    float size = 0.5f;
    Vector3 pos;
    float width = 0.0f;
    float height = 0.0f;
    Timer timer;
    float peek = 1.0f;
    GridMesh mesh;
    EffectsContainer effects;
    Vector3 startOffset;
    Vector3 endOffset;
    float fade = 0.0f;
    bool flipped = false;
    const BeeSpline* path = nullptr;
    Vector3 spread;
    int index = 0;
    bool flying = false;
    int mode = 0;
    bool peekFirst = false;
    float flightTime = 1.0f;
    float depthScale = 1.0f;
    bool followsDepth = false;
};

// A hive's swarm. It does not own the paths or the points (the background
// level does); it owns its five bees.
class FonHive
{
public:
    static constexpr int kBees = 5;

    FonHive(const std::vector<BeeSpline>* beginPaths, const std::map<std::string, BeeSpline>* namedPaths,
            const std::vector<Vector3>* points);
    virtual ~FonHive();

    // Chooses the next path: the current one's follower, or (first, or at a
    // chain's end) a random begin path, and starts its bees. Without begin
    // paths the hive stays idle.
    void NextFlight(bool first);
    void Update(float dt);

    FonBee* Bee(int i) const { return bees[static_cast<std::size_t>(i)].get(); }
    const BeeSpline* CurrentPath() const { return current; }
    int ActiveCount() const { return activeCount; }
    const Vector3& StartPoint() const { return startPoint; }
    const Vector3& EndPoint() const { return endPoint; }

private:
    // The path that follows `path`, or null when its chain ends there ("end",
    // no follower, or a name that names no path).
    const BeeSpline* Follower(const BeeSpline* path) const;

    const std::vector<BeeSpline>* beginPaths;
    const std::map<std::string, BeeSpline>* namedPaths;
    const std::vector<Vector3>* points;
    Vector3 startPoint;
    Vector3 endPoint;
    const BeeSpline* current = nullptr;
    std::vector<std::unique_ptr<FonBee>> bees;
    int activeCount = 1;
};
