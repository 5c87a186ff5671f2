// The handheld's wide printf on arbitrary formats and arguments. A format is taken from the
// input, and every argument the format asks for comes from the rest of it. The text must not
// exceed the limit asked for, and a shorter limit gives a prefix of the longer one.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <list>
#include <string>

#include "device/host.h"

namespace {

class FuzzedArguments : public device::FormatArguments {
public:
    explicit FuzzedArguments(FuzzedDataProvider& data) : m_data(data) {}
    int nextInt() override { return m_data.ConsumeIntegral<int>(); }
    long long nextLongLong() override { return m_data.ConsumeIntegral<long long>(); }
    double nextDouble() override {
        uint64_t bits = m_data.ConsumeIntegral<uint64_t>();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    long double nextLongDouble() override { return static_cast<long double>(nextDouble()); }
    const wchar_t* nextWideString() override {
        if (m_data.ConsumeBool()) return nullptr;
        std::string bytes = m_data.ConsumeRandomLengthString(64);
        return m_wide.emplace_back(bytes.begin(), bytes.end()).c_str();
    }
    const char* nextNarrowString() override {
        if (m_data.ConsumeBool()) return nullptr;
        return m_narrow.emplace_back(m_data.ConsumeRandomLengthString(64)).c_str();
    }
    void* nextPointer() override { return reinterpret_cast<void*>(m_data.ConsumeIntegral<uintptr_t>()); }

private:
    FuzzedDataProvider& m_data;
    std::list<std::wstring> m_wide;
    std::list<std::string> m_narrow;
};

std::wstring formatted(const uint8_t* data, size_t size, size_t limit, bool* complete) {
    FuzzedDataProvider provider(data, size);
    std::string bytes = provider.ConsumeRandomLengthString(256);
    std::wstring format(bytes.begin(), bytes.end());
    FuzzedArguments arguments(provider);
    return device::formatWide(format.c_str(), arguments, limit, complete);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kShort = 64;
    constexpr size_t kLong = size_t{1} << 16;
    bool shortComplete = true, longComplete = true;
    std::wstring shortText = formatted(data, size, kShort, &shortComplete);
    std::wstring longText = formatted(data, size, kLong, &longComplete);
    if (shortText.size() > kShort || longText.size() > kLong) std::abort();
    if (longText.compare(0, shortText.size(), shortText) != 0) std::abort();
    if (shortComplete && (!longComplete || shortText != longText)) std::abort();
    return 0;
}
