#pragma once
// Where the program keeps its files: the settings folder ($XDG_CONFIG_HOME/skivora, by default
// ~/.config/skivora) and the user's documents folder ($XDG_DOCUMENTS_DIR, else ~/Documents).
#include <filesystem>

namespace skivora {

std::filesystem::path settingsFolderPath();
std::filesystem::path documentsFolderPath();

} // namespace skivora
