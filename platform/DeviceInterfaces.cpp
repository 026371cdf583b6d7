// SPDX-License-Identifier: MIT
#include "DeviceInterfaces.h"

#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <vector>

namespace platform {
namespace {

// Keeps an in-process registry of device interfaces and offers file-style calls on them. A
// provider registers a target under a class; a caller takes a snapshot of that class's enabled
// interfaces, walks it by index, gets a path, opens it and uses the handle for reads, writes and
// control requests until closing it. One mutex guards the registry's maps and is released before a
// target's own methods are called. Failures show in the return value, with the reason in a
// per-thread error code.
struct InterfaceEntry {
    Guid interfaceClass;
    std::string path;
    std::shared_ptr<DeviceFileTarget> target;
    bool enabled = false;
};

// Shares ownership of the target, so the target outlives its registration while a handle is open.
// The id is what tells whether the interface is still registered.
struct OpenHandle {
    std::uint64_t interfaceId = 0;
    std::shared_ptr<DeviceFileTarget> target;
};

// A copy rather than a reference to the registry entry, so a set stays readable and keeps its
// indexes when interfaces come and go.
struct SnapshotEntry {
    Guid interfaceClass;
    std::string path;
};

// Registrations may come from a hotplug thread; the calls themselves are one at a time.
struct Registry {
    std::mutex mutex;
    // Starts at 1 because an InterfaceRegistration with id 0 owns nothing. Ids are not reused, so
    // a handle to a removed interface can't match a later one.
    std::uint64_t nextInterfaceId = 1;
    std::map<std::uint64_t, InterfaceEntry> interfaces;
    DeviceInfoSet nextSet = 1;
    std::map<DeviceInfoSet, std::vector<SnapshotEntry>> sets;
    Handle nextHandle = 0x100;
    std::map<Handle, OpenHandle> handles;
};

// Never destroyed: the device stack, itself a static, unregisters its interfaces here when the
// program ends through exit(), and the registry may have been made after it.
Registry& TheRegistry() {
    alignas(Registry) static unsigned char storage[sizeof(Registry)];
    static Registry* const registry = new (storage) Registry();
    return *registry;
}

// Per thread, so a failing call on one thread doesn't overwrite the result another thread is about
// to read.
thread_local std::uint32_t t_lastError = kErrorSuccess;
thread_local std::int32_t t_lastKernelStatus = 0;

std::function<void()>& EnumerationHook() {
    static std::function<void()> hook;
    return hook;
}

bool Fail(std::uint32_t error) {
    t_lastError = error;
    return false;
}

bool Succeed() {
    t_lastError = kErrorSuccess;
    return true;
}

// The target of a handle, or null when the handle is unknown or its interface went away.
std::shared_ptr<DeviceFileTarget> TargetOf(Handle handle) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.handles.find(handle);
    if (it == r.handles.end()) {
        t_lastError = kErrorInvalidHandle;
        return nullptr;
    }
    // Only removal counts here: an interface that is merely disabled still serves the handles
    // already open on it.
    if (r.interfaces.find(it->second.interfaceId) == r.interfaces.end()) {
        t_lastError = kErrorDeviceNotConnected;
        return nullptr;
    }
    return it->second.target;
}

}  // namespace

InterfaceRegistration::~InterfaceRegistration() {
    Reset();
}

InterfaceRegistration::InterfaceRegistration(InterfaceRegistration&& other) noexcept
    : m_id(other.m_id) {
    // Without this the source's destructor would remove the entry that now belongs to this object.
    other.m_id = 0;
}

InterfaceRegistration& InterfaceRegistration::operator=(InterfaceRegistration&& other) noexcept {
    if (this != &other) {
        // Removes the interface held so far; otherwise its entry would stay registered with no
        // owner left to remove it.
        Reset();
        m_id = other.m_id;
        other.m_id = 0;
    }
    return *this;
}

// Disabling hides the interface from GetClassDevs and CreateFile and makes HandleDevicePresent
// false. Without a registration it does nothing.
void InterfaceRegistration::SetEnabled(bool enabled) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    if (auto it = r.interfaces.find(m_id); it != r.interfaces.end()) {
        it->second.enabled = enabled;
    }
}

std::string InterfaceRegistration::Path() const {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.interfaces.find(m_id);
    return it == r.interfaces.end() ? std::string() : it->second.path;
}

// Open handles stay in their map: their next transfer fails with kErrorDeviceNotConnected, and
// CloseHandle still works on them. Clearing the id makes a second call harmless.
void InterfaceRegistration::Reset() {
    if (m_id == 0) {
        return;
    }
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.interfaces.erase(m_id);
    m_id = 0;
}

InterfaceRegistration RegisterDeviceInterface(const Guid& interfaceClass,
                                              const std::string& referenceName,
                                              std::shared_ptr<DeviceFileTarget> target,
                                              bool enabled) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    const std::uint64_t id = r.nextInterfaceId++;
    InterfaceEntry entry;
    entry.interfaceClass = interfaceClass;
    // The id keeps paths distinct when a reference name is used twice: name "a" registered as ids
    // 3 and 4 gives parts "#a#3#" and "#a#4#".
    entry.path =
        "\\\\?\\kemo#" + referenceName + "#" + std::to_string(id) + "#" + ToString(interfaceClass);
    entry.target = std::move(target);
    entry.enabled = enabled;
    r.interfaces.emplace(id, std::move(entry));
    return InterfaceRegistration(id);
}

