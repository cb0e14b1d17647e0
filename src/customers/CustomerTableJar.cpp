// The money jar beside the board and the coins the customers pay into it.
#include "customers/CustomerTable.h"

#include "base/BoundedXml.h"
#include "base/CrashReport.h"
#include "base/GameInfo.h"
#include "base/GameSounds.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Message.h"
#include "core/NumberScan.h"
#include "core/Random.h"
#include "gui/ParticleEffect.h"
#include "render/Animation.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <rapidxml.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Throws coins into a jar, keeps them there and makes the jar wobble or tip up. MoneyJar reads its
// own place and the coin places from the table file, and Throw sends the first idle coin along a
// curved path. Update moves the coins first and then takes the jar through its states, which
// messages can also switch. Draw stacks the shade, the back picture, the coins inside, the front
// picture and the coins still approaching. Coin positions are relative to the jar, so a point from
// outside has to be converted before a coin gets it.
typedef rapidxml::xml_node<char> XmlNode;

const char* const kSource = "CustomerTable";
const char* const kTableFile = "VegetablesOnTable.xml";
const std::size_t kMaxFileSize = 1 << 20;
const int kMaxFileDepth = 32;
// Far more places than a jar could show; the rest are left out.
const std::size_t kMaxCoins = 256;
const float kPi = 3.14159265358979f;
// The coins that roll to rest and stop spinning when they land.
const int kSettlingCoins = 7;
// The coin picture's frame that faces the player.
const int kRestFrame = 24;
// Every corner of the jar's pictures sits here, relative to the jar.
const IPoint kJarCorner(-77, -16);

// The result stays below 1 as long as RandomDraw stays below 32768; the frame choice in NewCoin
// counts on that to stay within 18 to 35.
float Fraction()
{
    return static_cast<float>(RandomDraw()) / 32768.0f;
}

// A missing node, a missing attribute, unreadable text and an infinite number all come out as 0,
// so callers cannot tell them from a written 0.
float FloatOf(const XmlNode* node, const char* name)
{
    const rapidxml::xml_attribute<char>* attribute = node ? node->first_attribute(name) : nullptr;
    float value = 0.0f;
    return attribute && Core::ScanFloat(attribute->value(), value) && std::isfinite(value) ? value : 0.0f;
}

void MoveBy(const Vector3& v)
{
    renderDevice.Translate(v);
}

} // namespace

// ---- a coin ---------------------------------------------------------------------------------------------

CustomerMoney::CustomerMoney(const Vector3& place_, int index_) : place(place_), index(index_)
{
    NewCoin();
}

void CustomerMoney::NewCoin()
{
    coin = Core::resourceManager.GetAnimation("chip_coin");
    if (!coin)
        return;
    coin->SetFirstFrame(18);
    coin->SetLastFrame(35);
    coin->SetPlayback(Render::Animation::PlayLoop);
    coin->Play(true);
    // A random first frame keeps coins from spinning in step: a fraction of 0.5 gives 18 + 9 = 27.
    coin->SetFrame(18 + static_cast<int>(Fraction() * 18.0f));
}

// Returns the seconds the flight takes, 1 / 0.7 or about 1.43, because Update advances t by 0.7 a
// second. The two numbers must change together, or the jar wobbles at the wrong moment.
float CustomerMoney::Start(const Vector3& s)
{
    t = 0.0f;
    state = Flying;
    gameSounds().PlaySample("CustomerMoney", false);
    start = s;
    const Vector3& p = place;
    // This key lies 60% of the way to the place and 140 above that line: from (0, 0) to (100, 50)
    // it is (60, 170), and m before it is (30, 127.5).
    const Vector3 q(s.x + (p.x - s.x) * 0.6f, s.y + (p.y - s.y) * 0.6f + 140.0f, s.z + (p.z - s.z) * 0.6f);
    const Vector3 m((s.x + q.x) / 2.0f, s.y + 0.75f * (q.y - s.y), 0.0f);
    const float f1 = Fraction();
    const float f2 = Fraction();
    const Vector3 r(-14.0f + f1 * 26.0f, 45.0f - f2 * 7.0f, 0.0f);
    path.Clear();
    for (const Vector3& key : {s, m, q, r, p})
        path.AddPointTwice(key);
    path.ComputeTangents(false);
    spinTime = 0.0f;
    sparkleStarted = false;
    position = path.GetPoint(0.0f);
    // After clamping, fractions under about 0.12 give no sparkle at all and those over about 0.71
    // a full one.
    sparkleAlpha = std::min(1.0f, std::max(0.0f, Fraction() * 1.7f - 0.2f));
    return 1.0f / 0.7f;
}

