// Page data records of the generic actions and the web-link actions, for
// the sample title, the tests and the fuzz seeds: each makes the
// ActionRecord (type and parameter writer) that the action's reader takes.
#pragma once

#include <cstdint>
#include <string>

#include "core/QMCGeometry.h"
#include "tools/lib/PageDataWriter.h"

namespace pwtools {

// Wait: the duration in seconds (uint32).
ActionRecord WaitRecord(std::uint32_t seconds);
// Quit: no parameters.
ActionRecord QuitRecord();
// SendMessage: the object name (a string-block index, int32), the message.
ActionRecord SendMessageRecord(std::int32_t nameIndex, std::int32_t message);
// BLEND: the rectangle (four int16), the mode and the target object id.
ActionRecord BlendRecord(const QMCRect& rect, std::int32_t mode, std::int32_t targetId);
// GO_URL: the document name and the launcher address (16-bit length and
// bytes each).
ActionRecord GoUrlRecord(const std::string& document, const std::string& launcherAddress = "");
// ONLINE_SETUP: no parameters.
ActionRecord OnlineSetupRecord();

}  // namespace pwtools
