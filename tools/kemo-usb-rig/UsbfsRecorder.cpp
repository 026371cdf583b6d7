// SPDX-License-Identifier: MIT
#include "UsbfsRecorder.h"

#include <linux/usb/ch9.h>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <utility>

namespace kemo::rig {
namespace {

// Answers a program's usbfs ioctls through umockdev, with an emulated recorder behind the two bulk
// endpoints. Handle takes each ioctl under m_mutex and either completes it or returns false to
// leave it to umockdev. A submitted transfer becomes an Urb in m_urbs: control requests and bulk
// writes finish at once, while bulk reads wait until AdvancePending gets data for them, on the
// submit of a read or on a reap. Reap writes the result into the client's memory and drops the
// entry. A pull finishes whatever is pending with -ENODEV, and from then on only reaping still
// works.
constexpr std::size_t kSetupLength = 8;

// Handle keeps the promise of USBDEVFS_CAP_REAP_AFTER_DISCONNECT by taking reaps before it checks
// m_pulled.
constexpr std::uint32_t kCapabilities = USBDEVFS_CAP_ZERO_PACKET | USBDEVFS_CAP_BULK_CONTINUATION |
                                        USBDEVFS_CAP_NO_PACKET_SIZE_LIM |
                                        USBDEVFS_CAP_REAP_AFTER_DISCONNECT;

void Complete(UMockdevIoctlClient* client, long result, int error) {
    umockdev_ioctl_client_complete(client, result, error);
}

// Takes a positive errno for the ioctl itself, unlike an Urb's status, which holds a negative one.
void Fail(UMockdevIoctlClient* client, int error) {
    Complete(client, -1, error);
}

// The part of the client's memory an ioctl argument points to; null when it cannot be read.
GObjectPtr<UMockdevIoctlData> Resolve(UMockdevIoctlData* data, std::size_t offset,
                                      std::size_t length) {
    // The reason is dropped, since callers answer a null result with EFAULT whatever caused it.
    GError* error = nullptr;
    GObjectPtr<UMockdevIoctlData> resolved(
        umockdev_ioctl_data_resolve(data, offset, length, &error));
    g_clear_error(&error);
    return resolved;
}

// An unsigned int argument passed by pointer (interface numbers, configuration values).
bool ReadUnsigned(UMockdevIoctlData* argument, std::uint32_t& value) {
    const GObjectPtr<UMockdevIoctlData> data = Resolve(argument, 0, sizeof(std::uint32_t));
    if (!data || data->data_len < static_cast<gint>(sizeof value)) {
        return false;
    }
    std::memcpy(&value, data->data, sizeof value);
    return true;
}

// Writes exactly sizeof(T) bytes, so T must be as wide as the client's field. Reap casts the byte
// count to int for this reason: a 64-bit size_t would also overwrite the field after
// actual_length.
template <typename T>
void Update(UMockdevIoctlData* data, std::size_t offset, T value) {
    umockdev_ioctl_data_update(data, offset, reinterpret_cast<guint8*>(&value),
                               static_cast<gint>(sizeof value));
}

}  // namespace

// One transfer from its submit to its reap. It holds on to the client's memory because the results
// are written there during a later ioctl than the one that submitted it.
struct UsbfsRecorder::Urb {
    UMockdevIoctlClient* client = nullptr;
    GObjectPtr<UMockdevIoctlData> urb;     // the client's struct usbdevfs_urb
    GObjectPtr<UMockdevIoctlData> buffer;  // its data buffer; null when it has none
    gulong address = 0;                    // where the client keeps it: DISCARDURB names it so
    std::uint8_t type = 0;
    std::uint8_t endpoint = 0;
    std::uint32_t flags = 0;
    std::size_t length = 0;

    bool done = false;
    int status = 0;
    // Bytes moved, without the setup packet of a control transfer.
    std::size_t actual = 0;
    std::vector<std::uint8_t> in;  // what goes back into the client's buffer

