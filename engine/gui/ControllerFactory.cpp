/*
 * Builds the shared controller factory on its first use.
 */
#include "gui/ControllerFactory.h"

namespace Core {

TControllerFactory& controllerFactory()
{
	static TControllerFactory instance;
	return instance;
}

} // namespace Core
