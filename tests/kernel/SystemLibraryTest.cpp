// Opening host libraries on first use (device/library.h): a library that is not there or lacks a
// function is unusable and said so once on standard error; one that is there binds functions that
// work. zlib stands in for the codecs: it is small, always installed, and has a function with a
// well-known answer (the CRC-32 of "123456789" is 0xCBF43926).
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "device/library.h"
#include "support/CapturedStderr.h"
#include "support/TextCount.h"

namespace {

using taskreel::test::CapturedStderr;
using taskreel::test::countOf;

size_t lineCount(const std::string& text) { return countOf(text, "\n"); }

#define TEST_ZLIB_FUNCTIONS(X) X(crc32) X(zlibVersion)
DEVICE_LIBRARY(Zlib, TEST_ZLIB_FUNCTIONS)

// zlib's functions and one it does not have: binding the set must fail as a whole.
struct ZlibWithMissingFunction {
    decltype(&::crc32) crc32 = nullptr;
    void (*missing)() = nullptr;
    void bind(device::SystemLibrary& library) {
        library.bind("crc32", crc32);
        library.bind("taskreel_no_such_function", missing);
    }
};

// Stands where a bound function would, to see that binding overwrites it.
uLong notBound(uLong, const Bytef*, uInt) { return 0; }

struct AbsentLibraryFunctions {
    decltype(&::crc32) crc32 = nullptr;
    void bind(device::SystemLibrary& library) { library.bind("crc32", crc32); }
};

TEST(SystemLibrary, ALibraryThatIsNotThereIsUnusableAndSaidOnce) {
    const std::string name = "libtaskreel-not-installed.so.3";
    CapturedStderr captured;
    device::SystemLibrary first(name.c_str());
    decltype(&::crc32) function = &notBound;
    first.bind("crc32", function);
    device::SystemLibrary second(name.c_str());
    const AbsentLibraryFunctions* bound = device::bindOnce<AbsentLibraryFunctions>(name.c_str());
    const std::string text = captured.text();

    EXPECT_FALSE(first.opened());
    EXPECT_FALSE(first.complete());
    EXPECT_FALSE(second.opened());
    EXPECT_EQ(function, nullptr) << "a function of a library that is not there is left null";
    EXPECT_EQ(bound, nullptr);
    // One line for the library, with the loader's reason, however often it was asked for.
    EXPECT_EQ(countOf(text, "cannot load " + name), 1u) << text;
    EXPECT_EQ(lineCount(text), 1u) << text;
    EXPECT_NE(text.find("cannot load " + name + ": "), std::string::npos) << text;
    EXPECT_NE(text.find("No such file"), std::string::npos) << "dlerror's reason is given: " << text;
}

TEST(SystemLibrary, AFunctionTheLibraryLacksIsMissingAndSaidOnce) {
    CapturedStderr captured;
    device::SystemLibrary zlib(TASKREEL_TEST_ZLIB);
    decltype(&::crc32) crc = nullptr;
    void (*first)() = &::abort;
    void (*second)() = &::abort;
    zlib.bind("crc32", crc);
    zlib.bind("taskreel_first_missing", first);
    zlib.bind("taskreel_second_missing", second);
    const ZlibWithMissingFunction* bound = device::bindOnce<ZlibWithMissingFunction>(TASKREEL_TEST_ZLIB);
    const std::string text = captured.text();

    EXPECT_TRUE(zlib.opened());
    EXPECT_FALSE(zlib.complete());
    EXPECT_NE(crc, nullptr);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(zlib.missing(), (std::vector<std::string>{"taskreel_first_missing", "taskreel_second_missing"}));
    EXPECT_EQ(bound, nullptr) << "a set with a missing function is not given out";
    EXPECT_EQ(lineCount(text), 1u) << "one line for the library: " << text;
    EXPECT_NE(text.find(std::string("cannot load ") + TASKREEL_TEST_ZLIB), std::string::npos) << text;
    EXPECT_NE(text.find("taskreel_first_missing"), std::string::npos) << text;
}

TEST(SystemLibrary, AnOptionalFunctionTheLibraryLacksIsLeftNullWithoutAWord) {
    CapturedStderr captured;
    device::SystemLibrary zlib(TASKREEL_TEST_ZLIB);
    decltype(&::crc32) crc = nullptr;
    void (*absent)() = &::abort;
    zlib.bindOptional("crc32", crc);
    zlib.bindOptional("taskreel_optional_missing", absent);
    EXPECT_NE(crc, nullptr);
    EXPECT_EQ(absent, nullptr);
    EXPECT_TRUE(zlib.complete()) << "an optional function does not make the library incomplete";
    EXPECT_TRUE(zlib.missing().empty());
    EXPECT_EQ(captured.text(), "");
}

TEST(SystemLibrary, ABoundFunctionOfAnInstalledLibraryWorks) {
    CapturedStderr captured;
    const Zlib* zlib = device::bindOnce<Zlib>(TASKREEL_TEST_ZLIB);
    ASSERT_NE(zlib, nullptr);
    EXPECT_EQ(device::bindOnce<Zlib>(TASKREEL_TEST_ZLIB), zlib) << "bound once for the process";
    const char check[] = "123456789";
    EXPECT_EQ(zlib->crc32(0, reinterpret_cast<const Bytef*>(check), sizeof check - 1), 0xCBF43926u);
    ASSERT_NE(zlib->zlibVersion(), nullptr);
    EXPECT_EQ(zlib->zlibVersion()[0], ZLIB_VERSION[0]) << "the library of the header's major version";
    EXPECT_EQ(captured.text(), "") << "nothing is said about a library that works";
}

}  // namespace
