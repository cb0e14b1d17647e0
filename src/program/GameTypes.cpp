/*
 * Feeds the program's widget and controller factories from one constant table that pairs type
 * names with creator functions. Each row is built by one of two small helpers, which set a flag
 * saying which of the row's two creator pointers counts. RegisterGameTypes walks the rows from top
 * to bottom and uses that flag to send each name to the matching factory, skipping rows without a
 * creator. One widget type is offered separately after the walk. The table itself never changes at
 * run time, so the only state touched is that of the factories.
 */
#include "program/GameTypes.h"


#include "match3/background/BackGroundWidget.h"
#include "customers/BusketEditor.h"
#include "controls/CaptionDialog.h"
#include "controls/CheckBox.h"
#include "frontend/BonusWidget.h"
#include "frontend/Credits.h"
#include "frontend/ExtrasWidget.h"
#include "frontend/MoreBrevantGamesWidget.h"
#include "frontend/SmoothTextureIconWidget.h"
#include "people/DialogWindow.h"
#include "controls/ChickenPanel.h"
#include "controls/EggButton.h"
#include "video/EndMoviePlayerWidget.h"
#include "ranch/Garden.h"
#include "ranch/GardenFade.h"
#include "hub/HelpWindow.h"
#include "ispy/ISpyWidget.h"
#include "controls/KeyListeningWidget.h"
#include "controls/LevelNumberText.h"
#include "controls/LevelStatistic.h"
#include "controls/ListBox.h"
#include "frontend/LoadScreenAlbumWidget.h"
#include "frontend/LoadScreenWidget.h"
#include "statistics/Match3Statistic.h"
#include "statistics/StatChickenPanel.h"
#include "match3/Match3Widget.h"
#include "controls/MenuInGamePanel.h"
#include "video/MoviePlayer.h"
#include "frontend/MyManorsPanel.h"
#include "controls/MyFader.h"
#include "controls/OldButton.h"
#include "frontend/PlayersButtons.h"
#include "controls/RandomTexture.h"
#include "hub/Shop.h"
#include "controls/Slider.h"
#include "controls/SolidRect.h"
#include "program/SplashesWidget.h"
#include "controls/TestLayer.h"
#include "trophies/MorphingEditor.h"
#include "trophies/MorphingGrid.h"
#include "trophies/TrophyRoom.h"
#include "quests/QuestGuide.h"
#include "program/Transitions.h"
#include "gui/ControllerFactory.h"
#include "gui/WidgetFactory.h"