    // False for every control transfer, even one that reads from the device: those are answered on
    // submit, and AdvancePending must not feed them bulk data.
    bool IsIn() const {
        return type == USBDEVFS_URB_TYPE_CONTROL ? false : (endpoint & USB_DIR_IN) != 0;
    }
    const std::uint8_t* Data() const { return buffer ? buffer->data : nullptr; }
    // Records the outcome here only; the client's memory stays as it is until Reap.
    void Finish(int withStatus, std::size_t moved) {
        done = true;
        status = withStatus;
        actual = moved;
    }
};

UsbfsRecorder::UsbfsRecorder(std::shared_ptr<recorder::EmulatedRecorder> recorder,
                             RecorderDescriptors descriptors, bool claimedElsewhere,
                             std::function<void()> onGone)
    : m_recorder(std::move(recorder)),
      m_descriptors(std::move(descriptors)),
      m_onGone(std::move(onGone)),
      m_handler(umockdev_ioctl_base_new()),
      m_claimedElsewhere(claimedElsewhere) {
    g_signal_connect_after(m_handler.get(), "handle-ioctl", G_CALLBACK(&UsbfsRecorder::OnIoctl),
                           this);
    g_signal_connect(m_handler.get(), "client-vanished",
                     G_CALLBACK(&UsbfsRecorder::OnClientVanished), this);
}

UsbfsRecorder::~UsbfsRecorder() {
    // The handler is reference counted and may outlive this object. Its signals carry a bare this
    // pointer, so they have to be cut before the object goes.
    g_signal_handlers_disconnect_by_data(m_handler.get(), this);
}

// For callers that do not hold the lock; code running under Handle calls PullLocked instead.
void UsbfsRecorder::Pull() {
    const std::lock_guard lock(m_mutex);
    PullLocked();
}

gboolean UsbfsRecorder::OnIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self) {
    return static_cast<UsbfsRecorder*>(self)->Handle(client) ? TRUE : FALSE;
}

void UsbfsRecorder::OnClientVanished(UMockdevIoctlBase*, UMockdevIoctlClient* client,
                                     gpointer self) {
    auto* recorder = static_cast<UsbfsRecorder*>(self);
    const std::lock_guard lock(recorder->m_mutex);
    // AdvancePending serves reads whoever submitted them, so one left behind by an ended process
    // would swallow bytes meant for the next.
    std::erase_if(recorder->m_urbs, [client](const auto& urb) { return urb->client == client; });
    if (recorder->m_claimedBy == client) {
        recorder->m_claimedBy = nullptr;  // a process that ends lets go of its interface
    }
}

bool UsbfsRecorder::Handle(UMockdevIoctlClient* client) {
    const std::lock_guard lock(m_mutex);
    const unsigned long request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData* argument = umockdev_ioctl_client_get_arg(client);

    if (request == USBDEVFS_REAPURB || request == USBDEVFS_REAPURBNDELAY) {
        Reap(client, argument);  // what finished before the cable went can still be reaped
        return true;
    }
    if (m_pulled) {
        Fail(client, ENODEV);
        return true;
    }
    std::uint32_t value = 0;
    switch (request) {
        case USBDEVFS_GET_CAPABILITIES: {
            const GObjectPtr<UMockdevIoctlData> data = Resolve(argument, 0, sizeof(std::uint32_t));
            if (!data) {
                Fail(client, EFAULT);
                return true;
            }
            Update(data.get(), 0, kCapabilities);
            Complete(client, 0, 0);
            return true;
        }
        case USBDEVFS_GET_SPEED:
            // The speed is the ioctl's return value; nothing is written to the client's memory.
            Complete(client, USB_SPEED_HIGH, 0);
            return true;
        case USBDEVFS_CLAIMINTERFACE:
            if (!ReadUnsigned(argument, value)) {
                Fail(client, EFAULT);
                return true;
            }
            Claim(client, value);
            return true;
        // The argument is a larger struct here, but the interface number is its first field, so
        // ReadUnsigned fetches the right four bytes.
        case USBDEVFS_DISCONNECT_CLAIM:
            // Nothing of the kernel's is bound to the recorder, so this is a plain claim.
            if (!ReadUnsigned(argument, value)) {
                Fail(client, EFAULT);
                return true;
            }
            Claim(client, value);
            return true;
        case USBDEVFS_RELEASEINTERFACE:
            if (!ReadUnsigned(argument, value)) {
                Fail(client, EFAULT);
                return true;
            }
            Release(client, value);
            return true;
        // The order of the checks decides the error: configuration 2 gives EINVAL even while
        // another process holds the interface, and configuration 1 then gives EBUSY.
        case USBDEVFS_SETCONFIGURATION:
            if (!ReadUnsigned(argument, value)) {
                Fail(client, EFAULT);
            } else if (value != kConfigurationValue) {
                Fail(client, EINVAL);
            } else if (HeldByAnother(client)) {
                Fail(client, EBUSY);
            } else {
                Complete(client, 0, 0);
            }
            return true;
        case USBDEVFS_SETINTERFACE: {
            const GObjectPtr<UMockdevIoctlData> data =
                Resolve(argument, 0, sizeof(usbdevfs_setinterface));
            if (!data) {
                Fail(client, EFAULT);
                return true;
            }
            usbdevfs_setinterface setting{};
            std::memcpy(&setting, data->data, sizeof setting);
            const bool known = setting.interface == kInterfaceNumber && setting.altsetting == 0;
            known ? Complete(client, 0, 0) : Fail(client, EINVAL);
            return true;
        }
        // No bulk endpoint is stalled by this code, so there is nothing to clear.
        case USBDEVFS_CLEAR_HALT:
        case USBDEVFS_RESETEP:
            Complete(client, 0, 0);
            return true;
        case USBDEVFS_RESET:
            // As a real recorder does on a port reset: whatever it was doing is dropped.
            m_recorder->ResetPort();
            Complete(client, 0, 0);
            return true;
        case USBDEVFS_GETDRIVER:
        case USBDEVFS_IOCTL:
            Fail(client, ENODATA);  // no kernel driver to name, detach or attach
            return true;
        case USBDEVFS_SUBMITURB:
            Submit(client, argument);
            return true;
        case USBDEVFS_DISCARDURB:
            Discard(client, argument);
            return true;
        default:
            return false;  // umockdev answers what no one handles
    }
}

