#pragma once
// The shipped content/ as the working folder of a test: the game reads its
// files by names relative to it.

#include <initializer_list>
#include <string>

namespace testsupport {

class ContentFolder
{
public:
    ContentFolder() = default;
    ~ContentFolder() { Leave(); }
    ContentFolder(const ContentFolder&) = delete;
    ContentFolder& operator=(const ContentFolder&) = delete;

    // Makes content/ the working folder; false when it cannot.
    bool Enter();
    // Goes back to the folder Enter left; true when it did or there was
    // nothing to go back to.
    bool Leave();

private:
    std::string previous;
};

// Reads those of the content's resource lists that this program has not
// read yet into the program's resource manager (the names are relative to
// content/, which must be the working folder).
void ReadResourcesOnce(std::initializer_list<const char*> lists);

} // namespace testsupport
