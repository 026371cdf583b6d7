// SPDX-License-Identifier: MIT
#pragma once

// User-mode device calls: find the present interfaces of a class, learn an interface's path,
// open it as a file and move bytes with synchronous reads and writes. Providers register
// their interfaces here; the calls below never know who the provider is.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "DeviceFileTarget.h"
#include "Guid.h"

namespace platform {

// ---- provider side -------------------------------------------------------------------------

// Keeps one interface registered; unregistering (destruction) makes it vanish from new
// enumerations and turns I/O on handles still open into failures.
class InterfaceRegistration {
public:
    InterfaceRegistration() = default;
    explicit InterfaceRegistration(std::uint64_t id) : m_id(id) {}
    ~InterfaceRegistration();
    InterfaceRegistration(InterfaceRegistration&& other) noexcept;
    InterfaceRegistration& operator=(InterfaceRegistration&& other) noexcept;
    InterfaceRegistration(const InterfaceRegistration&) = delete;
    InterfaceRegistration& operator=(const InterfaceRegistration&) = delete;

    // An interface is present only while enabled (a started device).
    void SetEnabled(bool enabled);
    std::string Path() const;
    void Reset();

private:
    std::uint64_t m_id = 0;
};

// referenceName distinguishes interfaces of one class ("emulated0", "kestrel1", ...).
InterfaceRegistration RegisterDeviceInterface(const Guid& interfaceClass,
                                              const std::string& referenceName,
                                              std::shared_ptr<DeviceFileTarget> target,
                                              bool enabled = true);

// ---- user-mode calls -----------------------------------------------------------------------

inline constexpr std::uint32_t kErrorSuccess = 0;
inline constexpr std::uint32_t kErrorFileNotFound = 2;
inline constexpr std::uint32_t kErrorAccessDenied = 5;
inline constexpr std::uint32_t kErrorInvalidHandle = 6;
inline constexpr std::uint32_t kErrorInvalidParameter = 87;
inline constexpr std::uint32_t kErrorInsufficientBuffer = 122;
inline constexpr std::uint32_t kErrorNoMoreItems = 259;
inline constexpr std::uint32_t kErrorSemTimeout = 121;
inline constexpr std::uint32_t kErrorDeviceNotConnected = 1167;

// Last error of the calling thread, set by every call below.
std::uint32_t GetLastError();

inline constexpr std::uint32_t kDigcfPresent = 0x02;
inline constexpr std::uint32_t kDigcfDeviceInterface = 0x10;

using DeviceInfoSet = std::intptr_t;
inline constexpr DeviceInfoSet kInvalidDeviceInfoSet = -1;

struct DeviceInterfaceData {
    std::uint32_t cbSize = 0;  // must be sizeof(DeviceInterfaceData) (28)
    Guid interfaceClass;
    std::uint32_t flags = 0;
    std::uint32_t reserved = 0;  // the interface's position in its set
};
static_assert(sizeof(DeviceInterfaceData) == 28);

// The detail of one interface. Its size as the calls count it is the 5-byte header (cbSize
// and the path's first character) plus the rest of the NUL-terminated path; the path itself
// comes back as a string, never written past a declared array.
struct DeviceInterfaceDetail {
    std::uint32_t cbSize = 0;  // must be kDeviceInterfaceDetailHeaderSize
    std::string devicePath;
};
inline constexpr std::uint32_t kDeviceInterfaceDetailHeaderSize = 5;

// A snapshot of the interfaces of the class that are present now (flags must include
// kDigcfPresent | kDigcfDeviceInterface).
DeviceInfoSet GetClassDevs(const Guid& interfaceClass, std::uint32_t flags);
bool EnumDeviceInterfaces(DeviceInfoSet set, const Guid& interfaceClass, std::uint32_t index,
                          DeviceInterfaceData* data);
// detail may be null with detailSize 0 to learn requiredSize (fails with
// kErrorInsufficientBuffer); detailSize is the size the caller provides for.
bool GetDeviceInterfaceDetail(DeviceInfoSet set, const DeviceInterfaceData* data,
                              DeviceInterfaceDetail* detail, std::uint32_t detailSize,
                              std::uint32_t* requiredSize);
bool DestroyDeviceInfoList(DeviceInfoSet set);

using Handle = std::intptr_t;
inline constexpr Handle kInvalidHandle = -1;

inline constexpr std::uint32_t kGenericRead = 0x80000000u;
inline constexpr std::uint32_t kGenericWrite = 0x40000000u;
inline constexpr std::uint32_t kFileShareRead = 0x1;
inline constexpr std::uint32_t kFileShareWrite = 0x2;
inline constexpr std::uint32_t kOpenExisting = 3;
inline constexpr std::uint32_t kFileAttributeNormal = 0x80;

// How long a read or a write waits for the device before it counts as failed (0 bytes).
inline constexpr std::uint32_t kReadBoundMs = 2000;
inline constexpr std::uint32_t kWriteBoundMs = 2000;

Handle CreateFile(const char* path, std::uint32_t access, std::uint32_t shareMode,
                  std::uint32_t creationDisposition, std::uint32_t flagsAndAttributes);
bool ReadFile(Handle handle, void* buffer, std::uint32_t count, std::uint32_t* transferred);
bool WriteFile(Handle handle, const void* buffer, std::uint32_t count, std::uint32_t* transferred);
bool CloseHandle(Handle handle);
bool DeviceIoControl(Handle handle, std::uint32_t code, const void* input,
                     std::uint32_t inputLength, void* output, std::uint32_t outputLength,
                     std::uint32_t* returned);

// The kernel status behind the last failed or completed call of this thread, where the
// provider has one (a driver stack): the stand-in for reading the last NT status.
std::int32_t GetLastKernelStatus();

// Called at the start of every enumeration, so a provider can take in devices that arrived
// since (hotplug) before the snapshot is made. Null to remove.
void SetEnumerationHook(std::function<void()> hook);

// Whether the interface a handle was opened on is still present (registered and enabled):
// false once its device was pulled, even while the handle stays open.
bool HandleDevicePresent(Handle handle);

// Open handles across the process; tests use it to prove nothing leaked.
std::size_t OpenHandleCount();

}  // namespace platform
