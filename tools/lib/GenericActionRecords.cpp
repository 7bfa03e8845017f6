/*
 * Builds ActionRecords for the generic and web-link actions. Each sets the keyword type, and when
 * the action has parameters it adds a lambda that captures them by value and writes them in order
 * when called.
 */
#include "tools/lib/GenericActionRecords.h"

#include "core/QMCArchive.h"
#include "script/QMCScriptTypeIds.h"

namespace pwtools {

namespace {

// The length is written as 16 bits, so text must stay below 32768 bytes for the length to match
// the bytes that follow.
void WriteText(QMCOutArchive& out, const std::string& text) {
    out.WriteInt16(static_cast<std::int16_t>(text.size()));
    out.Write(text.data(), static_cast<std::int32_t>(text.size()));
}

}  // namespace

ActionRecord WaitRecord(std::uint32_t seconds) {
    ActionRecord r;
    r.type = KwAct::Wait;
    r.parameters = [seconds](QMCOutArchive& out) { out.WriteUInt32(seconds); };
    return r;
}

// No parameter writer is set, so the record carries only its type. OnlineSetupRecord works the
// same way.
ActionRecord QuitRecord() {
    ActionRecord r;
    r.type = KwAct::Quit;
    return r;
}

ActionRecord SendMessageRecord(std::int32_t nameIndex, std::int32_t message) {
    ActionRecord r;
    r.type = KwAct::SendMessage;
    r.parameters = [nameIndex, message](QMCOutArchive& out) {
        out.WriteInt32(nameIndex);
        out.WriteInt32(message);
    };
    return r;
}

ActionRecord BlendRecord(const QMCRect& rect, std::int32_t mode, std::int32_t targetId) {
    ActionRecord r;
    r.type = KwAct::BLEND;
    // The sides are captured as int16 values, so each one is written as two bytes, and they come
    // before the 32-bit mode and target.
    const std::int16_t l = rect.left, t = rect.top, rr = rect.right, b = rect.bottom;
    r.parameters = [l, t, rr, b, mode, targetId](QMCOutArchive& out) {
        out.WriteInt16(l);
        out.WriteInt16(t);
        out.WriteInt16(rr);
        out.WriteInt16(b);
        out.WriteInt32(mode);
        out.WriteInt32(targetId);
    };
    return r;
}

ActionRecord GoUrlRecord(const std::string& document, const std::string& launcherAddress) {
    ActionRecord r;
    r.type = KwAct::GO_URL;
    // Both strings use the 16-bit length form, so an empty launcher address still writes its zero
    // length.
    r.parameters = [document, launcherAddress](QMCOutArchive& out) {
        WriteText(out, document);
        WriteText(out, launcherAddress);
    };
    return r;
}

ActionRecord OnlineSetupRecord() {
    ActionRecord r;
    r.type = KwAct::ONLINE_SETUP;
    return r;
}

}  // namespace pwtools
