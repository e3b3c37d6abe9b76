#include "document/EditorState.h"

#include "translations/TMultiLang.h"

#include <ctime>
#include <random>

namespace skivora {

EditorState::EditorState(TMultiLang* multiLang) : FMultiLang(multiLang ? multiLang : &programTranslations())
{
  std::random_device seed;
  std::mt19937 generator(seed());
  FRandomStr = std::to_string(std::uniform_int_distribution<int>(0, 9999)(generator));
  ApplyBackgroundColors(FIsBlackBackgroundMode);
  listenTo(documentListeners);
}

EditorState::~EditorState()
{
  // The shapes leave while their records and every listener are still there.
  if (PathList) {
    PathList->clearAll();
    PathList->setIntersections(nullptr);
  }
}

void EditorState::shapesLeaving(const ShapeRemoval& removal)
{
  removal.release(FFirstSelection);
  removal.release(FLastRightClickMousePosItem);
  removal.release(FEditingText);
  removal.release(FLastStitch);
  removal.release(FSkippedStartStitch);
  removal.release(FTempDistMarkLine);
}

double currentDocumentTime()
{
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const double unixSeconds = std::chrono::duration<double>(now.time_since_epoch()).count() + double(local.tm_gmtoff);
  return unixSeconds / 86400.0 + 25569.0; // 1970-01-01 is day 25569
}

void EditorState::CreateDocument()
{
  TMultiLang* table = FMultiLang;
  auto document = std::make_unique<TShapeList>(
      [table](std::string_view langId, std::string_view key) { return table->getTranslation(langId, key); }, FLangID);
  document->setIntersections(&FIntersections);
  if (PathList) PathList->clearAll();
  PathList = std::move(document);
  documentListeners.follow(*PathList);
}

void EditorState::MarkModified(bool changed)
{
  if (!PathList) return;
  PathList->FIsChanged = changed;
  if (changed) PathList->FLastChangeTime = currentDocumentTime();
}

void EditorState::DeselectAll(const DeselectionHooks& hooks)
{
  FSelectionCount = 0;
  if (!PathList) return;
  const bool editedTextSelected = FEditingText && FEditingText->FSelected;
  DeselectShapes(*PathList);
  if (editedTextSelected) {
    FEditingText = nullptr;
    if (hooks.editedTextDeselected) hooks.editedTextDeselected();
  }
  if (DropTemporaryShape() && hooks.temporaryShapeDropped) hooks.temporaryShapeDropped();
  FIsRotationCenterSpecified = false;
  FIsSnapPointManuallySet = false;
  if (hooks.selectionChanged) hooks.selectionChanged();
}

bool EditorState::DropTemporaryShape()
{
  if (!FTempDistMarkLine || !PathList) return false;
  PathList->removeShapes({FTempDistMarkLine});
  FTempDistMarkLine = nullptr; // also when it was not in the document
  return true;
}

void EditorState::CreateAppDataFolders(const std::filesystem::path& settingsFolder)
{
  FAppDataPath = settingsFolder;
  FRepositoryPath = settingsFolder / "repository";
  FCatalogPath = settingsFolder / "catalogs";
  for (const auto& folder : {FAppDataPath, FRepositoryPath, FCatalogPath}) {
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) continue;
    // A fresh account may not have its configuration folder yet, so parents are made too.
    if (!std::filesystem::create_directories(folder, ec) || ec)
      throw std::filesystem::filesystem_error("Cannot create the settings folder", folder, ec);
  }
}

void EditorState::ApplyBackgroundColors(bool dark)
{
  FMandalaSectionColor = dark ? 0xFFFFFFFF : 0xFFA9A9A9;
  FMandalaSectionColor2 = 0xFFFF0000;
  FHandleColor = dark ? 0xFFFFFFFF : 0xFF666666;
  FColor_Drawing = dark ? 0xFF00FFFF : 0xFF00BBBB;
  FColor_Centerline = dark ? 0xFFFFC0CB : 0xFFFF4500;
  // The stitching-hole colour and the overlay strokes follow the palette and the painting code,
  // which set them when they switch the background.
}

void EditorState::ApplyLanguage(const std::string& langId)
{
  FLangID = langId;
  FOptions.LangID = langId;
  if (PathList) PathList->FLangID = langId;
}

std::string EditorState::translate(const std::string& key) const
{
  return FMultiLang ? FMultiLang->getTranslation(FLangID, key) : std::string();
}

void EditorState::LoadOptions(const std::function<std::vector<std::string>()>& systemFontFamilies)
{
  SettingsReadTargets targets;
  targets.controls = &FSettingsControls;
  targets.palette = FPaletteSettings;
  targets.systemFontFamilies = systemFontFamilies;
  skivora::LoadOptions(FAppDataPath, FOptions, targets);
}

bool EditorState::SaveOptions()
{
  return skivora::SaveOptions(FAppDataPath, FOptions, {&FSettingsControls, FPaletteSettings, FLangID});
}

int64_t EditorState::elapsedMilliseconds() const
{
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - FStopwatch).count();
}

} // namespace skivora
