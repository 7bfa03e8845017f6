// The sample title's page data: what make_sample_title writes as pw32.png
// and what the page data fuzz target gets as its valid seed.
#pragma once

#include <string>

#include "tools/lib/PageDataWriter.h"

namespace pwtools {

// Fills the writer with the sample title: its header, one start page, a
// base page template with two panels and a popup template anchored to it,
// and the global handlers.
void BuildSamplePageData(PageDataWriter& writer);

// Builds and writes the sample page data; false when it could not be written.
bool WriteSamplePageData(const std::string& path);

}  // namespace pwtools