void CustomerMoney::Update(float dt)
{
    if (state == Idle) {
        sparkleAlpha = 0.0f;
    } else if (state == Flying) {
        spinTime += dt;
        spinAngle = (std::sin(spinTime + 0.234f) + std::cos(0.23f * spinTime + 0.4543f)) * 1000.0f - 90.0f;
        const float u = (t - 0.6f) / 0.4f;
        // The factor falls from 1 at t = 0.6 to 0 at t = 1 and is about 0.71 at 0.8. These coins
        // therefore arrive upright, and the zero angle they get in the jar makes no jump.
        if (index < kSettlingCoins && u > 0.0f)
            spinAngle *= std::cos(u * kPi / 2.0f);
        position = path.GetPoint(t);
        t += 0.7f * dt;
        if (coin)
            coin->Update(3.0f * dt);
        if (t > 0.25f && !sparkleStarted) {
            if (ParticleEffect* sparkle = AddEffect("Money"))
                sparkle->SetPosition(FPoint(0.0f, 0.0f));
            sparkleStarted = true;
        }
        if (t > 1.0f) {
            state = InJar;
            position = place;
            // From here on t counts the seconds since landing, no longer the progress along the
            // path.
            t = 0.0f;
            landingFrame = coin ? coin->GetCurrentFrame() : kRestFrame;
            // Each frame away from the rest frame costs 0.03 s: a landing on frame 30 takes 0.18 s
            // and shows frame 27 half way. A landing on the rest frame gives 0, and the test t <
            // settleTime then skips the division.
            settleTime = static_cast<float>(std::abs(landingFrame - kRestFrame)) * 0.03f;
        }
    } else if (state == InJar) {
        t += dt;
        if (index < kSettlingCoins) {
            spinAngle = 0.0f;
            int frame = kRestFrame;
            if (t < settleTime)
                frame = landingFrame + static_cast<int>(t / settleTime * float(kRestFrame - landingFrame));
            if (coin)
                coin->SetFrame(frame);
        }
    }
}

void CustomerMoney::Reset()
{
    t = 0.0f;
    sparkleAlpha = 0.0f;
    spinAngle = 0.0f;
    spinTime = 0.0f;
    state = Idle;
    sparkleStarted = false;
    NewCoin();
}

void CustomerMoney::Draw(bool frontLayer)
{
    if (state == Idle)
        return;
    // The first half of a flight belongs to the layer over the jar's front picture, the rest to
    // the layer under it. The state has to be asked as well, because t starts again from 0 in the
    // jar.
    const bool drawn = frontLayer ? (state == Flying && t <= 0.5f) : (state == InJar || t >= 0.5f);
    if (!drawn)
        return;
    renderDevice.PushMatrix();
    MoveBy(position);
    renderDevice.ScaleUniform(0.4f);
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), spinAngle);
    const float w = coin ? static_cast<float>(coin->GetFrameWidth()) : 0.0f;
    if (coin)
        coin->DrawAt(IPoint(-coin->GetFrameWidth() / 2, -coin->GetFrameHeight() / 2));
    // Still inside the coin's scale and rotation, so the sparkles turn with the coin.
    MoveBy(Vector3(0.3f * w, 0.0f, 0.0f));
    PushAlpha(sparkleAlpha);
    EffectsContainer::Draw();
    PopAlpha();
    renderDevice.PopMatrix();
}