// With m_claimedElsewhere set this is true for every client, whatever m_claimedBy says.
bool UsbfsRecorder::HeldByAnother(UMockdevIoctlClient* client) const {
    return m_claimedElsewhere || (m_claimedBy != nullptr && m_claimedBy != client);
}

void UsbfsRecorder::Claim(UMockdevIoctlClient* client, std::uint32_t interfaceNumber) {
    if (interfaceNumber != kInterfaceNumber) {
        Fail(client, ENOENT);
    } else if (HeldByAnother(client)) {
        Fail(client, EBUSY);
    } else {
        // A second claim by the holder ends here too and succeeds without a change.
        m_claimedBy = client;
        Complete(client, 0, 0);
    }
}

void UsbfsRecorder::Release(UMockdevIoctlClient* client, std::uint32_t interfaceNumber) {
    // Submit also sets m_claimedBy, so a process that went straight to bulk transfers can release
    // the interface without having claimed it.
    if (interfaceNumber != kInterfaceNumber || m_claimedBy != client) {
        Fail(client, EINVAL);
        return;
    }
    m_claimedBy = nullptr;
    Complete(client, 0, 0);
}

void UsbfsRecorder::Submit(UMockdevIoctlClient* client, UMockdevIoctlData* argument) {
    GObjectPtr<UMockdevIoctlData> data = Resolve(argument, 0, sizeof(usbdevfs_urb));
    if (!data) {
        Fail(client, EFAULT);
        return;
    }
    usbdevfs_urb raw{};
    std::memcpy(&raw, data->data, sizeof raw);
    // The field is signed; a negative length would become a huge size_t in the cast below.
    if (raw.buffer_length < 0) {
        Fail(client, EINVAL);
        return;
    }
    auto urb = std::make_unique<Urb>();
    urb->client = client;
    urb->address = data->client_addr;
    urb->type = raw.type;
    urb->endpoint = raw.endpoint;
    urb->flags = raw.flags;
    urb->length = static_cast<std::size_t>(raw.buffer_length);

    if (raw.type == USBDEVFS_URB_TYPE_CONTROL) {
        // A control buffer starts with the 8-byte setup packet. AnswerControl reads those bytes
        // and subtracts their length unchecked, relying on this test.
        if (raw.endpoint != 0 || urb->length < kSetupLength) {
            Fail(client, EINVAL);
            return;
        }
    } else if (raw.type == USBDEVFS_URB_TYPE_BULK) {
        if (raw.endpoint != kBulkIn && raw.endpoint != kBulkOut) {
            Fail(client, ENOENT);
            return;
        }
        // The kernel claims the interface for a process that did not; never from another.
        if (HeldByAnother(client)) {
            Fail(client, EBUSY);
            return;
        }
        m_claimedBy = client;
    } else {
        Fail(client, EINVAL);
        return;
    }
    // A transfer of length 0 keeps a null buffer, and Data() then returns null.
    if (urb->length > 0) {
        urb->buffer = Resolve(data.get(), offsetof(usbdevfs_urb, buffer), urb->length);
        if (!urb->buffer) {
            Fail(client, EFAULT);
            return;
        }
    }
    // Moved only now, because resolving the buffer above still needed it.
    urb->urb = std::move(data);

    // The Urb lives on the heap, so this reference stays good when its pointer moves into m_urbs.
    Urb& submitted = *urb;
    m_urbs.push_back(std::move(urb));
    if (submitted.type == USBDEVFS_URB_TYPE_CONTROL) {
        AnswerControl(submitted);
    } else if (!submitted.IsIn()) {
        MoveBulk(submitted);
    } else {
        // The new read goes through the queue rather than straight to the recorder, so that older
        // reads get their data first.
        AdvancePending();
    }
    // The submit succeeds even if the transfer failed: an unknown control request returns 0 here
    // and shows its -EPIPE when reaped.
    Complete(client, 0, 0);
}

