// The Windows side of the application smoke tests: finds a top-level window by its title, saves a picture
// of its client area, clicks into it and types with real input events (SendInput, as a mouse and a
// keyboard would), asks it to close as its close button would (WM_CLOSE), and reads an executable's icon
// groups, version block and manifest.
//
//   kavo_window_probe find <title> <timeout-ms>    prints "<handle> <client width> <client height>"
//   kavo_window_probe screenshot <handle> <file.bmp>
//   kavo_window_probe click <handle> <x> <y>       a left click at the client-area point
//   kavo_window_probe type <text>                  key presses for the text, into the focused window
//   kavo_window_probe close <handle>
//   kavo_window_probe resources <file.exe>         prints what it found; fails when something is missing
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Turns the decimal text that find prints back into a window handle. Text that is not a number
// gives zero, which becomes a null handle.
HWND handleFromText(const wchar_t* text)
{
    return reinterpret_cast<HWND>(static_cast<INT_PTR>(std::wcstoll(text, nullptr, 10)));
}

// Polls every 100 ms and makes timeoutMs / 100 + 1 attempts. For example, 2500 gives 26 checks, at
// 0, 100, … 2500 ms, and a negative timeout gives none. FindWindowW with a null class matches the
// title exactly. A match that is not yet visible counts as not found, so the loop tries again.
int find(const wchar_t* title, int timeoutMs)
{
    for (int waited = 0; waited <= timeoutMs; waited += 100)
    {
        if (const auto window = ::FindWindowW(nullptr, title); window != nullptr && ::IsWindowVisible(window))
        {
            RECT client{};
            ::GetClientRect(window, &client);
            // The handle is printed as a signed decimal so that handleFromText can parse it back.
            // GetClientRect reports left and top as zero, so the differences are the client size.
            std::printf("%lld %ld %ld\n", static_cast<long long>(reinterpret_cast<INT_PTR>(window)),
                        client.right - client.left, client.bottom - client.top);
            return 0;
        }
        ::Sleep(100);
    }
    std::fprintf(stderr, "window \"%ls\" not found\n", title);
    return 1;
}

// Copies the visible client area into a 32-bit DIB section with BitBlt. It then writes a .bmp made
// of the file header, the info header and the raw pixel rows.
int screenshot(HWND window, const wchar_t* path)
{
    RECT client{};
    if (!::GetClientRect(window, &client))
        return 1;
    // A client rectangle always starts at 0,0, so right and bottom are the width and height.
    const int width = client.right, height = client.bottom;

    const auto windowDc = ::GetDC(window);
    const auto memoryDc = ::CreateCompatibleDC(windowDc);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height; // bottom-up, as a .bmp file stores its rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // At 32 bits per pixel every row is already 4-byte aligned and needs no padding. That is why
    // the byte count below is plain width × height × 4.
    const auto bitmap = ::CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const auto previous = ::SelectObject(memoryDc, bitmap);
    const bool copied = ::BitBlt(memoryDc, 0, 0, width, height, windowDc, 0, 0, SRCCOPY) != 0;
    ::GdiFlush();

    // The GdiFlush above makes sure the blit has reached bits before they are read. For example,
    // 800×600 gives 1,920,000 bytes.
    const auto imageBytes = static_cast<DWORD>(width * height * 4);
    BITMAPFILEHEADER header{};
    header.bfType = 0x4d42; // "BM"
    // The offset is 14 + 40 = 54 bytes. Only BITMAPINFOHEADER is written, with no colour table,
    // which 32-bit BI_RGB does not use.
    header.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    header.bfSize = header.bfOffBits + imageBytes;
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(&header), sizeof(header));
    file.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof(info.bmiHeader));
    file.write(static_cast<const char*>(bits), imageBytes);
    // The result fails if the copy or any write failed. The GDI objects below are released in
    // either case, with the old bitmap selected back first.
    const bool written = copied && file.good();

    ::SelectObject(memoryDc, previous);
    ::DeleteObject(bitmap);
    ::DeleteDC(memoryDc);
    ::ReleaseDC(window, windowDc);
    return written ? 0 : 1;
}

