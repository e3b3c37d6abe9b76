#pragma once
// Opens a web page in the system's browser. Only https addresses are opened: an address from the
// program's data never starts a local program or reads a local file.
#include <string>

namespace skivora::ui {

// False (nothing opened) for anything but an https address, or when the system refused it.
bool OpenURL(const std::string& url);

// The addresses OpenURL opens.
bool isOpenableUrl(const std::string& url);

} // namespace skivora::ui