// Answers from the stored descriptors and finishes anything it does not know with -EPIPE, which is
// how usbfs reports a stall.
void UsbfsRecorder::AnswerControl(Urb& urb) {
    const std::uint8_t* setup = urb.Data();
    const std::uint8_t requestType = setup[0];
    const std::uint8_t request = setup[1];
    // Setup fields are little-endian: bytes 0x00, 0x01 give 0x0100, which is descriptor type 1
    // (device), index 0.
    const auto value = static_cast<std::uint16_t>(setup[2] | (setup[3] << 8));
    const auto length = static_cast<std::size_t>(setup[6] | (setup[7] << 8));
    // The answer is cut to what the host asked for and to the space after the setup packet. With a
    // requested length of 64 and a buffer of 72, room is 64, and the 18-byte device descriptor
    // fits whole.
    const std::size_t room = std::min(length, urb.length - kSetupLength);

    if (requestType == USB_DIR_IN && request == USB_REQ_GET_DESCRIPTOR) {
        const std::uint8_t type = static_cast<std::uint8_t>(value >> 8);
        const std::uint8_t index = static_cast<std::uint8_t>(value & 0xFF);
        const std::vector<std::uint8_t>* descriptor = nullptr;
        if (type == USB_DT_DEVICE && index == 0) {
            descriptor = &m_descriptors.device;
        } else if (type == USB_DT_CONFIG && index == 0) {
            descriptor = &m_descriptors.configuration;
        }
        if (descriptor != nullptr) {
            const std::size_t n = std::min(room, descriptor->size());
            urb.in.assign(descriptor->begin(), descriptor->begin() + static_cast<long>(n));
            urb.Finish(0, n);
            return;
        }
    }
    if (requestType == USB_DIR_IN && request == USB_REQ_GET_CONFIGURATION && room >= 1) {
        urb.in = {kConfigurationValue};
        urb.Finish(0, 1);
        return;
    }
    // Strings, vendor requests and the rest: the recorder has none of them.
    urb.Finish(-EPIPE, 0);
}

void UsbfsRecorder::MoveBulk(Urb& urb) {
    std::size_t accepted = 0;
    // A recorder that is gone counts as a pulled cable, so the other pending transfers are
    // finished as well.
    if (m_recorder->HostWrite(urb.Data(), urb.length, accepted) == recorder::PipeResult::Gone) {
        urb.Finish(-ENODEV, 0);
        PullLocked();
        return;
    }
    // The recorder may take fewer bytes than offered; the client learns this from actual_length,
    // with status 0.
    urb.Finish(0, accepted);
}

