#pragma once
// How the program's heap holds memory, set once at the start of main, before any thread.
//
// One arena: the art worker's allocations would otherwise keep an arena of their own resident
// (about 4 MiB) for the life of the program.
//
// Blocks from 256 KiB on get pages of their own, given back to the system when freed. glibc
// otherwise raises that threshold to the size of every large block freed, up to 32 MiB, and
// from then on keeps such blocks in the heap, where what is freed stays resident: the
// pictures librsvg makes while rasterising a large piece of art (one for each group drawn with
// opacity or a filter, each the size of the raster) then pile up in the heap, and a room of
// the house held 30 MiB more after one close-up's art than before it.
namespace eng {

void settleHeapPolicy();

}  // namespace eng
