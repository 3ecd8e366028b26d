// The stand-in "curl.exe" that testsupport::FakeCurl copies into a folder on PATH (the Windows form of
// its shell script). Each call records its arguments (one per line, as Windows programs split the
// command line), copies any "-H @file" header file and "-d @file" body, then writes the canned answer to
// the "-o" file (or to stdout without one), prints the canned HTTP status for "-w", and exits with the
// canned code. Calls are numbered from 1. The state lives in "calls" beside the program.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
std::string toUtf8(const std::wstring& text)
{
    const auto size =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), (int) text.size(), nullptr, 0, nullptr, nullptr);
    std::string result((size_t) size, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), (int) text.size(), result.data(), size, nullptr, nullptr);
    return result;
}

bool readFile(const fs::path& file, std::string& content)
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        return false;
    content.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    return true;
}

std::string readFileOr(const fs::path& file, const std::string& fallback)
{
    std::string content;
    return readFile(file, content) ? content : fallback;
}

void writeFile(const fs::path& file, const std::string& content)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
}

void copyFile(const std::wstring& from, const fs::path& to)
{
    std::string content;
    if (readFile(fs::path(from), content))
        writeFile(to, content);
}

fs::path programFolder()
{
    std::vector<wchar_t> buffer(32768);
    const auto length = ::GetModuleFileNameW(nullptr, buffer.data(), (DWORD) buffer.size());
    return fs::path(std::wstring(buffer.data(), length)).parent_path();
}

std::vector<std::wstring> arguments()
{
    int count = 0;
    std::unique_ptr<LPWSTR, decltype(&::LocalFree)> list(::CommandLineToArgvW(::GetCommandLineW(), &count),
                                                         &::LocalFree);
    std::vector<std::wstring> result;
    for (int i = 1; list != nullptr && i < count; ++i)
        result.emplace_back(list.get()[i]);
    return result;
}

std::wstring withoutAt(const std::wstring& argument)
{
    return !argument.empty() && argument[0] == L'@' ? argument.substr(1) : argument;
}
} // namespace

int main()
{
    const auto calls = programFolder() / "calls";
    const auto call = std::to_string(std::stoi(readFileOr(calls / "count", "0")) + 1);
    writeFile(calls / "count", call + "\n");

    const auto args = arguments();
    std::string argumentLines;
    for (const auto& argument : args)
        argumentLines += toUtf8(argument) + "\n";
    writeFile(calls / ("args." + call), argumentLines);

    std::wstring out, previous;
    bool printStatus = false;
    for (const auto& argument : args)
    {
        if (previous == L"-o")
            out = argument;
        else if (previous == L"-w")
            printStatus = true;
        else if (previous == L"-H" && !argument.empty() && argument[0] == L'@')
            copyFile(withoutAt(argument), calls / ("headers." + call));
        else if (previous == L"-d")
            copyFile(withoutAt(argument), calls / ("body." + call));
        previous = argument;
    }

    std::string delay;
    if (readFile(calls / "delay", delay))
        ::Sleep((DWORD) (std::stod(delay) * 1000.0));

    std::string answer;
    if (readFile(calls / "answer", answer))
    {
        if (!out.empty())
            writeFile(fs::path(out), answer);
        else
            std::fwrite(answer.data(), 1, answer.size(), stdout);
    }
    if (printStatus)
        std::fputs(readFileOr(calls / "status", "").c_str(), stdout);
    std::fflush(stdout);
    return std::stoi(readFileOr(calls / "exit", "0"));
}