std::uint32_t GetLastError() {
    return t_lastError;
}

DeviceInfoSet GetClassDevs(const Guid& interfaceClass, std::uint32_t flags) {
    // Runs before the lock is taken, because a hook that registers or removes interfaces needs the
    // same non-recursive mutex and would deadlock. It also runs when the flags are then refused.
    if (EnumerationHook()) {
        EnumerationHook()();
    }
    const std::uint32_t needed = kDigcfPresent | kDigcfDeviceInterface;
    if ((flags & needed) != needed) {
        t_lastError = kErrorInvalidParameter;
        return kInvalidDeviceInfoSet;
    }
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    std::vector<SnapshotEntry> present;
    // The map is ordered by id, so the snapshot lists interfaces in the order they were
    // registered.
    for (const auto& [id, entry] : r.interfaces) {
        if (entry.enabled && entry.interfaceClass == interfaceClass) {
            present.push_back({entry.interfaceClass, entry.path});
        }
    }
    // No match still yields a valid set, which the caller must destroy; enumerating it gives
    // kErrorNoMoreItems at index 0.
    const DeviceInfoSet set = r.nextSet++;
    r.sets.emplace(set, std::move(present));
    t_lastError = kErrorSuccess;
    return set;
}

bool EnumDeviceInterfaces(DeviceInfoSet set, const Guid& interfaceClass, std::uint32_t index,
                          DeviceInterfaceData* data) {
    if (data == nullptr || data->cbSize != sizeof(DeviceInterfaceData)) {
        return Fail(kErrorInvalidParameter);
    }
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.sets.find(set);
    if (it == r.sets.end()) {
        return Fail(kErrorInvalidHandle);
    }
    std::uint32_t seen = 0;
    for (std::uint32_t i = 0; i < it->second.size(); ++i) {
        if (!(it->second[i].interfaceClass == interfaceClass)) {
            continue;
        }
        // Counts matching entries only: index 1 passes over the first match and takes the second.
        // The entry's position in the snapshot goes into reserved, where GetDeviceInterfaceDetail
        // looks it up.
        if (seen++ == index) {
            data->interfaceClass = interfaceClass;
            data->flags = 1;  // active
            data->reserved = i;
            return Succeed();
        }
    }
    return Fail(kErrorNoMoreItems);
}

bool GetDeviceInterfaceDetail(DeviceInfoSet set, const DeviceInterfaceData* data,
                              DeviceInterfaceDetail* detail, std::uint32_t detailSize,
                              std::uint32_t* requiredSize) {
    if (data == nullptr || data->cbSize != sizeof(DeviceInterfaceData)) {
        return Fail(kErrorInvalidParameter);
    }
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.sets.find(set);
    if (it == r.sets.end() || data->reserved >= it->second.size()) {
        return Fail(kErrorInvalidHandle);
    }
    const std::string& path = it->second[data->reserved].path;
    // The -1 and +1 cancel out, so a path of 20 characters needs the header size plus 20.
    const auto needed =
        static_cast<std::uint32_t>(kDeviceInterfaceDetailHeaderSize - 1 + path.size() + 1);
    // Reported before the buffer is checked, so a caller can first pass a null detail with size 0,
    // take kErrorInsufficientBuffer as the expected answer, and call again with enough room.
    if (requiredSize != nullptr) {
        *requiredSize = needed;
    }
    if (detail == nullptr) {
        return Fail(detailSize == 0 ? kErrorInsufficientBuffer : kErrorInvalidParameter);
    }
    if (detail->cbSize != kDeviceInterfaceDetailHeaderSize) {
        return Fail(kErrorInvalidParameter);
    }
    if (detailSize < needed) {
        return Fail(kErrorInsufficientBuffer);
    }
    detail->devicePath = path;
    return Succeed();
}

bool DestroyDeviceInfoList(DeviceInfoSet set) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    return r.sets.erase(set) == 1 ? Succeed() : Fail(kErrorInvalidHandle);
}

