/*
 * Hands script functions the current object to act on, or logs its absence under the caller's
 * name. The character and garden lookups read global instance pointers afresh on each call, while
 * the shop is searched for through the GUI manager. Results are borrowed and may be null.
 */
#include "program/ScriptTargets.h"

#include "fauna/Dog.h"
#include "ranch/Garden.h"
#include "people/Linda.h"
#include "people/LittlePeople.h"
#include "people/Tom.h"

#include "core/Log.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/Widget.h"

#include <string>

namespace GameScript {

namespace {

template <class T>
T* Need(T* instance, const char* function, const char* what)
{
    // Logs on each failed call, so a script that keeps asking fills the log.
    if (!instance)
        appLog.LogError(std::string(function) + ": there is no " + what + " now");
    return instance;
}

} // namespace

Linda* NeedLinda(const char* function) { return Need(lindaInstance, function, "Linda"); }
Tom* NeedTom(const char* function) { return Need(tomInstance, function, "Tom"); }
LittlePeople* NeedRanchHand(const char* function) { return Need(littlePeopleInstance, function, "ranch hand"); }
Dog* NeedDog(const char* function) { return Need(dogInstance, function, "dog"); }
Garden* NeedGarden(const char* function) { return Need(gardenInstance, function, "ranch scene"); }

GUI::Widget* NeedShop(const char* function)
{
    Core::GUIManager& manager = Core::guiManager();
    // HasLayer is asked first so that getLayer is not called for an absent layer. A missing layer
    // and a missing widget then share one log line.
    GUI::Widget* shop = manager.HasLayer("Shop") ? manager.getLayer("Shop")->getWidget("Shop") : nullptr;
    return Need(shop, function, "widget \"Shop\" in the layer \"Shop\"");
}

} // namespace GameScript
