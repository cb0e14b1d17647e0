/*
 * Moves a bug among a shared list of places, alternating a crawl within one place with a flight to
 * another. NextMove picks the target and builds the path together with matching curves for size
 * and depth key; Update then advances progress along them and calls NextMove again when it reaches
 * the length. The free flags in the list keep two bugs from claiming the same visible place, while
 * hidden places are never claimed and can hold several. Each bug keeps a pointer to the list,
 * which therefore has to outlive it.
 */
#include "match3/background/BackBug.h"

#include "core/IResourceManager.h"
#include "core/Random.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/StreamingAnimation.h"

#include <rapidxml.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const float kPi = 3.14159265358979f;
const Vector3 kZAxis(0.0f, 0.0f, 1.0f);
// Candidates drawn for one step of a crawl before the last one is taken.
const int kStepDraws = 10000;
// Random draws for a place before the first fitting one is taken in order
// (a list longer than the generator's range has places no draw reaches).
const int kPlaceDraws = 100000;

// A random index below n that satisfies `fits`, drawn as long as it takes;
// -1 when no index does. Only called when one does.
template <class F> int DrawIndex(int n, F fits)
{
    // This scan settles the case where nothing fits, in which the random draws below could not
    // succeed. The index it finds is also the fallback when those draws run out.
    int first = -1;
    for (int i = 0; i < n && first < 0; ++i)
        if (fits(i))
            first = i;
    if (first < 0)
        return -1;
    for (int draws = 0; draws < kPlaceDraws; ++draws) {
        const int r = RandomIntBelow(n);
        if (r >= 0 && r < n && fits(r))
            return r;
    }
    return first;
}

} // namespace

// ---- places -----------------------------------------------------------------------------------

BugPlace::BugPlace(const BackNode* node, const std::string& progress)
    : animID(BackXml::Text(node, "animID")),
      size(std::max(0.0f, BackXml::Float(node, "size"))),
      yBound(BackXml::Float(node, "yBound"))
{
    const std::string type = BackXml::Text(node, "type");
    // A type other than these two names, even a missing one, makes a Polygon.
    kind = type == "Spline" ? Line : (type == "Unvisible" ? Hidden : Polygon);
    if (BackXml::Attribute(node, "purchase")) {
        const int number = BackXml::Int(node, "purchase");
        // Each purchase is one digit in the progress string, and a number outside the string
        // counts as 0. With progress "0120", purchase 2 reads digit 2: the place is available
        // without a subpurchase or with subpurchase 2, but not with subpurchase 1.
        int digit = 0;
        if (number >= 0 && number < static_cast<int>(progress.size()))
            digit = progress[static_cast<std::size_t>(number)] - '0';
        if (BackXml::Attribute(node, "subpurchase"))
            available = digit == BackXml::Int(node, "subpurchase");
        else
            available = digit != 0;
    }
    for (const BackNode* p = node->first_node("Point"); p; p = p->next_sibling("Point"))
        points.emplace_back(BackXml::Float(p, "x"), BackXml::Float(p, "y"));
}

FPoint BugPlace::RandomPoint() const
{
    const int n = static_cast<int>(points.size());
    if (n == 0)
        return FPoint();
    if (n == 1)
        return points[0];
    if (n == 2)
        return LerpPoint(points[0], points[1], RandomFloat(0.0f, 1.0f));
    // For three or more corners, takes a point on each of two random chords and then a point
    // between them. Chords (0,0)-(10,0) and (10,10)-(0,10), each cut at half, give (5,0) and
    // (5,10), and half of that is (5,5). The result lies within the convex hull of the corners,
    // which for a concave outline can be outside the outline itself.
    auto corner = [&]() { return points[static_cast<std::size_t>(std::min(n - 1, RandomIntBelow(n)))]; };
    const FPoint c1 = corner();
    const FPoint c2 = corner();
    const FPoint a = LerpPoint(c1, c2, RandomFloat(0.0f, 1.0f));
    const FPoint c3 = corner();
    const FPoint c4 = corner();
    const FPoint b = LerpPoint(c3, c4, RandomFloat(0.0f, 1.0f));
    return LerpPoint(a, b, RandomFloat(0.0f, 1.0f));
}

