/*
 * Routes error-box reports into the live capture object: the constructor installs a hook that
 * appends caption and text to it, and the destructor puts back the hook found before, all under
 * one mutex.
 */
#include "script_report_capture.h"

#include "core/Log.h"

#include <mutex>

namespace {
std::mutex captureLock;
ScriptReportCapture* current = nullptr;
ErrorBoxHook previous = nullptr;

void Capture(const std::string& caption, const std::string& text)
{
    std::lock_guard<std::mutex> lock(captureLock);
    if (current) {
        current->add(caption, text);
    }
}
} // namespace

ScriptReportCapture::ScriptReportCapture()
{
    std::lock_guard<std::mutex> lock(captureLock);
    current = this;
    previous = GetErrorBoxHook();
    SetErrorBoxHook(&Capture);
}

ScriptReportCapture::~ScriptReportCapture()
{
    std::lock_guard<std::mutex> lock(captureLock);
    SetErrorBoxHook(previous);
    current = nullptr;
}
