#include "platform/LeakCheck.h"

#if defined(__SANITIZE_ADDRESS__)
#define HM_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HM_LEAK_CHECKER 1
#endif
#endif

#ifdef HM_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

namespace Platform {

void CheckLeaksBeforeExit()
{
#ifdef HM_LEAK_CHECKER
    // Ends the program with the checker's exit code when something leaked.
    __lsan_do_leak_check();
#endif
}

} // namespace Platform
