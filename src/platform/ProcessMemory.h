#pragma once
// How the process keeps the memory it frees.

namespace skivora {

// Memory the program frees stays with the process and serves the next allocation, instead of
// going back to the system and being handed out again page by page. On virtual machines a page
// touched for the first time can cost tens of microseconds, so reading a document, taking an undo
// step or drawing a picture in memory just freed runs many times faster than in fresh memory.
// Called once at start-up, before the window exists; does nothing where the C library has no
// such setting.
void keepFreedMemoryForReuse();

} // namespace skivora
