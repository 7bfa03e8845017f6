// Page data records of the title's small actions (navigation sound, random
// pictures and sounds, random-offset animations, messages to objects, the
// ambient volume), for the sample title, the tests and the fuzz seeds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/QMCGeometry.h"
#include "tools/lib/PageDataWriter.h"

namespace pwtools {

// PlayNavSound: the PLAYWAVE record (name, play values, open and repeat
// modes, narration and waits-for-end flags) under its own type.
ActionRecord PlayNavSoundRecord(const std::string& name, std::int32_t openMode = 0, std::int32_t repeatMode = 0);
// PlayRandomPics: a count, then that many names (16-bit length and bytes).
// A count given is written as it is (tests write ones the names do not
// match); otherwise the list's size.
ActionRecord PlayRandomPicsRecord(const std::vector<std::string>& names, std::optional<std::int32_t> count = std::nullopt);
// PlayRandomWave: a count, then that many string-block references (from
// PageDataWriter::AddString).
ActionRecord PlayRandomWaveRecord(const std::vector<std::uint32_t>& nameRefs, std::optional<std::int32_t> count = std::nullopt);
// PlayRandomOffsetPics: name count, offset count, the names, the offsets
// (two int16 each).
ActionRecord PlayRandomOffsetPicsRecord(const std::vector<std::string>& names, const std::vector<QMCPoint>& offsets,
                                        std::optional<std::int32_t> nameCount = std::nullopt,
                                        std::optional<std::int32_t> offsetCount = std::nullopt);
// SendMessageInt / SendMessageEx: page id, panel id, object id, value.
ActionRecord SendMessageIntRecord(std::uint32_t page, std::int32_t panel, std::int32_t object, std::int32_t value);
ActionRecord SendMessageExRecord(std::uint32_t page, std::int32_t panel, std::int32_t object, std::int32_t message);
// SetAmbientVolume: the first and second volume.
ActionRecord SetAmbientVolumeRecord(std::int32_t first, std::int32_t second);

}  // namespace pwtools