bool sendInputs(std::vector<INPUT>& inputs)
{
    const auto count = static_cast<UINT>(inputs.size());
    // SendInput returns how many events it inserted. Anything fewer than the whole batch means
    // some were not injected, and that is reported as a failure.
    return ::SendInput(count, inputs.data(), sizeof(INPUT)) == count;
}

// Moves the real pointer to the client point and presses and releases the left button there. The
// 200 ms pause gives the window time to handle the click before the process exits.
int click(HWND window, int x, int y)
{
    POINT point{x, y};
    if (!::ClientToScreen(window, &point))
        return 1;
    ::SetForegroundWindow(window);

    // Absolute positions are given in 0..65535 over the primary screen.
    const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN), screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
    // Three events share the same absolute position: move, press, release. Sending them in one
    // SendInput call keeps other input from being interleaved.
    std::vector<INPUT> inputs(3);
    for (auto& input : inputs)
    {
        input.type = INPUT_MOUSE;
        // This maps pixels onto 0..65535 with rounding. For example, on a 1920-wide screen, x =
        // 960 gives (62,913,600 + 960) / 1919 = 32785, and x = 1919 gives 65535.
        input.mi.dx = static_cast<LONG>((point.x * 65535LL + screenWidth / 2) / (screenWidth - 1));
        input.mi.dy = static_cast<LONG>((point.y * 65535LL + screenHeight / 2) / (screenHeight - 1));
    }
    inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
    inputs[2].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
    if (!sendInputs(inputs))
        return 1;
    ::Sleep(200);
    return 0;
}

// Fills in both the virtual key and its scan code for the current layout. A dwFlags of 0 means key
// down.
void addKey(std::vector<INPUT>& inputs, WORD virtualKey, bool down)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    inputs.push_back(input);
}

// Each character as the key that makes it on the keyboard layout, with Shift where it needs it.
int type(const wchar_t* text)
{
    for (const wchar_t* c = text; *c != 0; ++c)
    {
        // VkKeyScanW returns -1 when no key produces the character. Otherwise the low byte is the
        // virtual key and bit 0 of the high byte means Shift.
        const auto scan = ::VkKeyScanW(*c);
        if (scan == -1)
        {
            std::fprintf(stderr, "no key for U+%04X\n", static_cast<unsigned>(*c));
            return 1;
        }
        const auto virtualKey = static_cast<WORD>(LOBYTE(scan));
        const bool shift = (HIBYTE(scan) & 1) != 0;
        // Each character is its own batch: Shift down, key down, key up, Shift up. That is four
        // events for a shifted character and two otherwise. A 20 ms pause follows each character.
        std::vector<INPUT> inputs;
        if (shift)
            addKey(inputs, VK_SHIFT, true);
        addKey(inputs, virtualKey, true);
        addKey(inputs, virtualKey, false);
        if (shift)
            addKey(inputs, VK_SHIFT, false);
        if (!sendInputs(inputs))
            return 1;
        ::Sleep(20);
    }
    ::Sleep(200);
    return 0;
}

int close(HWND window)
{
    // PostMessageW only queues WM_CLOSE and does not wait. A 0 result means the message was
    // posted, not that the window has closed.
    return ::PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
}

// Uses the first language and code-page pair from the Translation table to build the string path.
// For example, 0x0409 and 0x04b0 give \StringFileInfo\040904b0\ProductName. It returns an empty
// string when there is no translation or no such value.
std::wstring versionString(const std::vector<char>& block, const wchar_t* name)
{
    struct Translation
    {
        WORD language, codePage;
    }* translations = nullptr;
    UINT size = 0;
    // The size check makes sure at least one pair is present before translations[0] is read.
    if (!::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                          reinterpret_cast<void**>(&translations), &size) ||
        size < sizeof(Translation))
        return {};

    wchar_t key[128];
    std::swprintf(key, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translations[0].language,
                  translations[0].codePage, name);
    wchar_t* value = nullptr;
    if (!::VerQueryValueW(block.data(), key, reinterpret_cast<void**>(&value), &size) || value == nullptr)
        return {};
    return value;
}

