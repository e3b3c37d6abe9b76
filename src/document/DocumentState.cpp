/*
 * Ties the shape list to its crossing records and to the listener hub, which exists before any
 * document: CreateDocument points the hub at the list it has just made, so earlier listeners
 * follow the new shapes.
 */
#include "document/DocumentState.h"

#include <chrono>
#include <ctime>

namespace skivora {

DocumentState::DocumentState()
{
  shapeBoxes.listenTo(documentListeners);
}

DocumentState::~DocumentState()
{
  if (!PathList) return;
  PathList->clearAll();
  PathList->setIntersections(nullptr);
}

double currentDocumentTime()
{
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  // Adds the zone's offset in seconds: at UTC+1 the Unix time 0 gives 3600 / 86400 + 25569, about
  // 25569.0417.
  const double unixSeconds = std::chrono::duration<double>(now.time_since_epoch()).count() + double(local.tm_gmtoff);
  return unixSeconds / 86400.0 + 25569.0; // 1970-01-01 is day 25569
}

void DocumentState::CreateDocument(TranslationLookup lookup, const std::string& langId)
{
  auto made = std::make_unique<TShapeList>(std::move(lookup), langId);
  made->setIntersections(&FIntersections);
  if (PathList) PathList->clearAll();
  PathList = std::move(made);
  documentListeners.follow(*PathList);
}

void DocumentState::MarkModified(bool changed)
{
  if (!PathList) return;
  PathList->FIsChanged = changed;
  // Clearing the flag keeps the earlier change time.
  if (changed) PathList->FLastChangeTime = currentDocumentTime();
}

} // namespace skivora
