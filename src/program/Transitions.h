#pragma once
// The game's screen changes. Scripts build them by name through the
// controller factory ("controlFactory:Create") and hand them to "kernel";
// each reads its parameters from the value set, then changes the screen's
// layer stack step by step. Every end action runs inside IsFinished.
//
//   Fader           fades a widget and its direct children to a colour,
//                   optionally zooming the top layer and removing a layer
//   FadeBlock       shows a layer for a fixed time
//   CrossFade       exchanges the whole stack under a black cover
//   MultCrossFade   exchanges the stack at once under the movie layer, which
//                   then fades out
//   RanchCrossFade  a cross-fade that shows a loading album while a script
//                   loads the next screen on a worker thread
//   Flyer           slides a layer in from above or out downwards
//
// Layers and widgets the layer files provide: "MyCross" with the cover
// "MyBlackScreen" (a MyFader), "MoviePlayer" with "MoviePlayerWidget",
// "LoadScreenAlbum" (and a resource group of that name) and
// "MyTransperentLayer". A missing one is logged; the transition still
// exchanges its layers and ends.

#include "core/Message.h"
#include "core/Spline.h"
#include "core/Types.h"
#include "gui/IController.h"

#include <atomic>
#include <memory>
#include <string>

class Layer;
class MyFader;

namespace GUI {
class Widget;
}

class Fader : public IController
{
public:
    // Throws the value set's bad-get error when "Widget" or "To" is missing.
    explicit Fader(const VariableSet& parameters);
    void Update(float dt) override;
    bool IsFinished() override;

private:
    void Colour(const Color& colour);

    GUI::Widget* widget = nullptr;
    Color from;
    Color to;
    bool pop = false;
    bool scaled = false;
    bool hasLayer = false;
    bool hasEndHandler = false;
    std::string layerName;
    std::string endHandler;
    float timeScale = 3.0f;
};

class FadeBlock : public IController
{
public:
    // Throws the value set's bad-get error when "Layer" is missing.
    explicit FadeBlock(const VariableSet& parameters);
    void Update(float dt) override;
    bool IsFinished() override;

private:
    Layer* layer = nullptr;
    bool hasEndHandler = false;
    std::string endHandler;
    float timeScale = 3.0f;
};

// What the cross-fades share: the three new layers and the handlers.
struct CrossFadeLayers
{
    explicit CrossFadeLayers(const VariableSet& parameters);
    // Pushes the layers that were found, in their order.
    void Push() const;

    Layer* layers[3] = {nullptr, nullptr, nullptr};
    std::string endHandler;
    std::string crossHandler;
    std::string onPushLayers;
};

class CrossFade : public IController
{
public:
    explicit CrossFade(const VariableSet& parameters);
    void Update(float dt) override;
    bool IsFinished() override;

    bool IsCrossed() const { return crossed; }
    bool IsDarkened() const { return darkened; }

private:
    CrossFadeLayers exchange;
    MyFader* cover = nullptr;
    bool coverPushed = false;
    bool crossed = false;
    bool darkened = false;
    bool done = false;
};

class MultCrossFade : public IController
{
public:
    explicit MultCrossFade(const VariableSet& parameters);
    void Update(float dt) override;
    bool IsFinished() override;

private:
    CrossFadeLayers exchange;
    GUI::Widget* movie = nullptr;
    bool moviePushed = false;
    bool done = false;
};

class RanchCrossFade : public IController
{
public:
    // What the transition and its worker share. The worker holds this, never
    // the transition, which may be deleted while the worker still runs.
    struct Shared
    {
        std::atomic<int> state{0};
        Layer* album = nullptr;
        std::string crossHandler;
    };

    // The loading worker: runs the cross handler (the script that loads the
    // next screen), tells the album, puts the cover back on top and moves
    // the transition on to state 3.
    class ThreadAlbum
    {
    public:
        explicit ThreadAlbum(std::shared_ptr<Shared> shared) : shared(std::move(shared)) {}
        void operator()() const;

    private:
        std::shared_ptr<Shared> shared;
    };

    explicit RanchCrossFade(const VariableSet& parameters);
    void Update(float dt) override;
    bool IsFinished() override;

    ~RanchCrossFade() override;

    int GetState() const { return shared->state.load(); }
    float GetCountdown() const { return countdown; }

private:
    bool CoverFinished() const;
    void PushCover();
    void PopCover();
    void SendAlbum(const Message& message);

    CrossFadeLayers exchange;
    std::shared_ptr<Shared> shared;
    MyFader* cover = nullptr;
    float countdown = 2.0f;
    // Its loading is counted as a load beside the frames (see LoaderGate).
    bool sideLoading = false;
};

// Waits until the loading worker of a ranch cross-fade, if one runs, has
// ended (the program calls it before it shuts down; on the main thread it
// keeps running the uploads the worker waits for).
void WaitForAlbumWorker();

class Flyer : public IController
{
public:
    // Throws the value set's bad-get error when "Layer" is missing.
    explicit Flyer(const VariableSet& parameters);
    void Update(float dt) override;
    bool IsFinished() override;

private:
    void Place(float at);

    Layer* layer = nullptr;
    bool out = false;
    bool hasEndHandler = false;
    bool blockerPushed = false;
    bool firstStep = true;
    std::string endHandler;
    float timeScale = 3.0f;
    SplinePath<float> offset;
    SplinePath<float> angle;
};

IController* CreateFader(const VariableSet& parameters);
IController* CreateFadeBlock(const VariableSet& parameters);
IController* CreateCrossFade(const VariableSet& parameters);
IController* CreateMultCrossFade(const VariableSet& parameters);
IController* CreateRanchCrossFade(const VariableSet& parameters);
IController* CreateFlyer(const VariableSet& parameters);
