// The program's compiled-in resources (see Resources.cmake for how they get there) and the calls
// that find and load them. A resource handle points at its entry in the table; the "loaded"
// resource is the entry's data itself, which never moves and is never freed.
#include <cwctype>
#include <mutex>
#include <vector>

#include "Objects.h"
#include "device/raster.h"

namespace {

std::mutex g_resourceMutex;
std::vector<device::ResourceEntry>& table() {
    static auto* entries = new std::vector<device::ResourceEntry>;
    return *entries;
}

bool equalNoCase(const wchar_t* a, const wchar_t* b) {
    for (; *a != 0 && *b != 0; ++a, ++b)
        if (std::towupper(static_cast<wint_t>(*a)) != std::towupper(static_cast<wint_t>(*b))) return false;
    return *a == *b;
}

// A name or type given as MAKEINTRESOURCE(id), as "#id", or as a string.
struct Key {
    const wchar_t* name = nullptr;
    unsigned id = 0;
};
Key keyOf(LPCWSTR value) {
    if (IS_INTRESOURCE(value)) return Key{nullptr, static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(value))};
    if (value[0] == L'#') {
        unsigned id = 0;
        for (const wchar_t* p = value + 1; *p >= L'0' && *p <= L'9'; ++p) id = id * 10 + static_cast<unsigned>(*p - L'0');
        return Key{nullptr, id};
    }
    return Key{value, 0};
}
bool matches(const Key& key, const wchar_t* name, unsigned id) {
    return key.name == nullptr ? name == nullptr && id == key.id : name != nullptr && equalNoCase(key.name, name);
}

const device::ResourceEntry* entryOf(HRSRC handle) {
    std::lock_guard lock(g_resourceMutex);
    for (const device::ResourceEntry& entry : table())
        if (reinterpret_cast<const void*>(&entry) == handle) return &entry;
    return nullptr;
}

}  // namespace

namespace device {

void registerResources(const ResourceEntry* entries, size_t count) {
    std::lock_guard lock(g_resourceMutex);
    // Reserved once, so handles (pointers into the table) stay valid as programs register.
    if (table().capacity() < 4096) table().reserve(4096);
    for (size_t i = 0; i < count && table().size() < table().capacity(); ++i) table().push_back(entries[i]);
}

}  // namespace device

HRSRC FindResourceW(HMODULE, LPCWSTR name, LPCWSTR type) {
    if (name == nullptr || type == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const Key nameKey = keyOf(name), typeKey = keyOf(type);
    std::lock_guard lock(g_resourceMutex);
    bool typeSeen = false;
    for (const device::ResourceEntry& entry : table()) {
        if (!matches(typeKey, entry.typeName, entry.typeId)) continue;
        typeSeen = true;
        if (matches(nameKey, entry.name, entry.id))
            return reinterpret_cast<HRSRC>(const_cast<device::ResourceEntry*>(&entry));
    }
    SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
    const device::ResourceEntry* entry = entryOf(resource);
    if (entry == nullptr) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    return const_cast<unsigned char*>(entry->data);
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
    const device::ResourceEntry* entry = entryOf(resource);
    if (entry == nullptr) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return 0;
    }
    return static_cast<DWORD>(entry->size);
}

LPVOID LockResource(HGLOBAL data) { return data; }
