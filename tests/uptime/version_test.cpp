// The version query stand-in as a caller of the platform sees it.
#include <gtest/gtest.h>

#include <windows.h>

namespace {

TEST(GetVersionExA, AsksForTheExactStructureSizeAndReportsTheNtFamily) {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA) - 1;
  EXPECT_FALSE(GetVersionExA(&version));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
  ASSERT_TRUE(GetVersionExA(&version));
  EXPECT_EQ(version.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
  EXPECT_GT(version.dwMajorVersion, 0u);
}

}  // namespace
