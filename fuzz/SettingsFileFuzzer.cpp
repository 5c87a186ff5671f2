// The settings file as either program meets it: arbitrary bytes are read, decoded, encoded and
// written back by one program, and the written file is read again by each program. Both must
// agree on every setting that is not a list (list entries are keys, and a key the grammar cannot
// hold, such as one with a line break, is allowed to change when written).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "device/host.h"
#include "settings/Config.h"

namespace {

const SettingsOwner kOwners[] = {SettingsOwner::Taskreel, SettingsOwner::TaskreelConfig};
const wchar_t* const kListSections[] = {L"On Remove", L"Exclude windows", L"Exclude executables", L"WaitApps"};

std::string hostSettingsPath() { return device::hostPath(ChCtring::format(L"%s\\Taskreel.ini.txt", programFolder().c_str()).c_str()); }

void writeBytes(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
}

// The encoded settings without the list sections.
SectionMap scalarSections(const Settings& settings) {
    SectionMap sections = settings.sections();
    for (const wchar_t* szList : kListSections) sections.erase(szList);
    return sections;
}

// Names the first key whose value differs, so a finding says what went wrong.
void report(const char* what, SettingsOwner eFirst, SettingsOwner eSecond, const SectionMap& before, const SectionMap& after) {
    std::fprintf(stderr, "settings fuzzer: %s (written by %d, read by %d)\n", what, static_cast<int>(eFirst), static_cast<int>(eSecond));
    for (const auto& [section, keys] : before) {
        for (const auto& [key, value] : keys) {
            auto found = after.find(section);
            const ChCtring* other = nullptr;
            if (found != after.end()) {
                auto entry = found->second.find(key);
                if (entry != found->second.end()) other = &entry->second;
            }
            if (other == nullptr || *other != value) {
                std::fprintf(stderr, "  [%ls] %ls: \"%ls\" then \"%ls\"\n", section.c_str(), key.c_str(), value.c_str(),
                             other ? other->c_str() : L"(missing)");
                std::abort();
            }
        }
    }
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The colour depth of "Default" is asked of the screen: no display, so the device's own.
    ::unsetenv("DISPLAY");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = hostSettingsPath();
    for (SettingsOwner eFirst : kOwners) {
        SettingsOwner eSecond = eFirst == SettingsOwner::Taskreel ? SettingsOwner::TaskreelConfig : SettingsOwner::Taskreel;
        writeBytes(path, data, size);
        Settings first(eFirst);
        first.load();
        Settings second(eSecond);
        second.load();
        if (scalarSections(first) != scalarSections(second))
            report("a setting changed when read back", eFirst, eSecond, scalarSections(first), scalarSections(second));
        // Once normalised, the file stays as it is, lists included.
        Settings third(eFirst);
        third.load();
        if (third.sections() != second.sections())
            report("a normalised file changed when read again", eSecond, eFirst, second.sections(), third.sections());
    }
    return 0;
}