Handle CreateFile(const char* path, std::uint32_t access, std::uint32_t /*shareMode*/,
                  std::uint32_t creationDisposition, std::uint32_t /*flagsAndAttributes*/) {
    if (path == nullptr || creationDisposition != kOpenExisting ||
        (access & (kGenericRead | kGenericWrite)) == 0) {
        t_lastError = kErrorInvalidParameter;
        return kInvalidHandle;
    }
    std::shared_ptr<DeviceFileTarget> target;
    std::uint64_t interfaceId = 0;
    {
        // Held for the lookup only, so Open can take its time or use the registry without blocking
        // on this lock.
        Registry& r = TheRegistry();
        std::lock_guard lock(r.mutex);
        for (const auto& [id, entry] : r.interfaces) {
            if (entry.enabled && entry.path == path) {
                target = entry.target;
                interfaceId = id;
                break;
            }
        }
    }
    // An unknown path and a disabled interface look the same to the caller.
    if (!target) {
        t_lastError = kErrorFileNotFound;
        return kInvalidHandle;
    }
    // The device object is exclusive: the target refuses a second open.
    const bool opened = target->Open();
    // Stored before the result is checked, so a refused open leaves its kernel status readable
    // too.
    t_lastKernelStatus = target->LastKernelStatus();
    if (!opened) {
        t_lastError = kErrorAccessDenied;
        return kInvalidHandle;
    }
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // If the interface was removed while Open ran, the handle is still issued and its first
    // transfer fails in TargetOf.
    const Handle handle = r.nextHandle++;
    r.handles.emplace(handle, OpenHandle{interfaceId, std::move(target)});
    t_lastError = kErrorSuccess;
    return handle;
}

bool ReadFile(Handle handle, void* buffer, std::uint32_t count, std::uint32_t* transferred) {
    // Zeroed first, so every failure below leaves a count of 0.
    if (transferred != nullptr) {
        *transferred = 0;
    }
    // This local reference keeps the target alive through the read even if the handle is closed
    // meanwhile.
    auto target = TargetOf(handle);
    if (!target) {
        return false;
    }
    std::size_t moved = 0;
    const IoOutcome outcome =
        target->Read(static_cast<std::uint8_t*>(buffer), count, kReadBoundMs, moved);
    t_lastKernelStatus = target->LastKernelStatus();
    if (outcome != IoOutcome::Done) {
        return Fail(outcome == IoOutcome::TimedOut ? kErrorSemTimeout : kErrorDeviceNotConnected);
    }
    if (transferred != nullptr) {
        *transferred = static_cast<std::uint32_t>(moved);
    }
    return Succeed();
}

bool WriteFile(Handle handle, const void* buffer, std::uint32_t count, std::uint32_t* transferred) {
    if (transferred != nullptr) {
        *transferred = 0;
    }
    auto target = TargetOf(handle);
    if (!target) {
        return false;
    }
    std::size_t moved = 0;
    const IoOutcome outcome =
        target->Write(static_cast<const std::uint8_t*>(buffer), count, kWriteBoundMs, moved);
    t_lastKernelStatus = target->LastKernelStatus();
    if (outcome != IoOutcome::Done) {
        // A timeout keeps its own error so callers can tell a slow device from one that is gone or
        // refused the request.
        return Fail(outcome == IoOutcome::TimedOut ? kErrorSemTimeout : kErrorDeviceNotConnected);
    }
    if (transferred != nullptr) {
        *transferred = static_cast<std::uint32_t>(moved);
    }
    return Succeed();
}

bool CloseHandle(Handle handle) {
    // Takes the entry out of the map, so that Close, and the target's destruction if this was the
    // last reference, happen after the mutex is released.
    OpenHandle closed;
    {
        Registry& r = TheRegistry();
        std::lock_guard lock(r.mutex);
        auto it = r.handles.find(handle);
        if (it == r.handles.end()) {
            return Fail(kErrorInvalidHandle);
        }
        closed = std::move(it->second);
        r.handles.erase(it);
    }
    // Reached even when the interface is no longer registered, so each successful Open gets its
    // matching Close.
    closed.target->Close();
    return Succeed();
}

bool DeviceIoControl(Handle handle, std::uint32_t code, const void* input,
                     std::uint32_t inputLength, void* output, std::uint32_t outputLength,
                     std::uint32_t* returned) {
    if (returned != nullptr) {
        *returned = 0;
    }
    auto target = TargetOf(handle);
    if (!target) {
        return false;
    }
    std::size_t moved = 0;
    const IoOutcome outcome =
        target->DeviceControl(code, static_cast<const std::uint8_t*>(input), inputLength,
                              static_cast<std::uint8_t*>(output), outputLength, moved);
    t_lastKernelStatus = target->LastKernelStatus();
    if (outcome != IoOutcome::Done) {
        // Timeouts and refusals share this one error; the kernel status stored above is the only
        // finer detail.
        return Fail(kErrorInvalidParameter);
    }
    if (returned != nullptr) {
        *returned = static_cast<std::uint32_t>(moved);
    }
    return Succeed();
}

// A call refused before it reaches a target, and CloseHandle, leave the previous value in place.
std::int32_t GetLastKernelStatus() {
    return t_lastKernelStatus;
}

// Stricter than TargetOf, since a disabled interface counts as absent. It leaves the error code
// untouched, so polling it doesn't disturb an earlier failure.
bool HandleDevicePresent(Handle handle) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.handles.find(handle);
    if (it == r.handles.end()) {
        return false;
    }
    auto entry = r.interfaces.find(it->second.interfaceId);
    return entry != r.interfaces.end() && entry->second.enabled;
}

void SetEnumerationHook(std::function<void()> hook) {
    EnumerationHook() = std::move(hook);
}

// Includes handles whose interface has gone, until they are closed.
std::size_t OpenHandleCount() {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    return r.handles.size();
}

}  // namespace platform