namespace {

// The table stores plain function pointers, so a controller creator must have exactly this
// signature for its row to compile.
typedef IController* (*ControllerCreator)(const VariableSet& parameters);

// One row of the table. The two creator pointers have separate types and cannot share a field, so
// the row carries both and leaves at least one of them null.
struct GameType
{
    // Decides which pointer is read: true selects `widget`, false selects `controller`. The other
    // one is not looked at.
    bool isWidget;
    // Not a copy: the rows point at string literals, which live as long as the program.
    const char* name;
    GUI::WidgetCreator widget;
    ControllerCreator controller;
};

// Sets the flag and the pointer together, so a row cannot claim one kind and carry the other.
// Controller("Fader", &CreateFader) gives {false, "Fader", nullptr, &CreateFader}.
constexpr GameType Controller(const char* name, ControllerCreator creator)
{
    return GameType{false, name, nullptr, creator};
}

// The counterpart for widgets. It also accepts nullptr as the creator, which keeps a row's place
// in the order without offering anything.
constexpr GameType Widget(const char* name, GUI::WidgetCreator creator)
{
    return GameType{true, name, creator, nullptr};
}

// Every game type in the order it is offered. A row whose class is not part
// of the program yet holds no creator and is passed over; its class fills it
// in place. The class each row builds is named where it differs from the
// type name.
const GameType kGameTypes[] = {
    // The screen transitions.
    Controller("Fader", &CreateFader),
    Controller("Flyer", &CreateFlyer),
    Controller("CrossFade", &CreateCrossFade),
    Controller("MultCrossFade", &CreateMultCrossFade),
    Controller("FadeBlock", &CreateFadeBlock),
    Controller("RanchCrossFade", &CreateRanchCrossFade),
    // Widgets.
    Widget("SolidRect", &CreateGameSolidRect),          // the game's SolidRect
    Widget("CheckBoxQuillet", &CreateCheckBoxQuillet),  // CheckBox
    Widget("ListBoxQuillet", &CreateListBox),           // ListBox
    Widget("Slider", &CreateGameSlider),                // the game's Slider
    Widget("SplashesWidget", &CreateSplashesWidget),
    Widget("LoadScreenWidget", &CreateLoadScreenWidget),
    Widget("LoadScreenAlbumWidget", &CreateLoadScreenAlbumWidget),
    Widget("Garden", &CreateGarden),
    Widget("Shop", &CreateShop),
    Widget("TrainWindow", nullptr),
    Widget("DialogWindow", &CreateDialogWindow),
    Widget("Credits", &CreateCredits),
    Widget("GardenFade", &CreateGardenFade),
    Widget("HelpWindow", &CreateHelpWindow),
    Widget("Match3Widget", &CreateMatch3Widget),
    Widget("Match3Statistic", &CreateMatch3Statistic),
    Widget("CaptionDialog", &CreateCaptionDialog),
    Widget("ChickenPanel", &CreateChickenPanel),
    Widget("StatChickenPanel", &CreateStatChickenPanel),
    Widget("MenuInGamePanel", &CreateMenuInGamePanel),
    Widget("PlayersButtons", &CreatePlayersButtons),
    Widget("RandomTexture", &CreateRandomTexture),
    Widget("EggButton", &CreateEggButton),
    Widget("TrophyRoom", &CreateTrophyRoom),
    Widget("TestLayer", &CreateTestLayer),
    Widget("BackGroundWidget", &CreateBackGroundWidget),
    Widget("LevelStatistic", nullptr),
    Widget("MorphingGrid", &CreateMorphingGrid),
    Widget("MorphingEditor", &CreateMorphingEditor),
    Widget("OldOldButton", &CreateOldButton),            // OldButton
    Widget("KeyListeningWidget", &CreateKeyListeningWidget),
    Widget("ISpyWidget", &CreateISpyWidget),
    Widget("BusketEditor", &CreateBusketEditor),        // BusketEditWidget
    Widget("LoadScreen", &CreateLoadScreenWidget),      // LoadScreenWidget, the creator of "LoadScreenWidget"
    Widget("MoviePlayerWidget", &CreateMoviePlayerWidget), // the game's MoviePlayerWidget
    Widget("EndMoviePlayerWidget", &CreateEndMoviePlayerWidget),
    Widget("LevelNumberText", &CreateLevelNumberText),
    Widget("MyFader", &CreateMyFader),
    Widget("MyManorsPanel", &CreateMyManorsPanel),
    Widget("MoreBrevantGamesWidget", &CreateMoreBrevantGamesWidget),
    Widget("BonusWidget", &CreateBonusWidget),
    Widget("ExtrasWidget", &CreateExtrasWidget),
    Widget("CaptionDialogNew", &CreateCaptionDialogNew),
    Widget("QuestGuide", &CreateQuestGuide),
    Widget("SmoothTextureIconWidget", &CreateSmoothTextureIconWidget),
};

// The array takes its size from its rows, 6 controllers and 45 widgets, so adding or dropping one
// stops the build until this number is changed too. Rows with a null creator count as well;
// repeated names are not detected.
static_assert(sizeof(kGameTypes) / sizeof(kGameTypes[0]) == 51, "the game's type table has 51 rows");

} // namespace

// MyApplication::RegisterTypes calls this before the engine's own registration, and that order is
// what lets the game's types win a shared name.
void RegisterGameTypes()
{
    TControllerFactory& controllers = Core::controllerFactory();
    for (const GameType& type : kGameTypes) {
        if (type.isWidget) {
            // A row without a creator leaves its name free. "LevelStatistic" is passed over here,
            // so the call after the loop is the first to offer that name from this function.
            if (type.widget)
                GUI::RegisterWidgetType(type.name, type.widget);
        } else if (type.controller) {
            controllers.Register(type.name, type.controller);
        }
    }
    // Types offered after the table's.
    GUI::RegisterWidgetType("LevelStatistic", &CreateLevelStatistic);
}
