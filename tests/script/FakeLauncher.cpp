// A stand-in for the online service's launcher library, built as a shared
// library of its own: the three entries the program calls, with answers the
// tests choose, and entries that tell the tests what it was asked.
#include <cstdint>
#include <string>

namespace {

std::int32_t g_InstalledAnswer = 1;
std::int32_t g_InstallAnswer = 0;
std::int32_t g_Installs = 0;
std::string g_Installer;
std::string g_Address;
std::string g_DocumentAddress;

}  // namespace

#define PW_EXPORT extern "C" __attribute__((visibility("default")))

PW_EXPORT std::int32_t AOLIsInstalledAndRegistered() { return g_InstalledAnswer; }

// Built a second time without it: a library that cannot install.
#ifndef PW_FAKE_LAUNCHER_WITHOUT_INSTALL
PW_EXPORT std::int32_t AOLInstall(const char* installer) {
    ++g_Installs;
    g_Installer = installer != nullptr ? installer : "";
    return g_InstallAnswer;
}
#endif

PW_EXPORT std::int32_t AOLLaunch(std::int32_t, std::int32_t, std::int32_t, std::int32_t, const char* address,
                                 char* documentAddress) {
    g_Address = address != nullptr ? address : "";
    g_DocumentAddress = documentAddress != nullptr ? documentAddress : "";
    return 0;
}

// The answers of the check and of the install; forgets what was asked.
PW_EXPORT void FakeLauncherAnswer(std::int32_t installed, std::int32_t install) {
    g_InstalledAnswer = installed;
    g_InstallAnswer = install;
    g_Installs = 0;
    g_Installer.clear();
    g_Address.clear();
    g_DocumentAddress.clear();
}

PW_EXPORT std::int32_t FakeLauncherInstalls() { return g_Installs; }
PW_EXPORT const char* FakeLauncherInstaller() { return g_Installer.c_str(); }
PW_EXPORT const char* FakeLauncherAddress() { return g_Address.c_str(); }
PW_EXPORT const char* FakeLauncherDocumentAddress() { return g_DocumentAddress.c_str(); }
