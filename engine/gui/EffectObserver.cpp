#include "gui/EffectObserver.h"

namespace Core {

EffectObserver& effectObserver()
{
	static EffectObserver observer;
	return observer;
}

} // namespace Core
