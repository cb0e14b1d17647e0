#pragma once
// The two animated characters of the match-3 level interface: the chicken
// perched on the timer and the farmer at the left of the screen. Each plays
// a queue of named animations one after another; whenever the queue runs
// empty it picks an idle action at random. Messages and presses make them
// react, and a timer keeps the reactions from coming too often.

#include "core/Message.h"
#include "core/Types.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class TiXmlElement;
namespace Render {
class StreamingAnimation;
class Texture;
}

struct CharacterAction
{
    bool reversed = false;
    std::string name;
    int count = 1;        // cycles still to play
    float speed = 1.0f;
    bool started = false;
};

class InterfaceCharacter
{
public:
    enum Kind { Chicken, Farmer };

    explicit InterfaceCharacter(Kind kind);
    ~InterfaceCharacter();
    InterfaceCharacter(const InterfaceCharacter&) = delete;
    InterfaceCharacter& operator=(const InterfaceCharacter&) = delete;

    // The chicken's settings: "timeScale", child "Pos" and the "Animations"
    // children with the names of its animations. Null: none.
    void LoadChicken(const TiXmlElement* element);
    // The farmer's settings file "Match3FermerSettings.xml".
    void LoadFarmer();

    void AddAction(const std::string& name, int count = 1, float speed = 1.0f);
    void AddActionReversed(const std::string& name, int count = 1, float speed = 1.0f);
    // Lets the shown animation end its cycle quickly: only the first action
    // stays, for one cycle at a higher speed. The farmer then steps down
    // from where he stands; true when `keepAtPole` kept him at the pole.
    bool Interrupt(bool keepAtPole = false);
    // Plays the queue for a time step.
    void UpdateActions(float x);
    // The owner's update: the chicken's time runs at its time scale.
    void Update(float dt);
    void Draw();
    void AcceptMessage(const Message& message);
    // True when the press lies on the character.
    bool MouseDown(const IPoint& point);

    // The animation of a name, or none.
    Render::StreamingAnimation* Find(const std::string& name) const;

    Kind kind;
    IPoint position;
    std::string current;
    bool reversed = false;
    float timer = 0.0f;
    float timeScale = 1.0f;   // the chicken's
    int lastChoice = 0;       // the farmer's last idle choice
    std::map<std::string, std::shared_ptr<Render::StreamingAnimation>> animations;
    std::vector<CharacterAction> queue;
    Render::Texture* underCount = nullptr;   // the farmer's

private:
    void AddAnimation(const std::string& name, bool mirrored);
    void QueueIdle();
    void QueueChickenRow(int row);
    void QueueFarmerRow(int row);
    void FarmerPress();
    void FarmerVeryGood();
};
