/*
 * Creates the LevelStatistic widget from its XML element through the widget factory.
 */
#include "controls/LevelStatistic.h"

#include "gui/WidgetFactory.h"

GUI::Widget* CreateLevelStatistic(TiXmlElement* element)
{
    return GUI::CreateWidgetOf<LevelStatistic>(element);
}