// ---- the jar ------------------------------------------------------------------------------------------------

MoneyJar::MoneyJar()
{
    LoadSettings();
    back = Core::resourceManager.GetTexture("#banka_money_back");
    front = Core::resourceManager.GetTexture("#banka_money_front");
    shade = Core::resourceManager.GetTexture("#banka_money_shade");
}

MoneyJar::~MoneyJar() = default;

void MoneyJar::LoadSettings()
{
    // The coins go before the file is read, so a missing or broken file leaves a jar without
    // places, which Throw logs once.
    coins.clear();
    reportedNoPlaces = false;
    std::vector<char> text;
    bool found = false;
    if (!ReadBoundedXmlText(kTableFile, text, kMaxFileSize, kMaxFileDepth, found)) {
        if (!found)
            ReportAssertion("Assertion failed", "File VegetablesOnTable.xml not found!", kSource, __LINE__);
        return;
    }
    // The parsed nodes point into text, so text has to outlive the document.
    rapidxml::xml_document<char> document;
    try {
        document.parse<0>(text.data());
    } catch (const rapidxml::parse_error& e) {
        appLog.WriteError(kSource, std::string(kTableFile) + ": Error while parsing XML-file: " + e.what());
        return;
    }
    const XmlNode* root = document.first_node();
    const XmlNode* jar = root ? root->first_node("CustomerMoneys") : nullptr;
    if (jar) {
        position = Vector3(FloatOf(jar, "x"), FloatOf(jar, "y"), 0.0f);
        for (const XmlNode* pos = jar->first_node("Pos"); pos; pos = pos->next_sibling("Pos")) {
            if (coins.size() >= kMaxCoins) {
                appLog.WriteError(kSource, "the money jar has more than " + std::to_string(kMaxCoins) +
                                               " coin places; the rest are left out");
                break;
            }
            const Vector3 place(FloatOf(pos, "x"), FloatOf(pos, "y"), 0.0f);
            // The index is the order in the file, so the first seven places get the coins that
            // settle.
            coins.emplace_back(new CustomerMoney(place, static_cast<int>(coins.size())));
        }
    }
    runningTime = 0.0f;
    phase = 0.0f;
    state = Wobbling;
    wobbleAngle = 0.0f;
    pivot = Vector3(0.0f, 0.0f, 0.0f);
    direction = false;
}

void MoneyJar::Throw(const IPoint& from)
{
    const Vector3 point(static_cast<float>(from.x), static_cast<float>(from.y), 0.0f);
    for (const std::unique_ptr<CustomerMoney>& coin : coins) {
        if (coin->state != CustomerMoney::Idle)
            continue;
        // The threshold is about 1.43 - 0.35 = 1.08 s, so the jar wobbles shortly before the coin
        // lands. Another throw before that restarts the count.
        idleThreshold = coin->Start(point - position) - 0.35f;
        idleTime = 0.0f;
        return;
    }
    if (coins.empty()) {
        if (!reportedNoPlaces)
            appLog.WriteError(kSource, "the money jar has no coin places; the customers' coins are not shown");
        reportedNoPlaces = true;
        return;
    }
    // A full jar: one of the last coins flies in again, from a little higher.
    const std::size_t again = coins.size() > 9 ? coins.size() - 9 : 0;
    // With 20 coins this is index 11, with nine or fewer index 0.
    idleThreshold = coins[again]->Start(point + Vector3(0.0f, 10.0f, 0.0f) - position) - 0.35f;
    idleTime = 0.0f;
}

