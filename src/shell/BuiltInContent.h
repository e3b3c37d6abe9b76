#pragma once
// Unpacking the built-in parts and demo documents into the settings folder.
#include <filesystem>

namespace skivora {

struct SettingsState;

// Unpacks the parts archive and keeps the destination paths as the built-in part files.
// Throws ZipError or FileIoError.
void ExtractSystemRepository(SettingsState& settings);
// Joins the demo archive's two pieces and unpacks it. Throws ZipError or FileIoError.
void ExtractDemoProject(const SettingsState& settings);

} // namespace skivora
