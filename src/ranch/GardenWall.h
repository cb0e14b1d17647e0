// The fence and wall pieces and the mail box. How each appears after it is
// bought comes from GardenControls.xml: a wall is revealed from one side
// while a particle effect runs along its route; the mail box flies in along
// a curve and wobbles when it lands.
#pragma once

#include "ranch/GardenObjects.h"

#include "core/Spline.h"

class ParticleEffect;

extern const char* const kGardenControlsFile;

// The element of GardenControls.xml for one object: the first `Wall` under
// `Walls` (or `MailBox` under `MailBoxes`) whose "name" is the object's.
// Reads the file each time; `found` tells whether the file was read.
class GardenControlsEntry
{
public:
    GardenControlsEntry(const char* listName, const char* entryName, const std::string& objectName);
    const GardenXmlNode* Element() const { return element; }
    bool FileRead() const { return fileRead; }

private:
    std::vector<char> text;
    rapidxml::xml_document<char> document;
    const GardenXmlNode* element = nullptr;
    bool fileRead = false;
};

// Starts an appearance after `pause` seconds (the children get the same): a
// pause of -1000 keeps the object's buyPause, any other becomes its buyPause.
void ApplyGardenPauseRule(GardenObject& object, uint8_t mode, float pause);

// The speed attribute of an entry: `fallback` when absent; 1 (reported) when
// it is not a positive finite number.
float GardenControlsRate(const GardenXmlNode* entry, const char* attribute, float fallback,
                         const std::string& objectName);
// The `Key` children's x and y, one key each, with the tangents computed.
void ReadGardenControlsRoute(const GardenXmlNode* entry, Spline& pathX, Spline& pathY);

class GardenWall : public GardenStaticTexture
{
public:
    GardenWall(const GardenXmlNode* element, const std::string& name);
    ~GardenWall() override;

    void DrawHighlighted() override;
    void UpdateHighlight(float dt) override;
    void SetHighlight(uint8_t mode, float pause) override;
    void SaveToXml(TiXmlElement* element) override;

    // The route's effect while the wall's container still holds it.
    ParticleEffect* RunningEffect() const;

    bool fromLeft = false;
    std::string buySound;
    bool buySoundPlayed = false;
    Spline pathX;
    Spline pathY;
    float timeScale = 1.0f;
    float timeScaleEff = 1.2f;
    float pauseEff = 0.0f;
    std::string nameEff = "NoEff";

protected:
    // Lets go of the route's effect without touching it, so that the next
    // appearance starts its own.
    void ForgetEffect();

private:
    ParticleEffect* effect = nullptr;
    // The effect was asked for in this appearance (an unknown name is asked
    // for once).
    bool effectStarted = false;
};

class RanchMailBox : public GardenStaticTexture
{
public:
    RanchMailBox(const GardenXmlNode* element, const std::string& name);

    void DrawHighlighted() override;
    void UpdateHighlight(float dt) override;
    void SetHighlight(uint8_t mode, float pause) override;
    void SaveToXml(TiXmlElement* element) override;

    // Where the box is drawn from its place, and its angle in degrees, at
    // the current progress.
    FPoint FlightOffset() const;
    float FlightAngle() const;

    Spline pathX;
    Spline pathY;
    float timeScale = 1.0f;
    // Set at construction: the sound plays only once an appearance started.
    bool buySoundPlayed = true;
};

GardenObject* CreateGardenWall(const GardenXmlNode* element, const std::string& name);
GardenObject* CreateRanchMailBox(const GardenXmlNode* element, const std::string& name);