void MoneyJar::AcceptMessage(const Message& message)
{
    if (message.is("Reset")) {
        state = Still;
        for (const std::unique_ptr<CustomerMoney>& coin : coins)
            coin->Reset();
    } else if (message.is("Rotate")) {
        if (state != Still)
            return;
        phase = 0.0f;
        state = Wobbling;
        direction = message.getData() != "out";
        // 1000 means that no wobble is due, so a coin thrown earlier does not start a second one.
        idleTime = 1000.0f;
    } else if (message.is("Show statistic")) {
        state = Statistic;
        // A negative phase is a wait in seconds: Update adds plain dt up to 0, and only then does
        // the jar tip.
        phase = gameInfo.isRelaxMode() ? -2.5f : -4.7f;
    } else if (message.is("Finish statistic")) {
        state = Finished;
    }
}

void MoneyJar::Update(float dt)
{
    runningTime += dt;
    for (const std::unique_ptr<CustomerMoney>& coin : coins)
        coin->Update(dt);
    if (state == Wobbling) {
        // The swing dies away with phase: at most 4 degrees at the start, 2 at phase 0.5.
        wobbleAngle = (1.0f - phase) * (direction ? 4.0f : -4.0f) * std::sin(9.0f * runningTime + 0.234f);
        // The pivot changes sides when the angle passes zero, where the change does not show.
        pivot = wobbleAngle > 0.0f ? Vector3(-20.0f, 0.0f, 0.0f) : Vector3(20.0f, 0.0f, 0.0f);
        phase += dt;
        if (phase > 1.0f) {
            state = Still;
            phase = 0.0f;
        }
    } else if (state == Statistic) {
        // The tipping runs at double speed after the wait, so it takes half a second.
        phase += phase < 0.0f ? dt : 2.0f * dt;
        if (phase > 1.0f) {
            state = Finished;
            phase = 0.0f;
        }
    }
    idleTime += dt;
    if (idleThreshold < idleTime && idleTime < 1000.0f) {
        if (state == Still) {
            phase = 0.0f;
            state = Wobbling;
            direction = static_cast<int>(Fraction() * 100.0f) < 70;
        }
        // Cleared even when the jar was not still, so a wobble missed then is not made up later.
        idleTime = 1000.0f;
    }
}

void MoneyJar::Draw()
{
    renderDevice.PushMatrix();
    MoveBy(position);
    // Drawn before the pivot and the tilt, so the shade stays put while the jar moves.
    if (shade)
        shade->Draw(kJarCorner);
    float a = 0.0f, b = 0.0f, c = 0.0f, coinAlpha = 1.0f;
    if (state == Statistic && phase > 0.0f) {
        a = 10.0f * std::sin(2.0f * kPi * phase);
        b = 20.0f * std::sin(kPi * phase);
        if (phase > 0.2f)
            c = 10.0f * std::sin((phase - 0.2f) / 0.8f * kPi);
        // The coins fade between 0.6 and 0.8 and are half transparent at 0.7; Finished keeps them
        // hidden once phase is back at 0.
        if (phase >= 0.8f)
            coinAlpha = 0.0f;
        else if (phase > 0.6f)
            coinAlpha = (0.8f - phase) / 0.2f;
    } else if (state == Finished) {
        coinAlpha = 0.0f;
    }
    // Moving to the pivot, turning and moving back turns the jar about the pivot instead of its
    // own origin.
    MoveBy(pivot + Vector3(0.0f, b, 0.0f));
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), wobbleAngle + a);
    MoveBy(-pivot);
    if (back)
        back->Draw(kJarCorner);
    auto drawCoins = [&](bool frontLayer) {
        PushAlpha(coinAlpha);
        renderDevice.PushMatrix();
        MoveBy(Vector3(c, 0.0f, 0.0f));
        for (const std::unique_ptr<CustomerMoney>& coin : coins)
            coin->Draw(frontLayer);
        renderDevice.PopMatrix();
        PopAlpha();
    };
    drawCoins(false);
    if (front)
        front->Draw(kJarCorner);
    drawCoins(true);
    renderDevice.PopMatrix();
}
