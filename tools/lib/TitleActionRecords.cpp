/*
 * Builds ActionRecords for the title's small actions; each pairs a type with a callback that
 * writes its parameters later. Counts are worked out when the record is built, and any given count
 * is captured as it is, so the count written may disagree with the number of entries that follow.
 * The two message actions share one four-field layout.
 */
#include "tools/lib/TitleActionRecords.h"

#include "core/QMCArchive.h"
#include "tools/lib/WaveWriter.h"

namespace pwtools {

namespace {

// Returns the given count when there is one, otherwise the list size narrowed to 32 bits.
std::int32_t CountOr(std::optional<std::int32_t> count, std::size_t size) {
    return count.value_or(static_cast<std::int32_t>(size));
}

// Page id as unsigned, then panel, object and value as signed 32-bit, all captured by copy.
ActionRecord MessageRecord(std::int16_t type, std::uint32_t page, std::int32_t panel, std::int32_t object,
                           std::int32_t value) {
    ActionRecord r;
    r.type = type;
    r.parameters = [=](QMCOutArchive& out) {
        out.WriteUInt32(page);
        out.WriteInt32(panel);
        out.WriteInt32(object);
        out.WriteInt32(value);
    };
    return r;
}

}  // namespace

ActionRecord PlayNavSoundRecord(const std::string& name, std::int32_t openMode, std::int32_t repeatMode) {
    // Reuses the PLAYWAVE parameter writer unchanged and only replaces the type.
    ActionRecord r = PlayWaveRecord(name, openMode, repeatMode);
    r.type = KwAct::PlayNavSound;
    return r;
}

ActionRecord PlayRandomPicsRecord(const std::vector<std::string>& names, std::optional<std::int32_t> count) {
    ActionRecord r;
    r.type = KwAct::PlayRandomPics;
    // Each name is written by WriteString, once per entry, whatever count was written before them.
    r.parameters = [names, n = CountOr(count, names.size())](QMCOutArchive& out) {
        out.WriteInt32(n);
        for (const std::string& name : names) out.WriteString(name.c_str());
    };
    return r;
}

ActionRecord PlayRandomWaveRecord(const std::vector<std::uint32_t>& nameRefs, std::optional<std::int32_t> count) {
    ActionRecord r;
    r.type = KwAct::PlayRandomWave;
    r.parameters = [nameRefs, n = CountOr(count, nameRefs.size())](QMCOutArchive& out) {
        out.WriteInt32(n);
        for (std::uint32_t ref : nameRefs) out.WriteUInt32(ref);
    };
    return r;
}

ActionRecord PlayRandomOffsetPicsRecord(const std::vector<std::string>& names, const std::vector<QMCPoint>& offsets,
                                        std::optional<std::int32_t> nameCount,
                                        std::optional<std::int32_t> offsetCount) {
    ActionRecord r;
    r.type = KwAct::PlayRandomOffsetPics;
    // Both counts come before either list. The names are written next, then the offsets.
    r.parameters = [names, offsets, nn = CountOr(nameCount, names.size()),
                    no = CountOr(offsetCount, offsets.size())](QMCOutArchive& out) {
        out.WriteInt32(nn);
        out.WriteInt32(no);
        for (const std::string& name : names) out.WriteString(name.c_str());
        for (const QMCPoint& p : offsets) {
            // The coordinates are narrowed to 16 bits, so values outside the int16 range do not
            // survive.
            out.WriteInt16(static_cast<std::int16_t>(p.x));
            out.WriteInt16(static_cast<std::int16_t>(p.y));
        }
    };
    return r;
}

ActionRecord SendMessageIntRecord(std::uint32_t page, std::int32_t panel, std::int32_t object, std::int32_t value) {
    return MessageRecord(KwAct::SendMessageInt, page, panel, object, value);
}

ActionRecord SendMessageExRecord(std::uint32_t page, std::int32_t panel, std::int32_t object, std::int32_t message) {
    return MessageRecord(KwAct::SendMessageEx, page, panel, object, message);
}

ActionRecord SetAmbientVolumeRecord(std::int32_t first, std::int32_t second) {
    ActionRecord r;
    r.type = KwAct::SetAmbientVolume;
    r.parameters = [first, second](QMCOutArchive& out) {
        out.WriteInt32(first);
        out.WriteInt32(second);
    };
    return r;
}

}  // namespace pwtools
