// A Command action built in memory for the page tests (the script headers
// and the display object headers cannot share one file).
#pragma once

#include <memory>
#include <vector>

class QMCAction;
class QMCEventTarget;

namespace pwtest {

// A Command action owned by `owner` whose script triggers `actions` one
// after the other; the script takes the actions.
std::unique_ptr<QMCAction> MakeCommandScript(QMCEventTarget* owner, const std::vector<QMCAction*>& actions);

}  // namespace pwtest