// ---- the bug ------------------------------------------------------------------------------------

bool Bug::HasRoom(const std::vector<BugPlace>& places)
{
    // Uses the same conditions as Fits, so a true result means that a bug built now finds a place.
    for (const BugPlace& p : places)
        if (p.available && p.free && !p.points.empty())
            return true;
    return false;
}

Bug::Bug(std::vector<BugPlace>* placeList) : places(placeList)
{
    alpha = 1.0f;
    SetAnimation("Bug1");
    if (animation)
        animation->SetPlayback(4);
    const int n = static_cast<int>(places->size());
    currentPlace = DrawIndex(n, [&](int r) { return Fits(r); });
    if (currentPlace < 0) {
        // No room: the bug stands still where it is and draws nothing.
        currentPlace = 0;
        alpha = 0.0f;
        // Far too large for the subtraction in Update to change a float, so the bug never moves. A
        // positive pause also makes MouseMove ignore it.
        pause = 1e30f;
        return;
    }
    if (Place(currentPlace).kind != BugPlace::Hidden)
        Place(currentPlace).free = false;
    position = Place(currentPlace).RandomPoint();
    previous = position;
    flipped = false;
    // NextMove flips this flag first, so the bug's first move is a crawl in the place just chosen.
    flying = true;
    NextMove();
}

Bug::~Bug() = default;

bool Bug::Fits(int r) const
{
    const BugPlace& p = (*places)[static_cast<std::size_t>(r)];
    return p.available && p.free && !p.points.empty();
}

void Bug::SetAnimation(const std::string& id)
{
    animation = Core::resourceManager.GetStreamingAnimation(id);
}

int Bug::NextPlace(int from)
{
    const int n = static_cast<int>(places->size());
    const BugPlace& origin = Place(from);
    return DrawIndex(n, [&](int r) {
        if (!Fits(r))
            return false;
        const BugPlace& p = (*places)[static_cast<std::size_t>(r)];
        // Lines and polygons are never linked directly; a bug changes between them only by way of
        // a hidden place. The target may not be larger than the origin, so a polygon of size 0.5
        // accepts one of 0.4 but not of 0.6. Only a hidden origin lifts that limit, and just for
        // other hidden places, itself included.
        switch (origin.kind) {
        case BugPlace::Line:
            return r != from && p.kind != BugPlace::Polygon && p.size <= origin.size;
        case BugPlace::Polygon:
            return r != from && p.kind != BugPlace::Line && p.size <= origin.size;
        default:
            return p.kind == BugPlace::Hidden || p.size <= origin.size;
        }
    });
}

void Bug::NextMove()
{
    int next = currentPlace;
    // Settled before BuildPath runs, because the length and the animation depend on it.
    flying = !flying;
    if (flying) {
        next = NextPlace(currentPlace);
        // Nowhere to go: the bug crawls on where it is.
        if (next < 0) {
            next = currentPlace;
            flying = false;
        }
    }
    progress = 0.0f;
    pause = 0.0f;
    boost = 0.0f;
    // Restored before BuildPath, which sets it to 0 for flights that are not to be seen.
    alpha = 1.0f;

    const BugPlace& from = Place(currentPlace);
    const BugPlace& to = Place(next);
    yBoundCurve.Clear();
    yBoundCurve.addKey(from.yBound);
    yBoundCurve.addKey(to.yBound);
    yBoundCurve.CalculateGradient(false);
    yBound = yBoundCurve.getGlobalFrame(0.0f);
    scaleCurve.Clear();
    scaleCurve.addKey(from.size);
    scaleCurve.addKey(to.size);
    scaleCurve.CalculateGradient(false);
    scale = scaleCurve.getGlobalFrame(0.0f);

    BuildPath(currentPlace, next);
    SetAnimation(flying ? std::string("BugFly") : from.animID);
    if (animation)
        animation->SetPlayback(6);

    // The old place is released before the new one is claimed. On a crawl both are the same, and
    // the other order would leave the bug's own place marked free.
    Place(currentPlace).free = true;
    if (Place(next).kind != BugPlace::Hidden)
        Place(next).free = false;
    currentPlace = next;
}