// Hands the recorder's data to the waiting reads in the order they were submitted. With two reads
// queued and data for one, the first finishes and the second stays pending.
void UsbfsRecorder::AdvancePending() {
    for (const auto& pending : m_urbs) {
        Urb& urb = *pending;
        if (urb.done || !urb.IsIn()) {
            continue;
        }
        std::vector<std::uint8_t> bytes(urb.length);
        std::size_t delivered = 0;
        switch (m_recorder->HostRead(bytes.data(), bytes.size(), delivered)) {
            case recorder::PipeResult::Data: {
                bytes.resize(delivered);
                urb.in = std::move(bytes);
                // If 100 bytes arrive for a read of 512, the status is normally 0. With
                // USBDEVFS_URB_SHORT_NOT_OK it is -EREMOTEIO, but the 100 bytes are still handed
                // over and counted.
                const bool shortRefused =
                    delivered < urb.length && (urb.flags & USBDEVFS_URB_SHORT_NOT_OK) != 0;
                urb.Finish(shortRefused ? -EREMOTEIO : 0, delivered);
                break;
            }
            case recorder::PipeResult::NoData:
                return;  // later reads wait behind this one
            case recorder::PipeResult::Gone:
                urb.Finish(-ENODEV, 0);
                PullLocked();
                return;
        }
    }
}

void UsbfsRecorder::Reap(UMockdevIoctlClient* client, UMockdevIoctlData* argument) {
    // A reap is also the moment when data that has arrived since the last ioctl reaches the
    // waiting reads. After a pull nothing is pending, and the recorder is left alone.
    if (!m_pulled) {
        AdvancePending();
    }
    // Takes the client's oldest finished transfer, so a completed write can overtake a read that
    // still waits.
    const auto it = std::find_if(m_urbs.begin(), m_urbs.end(), [client](const auto& urb) {
        return urb->client == client && urb->done;
    });
    if (it == m_urbs.end()) {
        // EAGAIN says that a later reap may succeed; after a pull no more will finish, so the
        // answer is ENODEV.
        Fail(client, m_pulled ? ENODEV : EAGAIN);
        return;
    }
    // Checked before anything is written or erased, so after an EFAULT the transfer can still be
    // reaped.
    const GObjectPtr<UMockdevIoctlData> where = Resolve(argument, 0, sizeof(void*));
    if (!where) {
        Fail(client, EFAULT);
        return;
    }
    Urb& urb = **it;
    if (!urb.in.empty() && urb.buffer) {
        // Control data follows the setup packet, so an 18-byte descriptor lands in bytes 8 to 25
        // of the buffer.
        const std::size_t offset = urb.type == USBDEVFS_URB_TYPE_CONTROL ? kSetupLength : 0;
        umockdev_ioctl_data_update(urb.buffer.get(), offset, urb.in.data(),
                                   static_cast<gint>(urb.in.size()));
    }
    Update(urb.urb.get(), offsetof(usbdevfs_urb, status), urb.status);
    Update(urb.urb.get(), offsetof(usbdevfs_urb, actual_length), static_cast<int>(urb.actual));
    // The client gets back the address of its own usbdevfs_urb, by which it recognises the
    // transfer.
    umockdev_ioctl_data_set_ptr(where.get(), 0, urb.urb.get());
    Complete(client, 0, 0);
    // Comes last, because urb refers into this entry and its memory handles go with it.
    m_urbs.erase(it);
}

void UsbfsRecorder::Discard(UMockdevIoctlClient* client, UMockdevIoctlData* argument) {
    gulong address = 0;
    // The argument is the urb's address itself, so it is compared with the one kept on submit and
    // not followed.
    if (argument->data_len >= static_cast<gint>(sizeof address)) {
        std::memcpy(&address, argument->data, sizeof address);
    }
    const auto it = std::find_if(m_urbs.begin(), m_urbs.end(), [&](const auto& urb) {
        // The client is compared too, since two processes can use the same address for different
        // urbs.
        return urb->client == client && urb->address == address && !urb->done;
    });
    if (it == m_urbs.end()) {
        Fail(client, EINVAL);  // finished already, or never submitted
        return;
    }
    (*it)->Finish(-ENOENT, 0);
    // The entry stays in m_urbs, because the program still has to reap the discarded transfer and
    // sees -ENOENT there.
    Complete(client, 0, 0);
}

// Needs m_mutex held. Only the first call has an effect, so m_onGone runs at most once however the
// recorder goes away.
void UsbfsRecorder::PullLocked() {
    if (m_pulled) {
        return;
    }
    m_pulled = true;
    m_claimedBy = nullptr;
    for (const auto& urb : m_urbs) {
        // Transfers that finished before the pull keep their own result for the reap.
        if (!urb->done) {
            urb->Finish(-ENODEV, 0);
        }
    }
    // Runs with m_mutex still held, so the callback must not wait for a thread that needs this
    // lock.
    if (m_onGone) {
        m_onGone();
    }
}

}  // namespace kemo::rig
