/*
 * Switches the process between content/ and the folder it came from, and loads each resource list
 * once per process, told apart by its name as written.
 */
#include "ContentFolder.h"

#include "core/IResourceManager.h"

#include <cstdlib>
#include <set>
#include <unistd.h>

namespace testsupport {

bool ContentFolder::Enter()
{
    // A repeated Enter keeps the folder saved first, so Leave still returns to the starting point.
    if (previous.empty()) {
        char* here = getcwd(nullptr, 0);
        if (here == nullptr)
            return false;
        previous = here;
        std::free(here);
    }
    return chdir(HM_SOURCE_DIR "/content") == 0;
}

bool ContentFolder::Leave()
{
    if (previous.empty())
        return true;
    const bool back = chdir(previous.c_str()) == 0;
    previous.clear();
    return back;
}

void ReadResourcesOnce(std::initializer_list<const char*> lists)
{
    static std::set<std::string> read;
    for (const char* list : lists)
        if (read.insert(list).second)
            Core::resourceManager.LoadResourceFile(list);
}

} // namespace testsupport