void Bug::BuildPath(int from, int to)
{
    path.Clear();
    walkingLine = true;
    float total = 0.0f;
    const BugPlace& a = Place(from);
    const BugPlace& b = Place(to);
    if (from == to) {
        if (a.kind == BugPlace::Line) {
            // Despite its name, the flag is false just while the bug crawls along a Line place.
            // MouseMove reads it to decide whether the bug may take off.
            walkingLine = false;
            // The whole line is walked from one end to the other in a random direction, starting
            // at an end point and not at the bug's position.
            const bool forward = RandomIntBelow(2) != 0;
            const int n = static_cast<int>(a.points.size());
            for (int i = 0; i < n; ++i)
                path.addKey(a.points[static_cast<std::size_t>(forward ? i : n - 1 - i)]);
            for (int i = 1; i < n; ++i)
                total += a.points[static_cast<std::size_t>(i)].Distance(a.points[static_cast<std::size_t>(i - 1)]);
        } else if (a.kind == BugPlace::Polygon) {
            path.addKey(position);
            FPoint last = position;
            const bool sideways = a.animID == "Bug2";
            // Chains 25 or more short hops, each between 5 and 25 long. For "Bug2" a hop must also
            // lie within 22.5 degrees of the horizontal: (10, 3) passes at about 17 degrees, (10,
            // 10) fails at 45. If no candidate passes, the last one drawn is used anyway, so a
            // tiny or narrow polygon cannot hang the loop.
            const int steps = 25 + RandomIntBelow(50);
            for (int k = 0; k < steps; ++k) {
                FPoint c = last;
                for (int draw = 0; draw < kStepDraws; ++draw) {
                    c = a.RandomPoint();
                    const FPoint d = c - last;
                    const float reach = d.Length();
                    if (!(reach > 5.0f && reach < 25.0f))
                        continue;
                    if (sideways) {
                        const float heading = std::fabs(std::atan2(d.y, d.x));
                        if (!(heading < kPi / 8.0f || heading > 7.0f * kPi / 8.0f))
                            continue;
                    }
                    break;
                }
                total += (c - last).Length();
                path.addKey(c);
                last = c;
            }
        } else {
            // In a hidden place total stays 0, so the length is drawn at random below.
            path.addKey(position);
            path.addKey(a.RandomPoint());
        }
    } else {
        const FPoint s = position;
        const FPoint t = b.RandomPoint();
        // The height of the arc grows with the horizontal distance: 200 across gives 100, varied
        // to between 80 and 120.
        const float h = (std::fabs(t.x - s.x) * 0.15f + 70.0f) * RandomFloat(0.8f, 1.2f);
        const int m = 3 + RandomIntBelow(4);
        const FPoint step = (t - s) / static_cast<float>(m + 1);
        path.addKey(s);
        for (int i = 1; i <= m; ++i) {
            const float across = RandomFloat(-h / 5.0f, h / 5.0f);
            // Half a sine wave over the evenly spaced points, zero at both ends. With m = 3 the
            // points are raised by about 0.71h, h and 0.71h.
            const float up = std::sin(static_cast<float>(i) * kPi / static_cast<float>(m + 1)) * h;
            path.addKey(s + step * static_cast<float>(i) + FPoint(across, up));
        }
        path.addKey(t);
        total = 2.0f * h;
        const bool unseen = a.kind == BugPlace::Line || b.kind == BugPlace::Line ||
                            (a.kind == BugPlace::Hidden && b.kind == BugPlace::Hidden);
        alpha = unseen ? 0.0f : 1.0f;
    }
    path.CalculateGradient(false);
    const float cap = std::max(a.SpeedCap(), b.SpeedCap());
    // The length is measured in units of progress, not in distance. A total of 200 with a cap of
    // 10 gives 20, or 2 for a flight after the division below. A zero total or cap falls to the
    // random range, which keeps the length above zero for the division in Update.
    length = cap > 0.0f ? total / cap : 0.0f;
    if (!(length > 0.0f))
        length = RandomFloat(15.0f, 45.0f);
    if (flying)
        length /= 10.0f;
}

