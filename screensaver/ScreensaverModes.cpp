/*
 * Picks one mode from the argument text and runs it through the Services it is handed, so choosing
 * a mode stays apart from what the mode does. Show mode derives the game's path from the program's
 * own path and gives it to a spawner. Preview mode decodes the built-in BMP into top-down RGB rows
 * and passes the platform a callback that crops them to the window. A failure in either ends as a
 * line on standard error and exit code 1.
 */
#include "ScreensaverModes.h"

#include "ScreensaverSwitches.h"

#include "platform/Launch.h"
#include "platform/MessageBox.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>

// The bytes of the preview picture, a 24-bit BMP built into the program.
extern const unsigned char kPreviewBitmap[];
extern const std::size_t kPreviewBitmapSize;

namespace Screensaver {

const char* const kNoticeCaption = "Hollowmere Screensaver";
const char* const kNoticeText = "Please open the game Hollowmere to configure this screensaver.";
const char* const kNoticeButton = "OK";
const char* const kGameFileName = "Hollowmere.dat";
const char* const kGameSwitch = "/screensaver";

namespace {

void Complain(const std::string& path, const std::string& reason)
{
    std::fprintf(stderr, "HollowmereScreensaver: %s: %s\n", path.c_str(), reason.c_str());
}

// Starts at the highest byte and shifts it up, so the bytes 0x36 0x00 give 54 on a machine of any
// byte order.
unsigned ReadLittle(const unsigned char* p, int bytes)
{
    unsigned value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | p[i];
    return value;
}

} // namespace

Services RealServices()
{
    Services services;
    services.launch = [](const std::string& ownPath) { return LaunchGame(ownPath, &Platform::RunProgramAndWait); };
    services.notice = [](unsigned long) {
        // The desktop's window ids are not owners a box can take: the
        // notice stands on its own.
        Platform::ShowNotice(kNoticeCaption, kNoticeText, kNoticeButton);
    };
    services.preview = &RunPreviewWindow;
    return services;
}

int ScreensaverMain(const std::string& arguments, const std::string& ownPath, const Services& services)
{
    unsigned long handle = 0;
    // This test also accepts the empty text, so a start without arguments shows the notice.
    // `handle` means something only after a test has returned true.
    if (IsConfigureSwitch(arguments, handle)) {
        services.notice(handle);
        return 0;
    }
    if (IsRunSwitch(arguments))
        return services.launch(ownPath);
    if (IsPreviewSwitch(arguments, handle))
        return services.preview(handle);
    // The password change is accepted and needs nothing.
    IsPasswordSwitch(arguments, handle);
    return 0;
}

std::string ProgramFolder(const std::string& ownPath)
{
    if (ownPath.empty() || ownPath[0] == '"')
        return std::string();
    const std::size_t slash = ownPath.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    std::string folder = ownPath.substr(0, slash);
    // For "/opt/saver" the folder is "/opt"; for "/saver" nothing precedes the slash, which means
    // the root and must not look like the empty failure result.
    if (folder.empty())
        return "/";
    // A relative start such as "bin/saver" from "/home" becomes "/home/bin", which holds whatever
    // the working directory is later. If the current directory cannot be read, the result is empty
    // and LaunchGame reports it.
    if (folder[0] != '/') {
        std::error_code error;
        const std::filesystem::path current = std::filesystem::current_path(error);
        if (error)
            return std::string();
        folder = (current / folder).string();
    }
    return folder;
}

int LaunchGame(const std::string& ownPath, const Spawner& spawn)
{
    const std::string folder = ProgramFolder(ownPath);
    if (folder.empty()) {
        Complain(ownPath, "the program's folder is not known (started without a path), so the game is not started");
        return 1;
    }
    // The root is dropped before the slash is added, giving "/Hollowmere.dat" rather than two
    // slashes.
    const std::string game = (folder == "/" ? std::string() : folder) + "/" + kGameFileName;
    std::string error;
    const int code = spawn(game, {kGameSwitch}, folder, error);
    // Only a negative code means that nothing was started; the game's own nonzero codes pass
    // through unchanged.
    if (code < 0) {
        Complain(game, "the game cannot be started: " + error);
        return 1;
    }
    return code;
}

// Each side is cut on its own: a 200 x 100 client and a 155 x 115 picture give 155 x 100. On
// false, `width` and `height` are left unwritten.
bool PreviewCut(int clientWidth, int clientHeight, int pictureWidth, int pictureHeight, int& width, int& height)
{
    if (clientWidth <= 0 || clientHeight <= 0)
        return false;
    width = clientWidth < pictureWidth ? clientWidth : pictureWidth;
    height = clientHeight < pictureHeight ? clientHeight : pictureHeight;
    return true;
}

Platform::RgbPicture PreviewPicture()
{
    // Our own uncompressed 24-bit BMP, rows bottom first, each padded to
    // four bytes.
    Platform::RgbPicture picture;
    const unsigned char* bmp = kPreviewBitmap;
    // The size test comes first because the header fields are read from the first 54 bytes. Any
    // mismatch returns the picture with nothing filled in.
    if (kPreviewBitmapSize < 54 || bmp[0] != 'B' || bmp[1] != 'M' || ReadLittle(bmp + 28, 2) != 24 ||
        ReadLittle(bmp + 30, 4) != 0)
        return picture;
    const unsigned offset = ReadLittle(bmp + 10, 4);
    const int width = static_cast<int>(ReadLittle(bmp + 18, 4));
    const int height = static_cast<int>(ReadLittle(bmp + 22, 4));
    // A BMP stored top row first has a negative height and is refused here. The upper limit bounds
    // the pixel buffer at 4096 * 4096 * 3 bytes.
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096)
        return picture;
    // Rounds up to a multiple of four: 155 pixels take 465 bytes, stored as 468.
    const std::size_t row = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    // The offset is compared first, since the unsigned subtraction after it would otherwise wrap
    // round.
    if (offset > kPreviewBitmapSize || kPreviewBitmapSize - offset < row * height)
        return picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        // The top row is stored last: with 115 rows, y = 0 reads stored row 114. The output rows
        // carry no padding.
        const unsigned char* in = bmp + offset + row * (height - 1 - y);
        unsigned char* out = &picture.pixels[static_cast<std::size_t>(y) * width * 3];
        for (int x = 0; x < width; ++x) {
            // BMP stores blue, green, red; the output wants red first.
            out[x * 3 + 0] = in[x * 3 + 2];
            out[x * 3 + 1] = in[x * 3 + 1];
            out[x * 3 + 2] = in[x * 3 + 0];
        }
    }
    return picture;
}

int RunPreviewWindow(unsigned long window)
{
    const Platform::RgbPicture picture = PreviewPicture();
    std::string reason;
    // The callback holds `picture` by reference, so it is valid only until this function returns.
    const Platform::ForeignWindowEnd end = Platform::ShowPictureInForeignWindow(
        window, picture,
        [&picture](int clientWidth, int clientHeight, int& width, int& height) {
            return PreviewCut(clientWidth, clientHeight, picture.width, picture.height, width, height);
        },
        reason);
    if (end == Platform::ForeignWindowEnd::Closed)
        return 0;
    Complain("preview window " + std::to_string(window), reason);
    return 1;
}

} // namespace Screensaver