// Reports every check and carries on after a missing item, returning 1 if any was missing. Only a
// file that cannot be loaded stops early, before the icon and manifest lines.
int resources(const wchar_t* path)
{
    bool complete = true;

    const auto blockSize = ::GetFileVersionInfoSizeW(path, nullptr);
    std::vector<char> block(blockSize);
    if (blockSize == 0 || !::GetFileVersionInfoW(path, 0, blockSize, block.data()))
    {
        std::printf("no version information\n");
        complete = false;
    }
    else
    {
        // A missing string prints with an empty value and does not make the check fail.
        for (const auto* name : {L"ProductName", L"ProductVersion", L"FileVersion", L"CompanyName"})
            std::printf("%ls: %ls\n", name, versionString(block, name).c_str());
    }

    // The file is mapped only as data and image resources, so none of its code runs and only its
    // resources are reachable.
    const auto module =
        ::LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr)
    {
        std::printf("cannot open %ls\n", path);
        return 1;
    }
    for (const auto* group : {L"IDI_ICON1", L"IDI_ICON2"})
    {
        // The icon groups are looked up by string name, and type 14 is the group-icon type.
        const bool found = ::FindResourceW(module, group, MAKEINTRESOURCEW(14)) != nullptr; // RT_GROUP_ICON
        std::printf("icon group %ls: %s\n", group, found ? "present" : "missing");
        complete = complete && found;
    }

    const auto manifest = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)); // RT_MANIFEST
    if (manifest == nullptr)
    {
        std::printf("manifest: missing\n");
        complete = false;
    }
    else
    {
        // Resource data is not null-terminated, so the string takes its length from
        // SizeofResource.
        const auto* text = static_cast<const char*>(::LockResource(::LoadResource(module, manifest)));
        const std::string content(text, ::SizeofResource(module, manifest));
        // These are plain substring searches, not XML parsing. The attribute must appear with
        // exactly these double quotes.
        const bool asInvoker = content.find("level=\"asInvoker\"") != std::string::npos;
        const bool commonControls6 = content.find("Microsoft.Windows.Common-Controls") != std::string::npos &&
                                     content.find("version=\"6.0.0.0\"") != std::string::npos;
        std::printf("manifest: %s, %s\n", asInvoker ? "asInvoker" : "no asInvoker",
                    commonControls6 ? "common controls 6" : "no common controls 6");
        complete = complete && asInvoker && commonControls6;
    }
    ::FreeLibrary(module);
    return complete ? 0 : 1;
}
} // namespace

// Reads the arguments as wide strings from CommandLineToArgvW, and count includes the program
// name. Exit codes are 0 for success, 1 for a failed action and 2 for a usage error. Every command
// except close and resources needs an exact argument count, and an unknown command leaves result
// at 2.
int main()
{
    int count = 0;
    auto** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (arguments == nullptr || count < 3)
    {
        std::fprintf(stderr, "usage: kavo_window_probe find|screenshot|click|type|close|resources ...\n");
        return 2;
    }

    const std::wstring command = arguments[1];
    int result = 2;
    if (command == L"find" && count == 4)
        result = find(arguments[2], static_cast<int>(std::wcstol(arguments[3], nullptr, 10)));
    else if (command == L"screenshot" && count == 4)
        result = screenshot(handleFromText(arguments[2]), arguments[3]);
    else if (command == L"click" && count == 5)
        result = click(handleFromText(arguments[2]), static_cast<int>(std::wcstol(arguments[3], nullptr, 10)),
                       static_cast<int>(std::wcstol(arguments[4], nullptr, 10)));
    else if (command == L"type" && count == 3)
        result = type(arguments[2]);
    else if (command == L"close")
        result = close(handleFromText(arguments[2]));
    else if (command == L"resources")
        result = resources(arguments[2]);

    ::LocalFree(arguments);
    std::fflush(stdout);
    return result;
}