void Bug::Update(float dt)
{
    // A pause returns before the animation update, so the picture freezes as well.
    if (pause > 0.0f) {
        pause -= dt;
        return;
    }
    if (boost > 0.0f)
        boost -= dt * 4.0f;
    const float u = RandomFloat(0.0f, 1.0f);
    if (!flying) {
        // These chances hold per update, not per second: at 60 updates a second, each comes about
        // once in 33 seconds of crawling.
        if (u < 0.0005f)
            pause = RandomFloat(0.0f, 3.0f);
        else if (u < 0.001f)
            boost = 6.0f;
    }
    // The decay can overshoot below zero, which would slow the bug down.
    boost = std::max(boost, 0.0f);
    // Larger bugs move faster: scale 0.9 gives 3 units a second, so a length of 30 takes 10
    // seconds. A boost of 8 adds to this and dies away within 2 seconds.
    progress += dt * ((scale + 0.1f) * 3.0f + boost);
    if (progress >= length) {
        // The position stays where the last update left it, and crawls in polygons and flights
        // start their new path from there.
        NextMove();
        return;
    }
    previous = position;
    const float t = progress / length;
    position = path.getGlobalFrame(t);
    yBound = yBoundCurve.getGlobalFrame(t);
    scale = scaleCurve.getGlobalFrame(t);
    if (animation)
        animation->Update(dt);
}

void Bug::MouseMove(const IPoint& point)
{
    // Only an undisturbed crawl reacts, so a mouse resting on the bug cannot restart a boost or a
    // pause.
    if (pause > 0.0f || boost > 0.0f || flying)
        return;
    if (!(std::fabs(static_cast<float>(point.x) - position.x) < 5.0f &&
          std::fabs(static_cast<float>(point.y) - position.y) < 5.0f))
        return;
    switch (RandomInt(0, 3)) {
    case 0:
        if (walkingLine)
            NextMove();
        else
            boost = 8.0f;
        break;
    case 1:
        pause = RandomFloat(0.0f, 3.0f);
        break;
    default:
        boost = 8.0f;
        break;
    }
}

void Bug::Draw()
{
    if (!animation)
        return;
    PushAlpha(alpha);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(position.x, position.y, 0.0f));
    flipped = false;
    angle = 0.0f;
    if (!flying) {
        const float dx = position.x - previous.x;
        // The heading comes from the last step. A pause leaves both points alone, so a resting bug
        // keeps facing the same way.
        angle = std::atan2(position.y - previous.y, dx) * 180.0f / kPi;
        if (Place(currentPlace).animID == "Bug2") {
            if (Place(currentPlace).kind == BugPlace::Polygon) {
                // Limits the tilt in a polygon to 15 degrees from the horizontal, on whichever
                // side the bug is heading. Moving right at 40 degrees gives 15, then 60 with the
                // offset below and a flip; moving left at 150 gives 165, then 300.
                if (angle > 15.0f && angle <= 90.0f)
                    angle = 15.0f;
                else if (angle >= -90.0f && angle < -15.0f)
                    angle = -15.0f;
                else if (angle > 90.0f && angle < 165.0f)
                    angle = 165.0f;
                else if (angle > -165.0f && angle < -90.0f)
                    angle = -165.0f;
            }
            if (dx > 0.0f) {
                flipped = true;
                angle += 45.0f;
            } else {
                angle += 135.0f;
            }
        }
    }
    renderDevice.Rotate(kZAxis, angle);
    renderDevice.ScaleUniform(scale);
    if (flipped)
        renderDevice.Scale(-1.0f, 1.0f, 1.0f);
    // Centres the current frame on the position, so the rotation, scale and flip all act about the
    // middle of the bug.
    renderDevice.Translate(Vector3(-static_cast<float>(animation->GetFrameWidth()) / 2.0f,
                                   -static_cast<float>(animation->GetFrameHeight()) / 2.0f, 0.0f));
    animation->Draw();
    renderDevice.PopMatrix();
    PopAlpha();
}
