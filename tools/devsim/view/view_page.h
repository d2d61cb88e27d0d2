// The live view's page: HTML with its script, which draws nothing itself but shows the PNG the
// tool renders and sends what the mouse and keyboard do.
#pragma once

#include <string_view>

namespace devsim::view {

std::string_view view_page();

} // namespace devsim::view
