#pragma once
// The procedural pictures of the surface kinds (concrete, brick, wood, metal, glass, water,
// dirt) and the sky's clouds, made once when the renderer starts: small tileable layers, drawn
// as a multiplier of the material's colour (a plain layer of white first, so untextured
// materials stay their colour).
#include <cstdint>
#include <vector>

#include "platform/render/render.h"

namespace eng::gl {

inline constexpr int kSurfaceTextureSize = 64;  // texels a side
inline constexpr int kSkyLayer = kSurfaceLooks;  // after the surface kinds, by SurfaceLook value
inline constexpr int kTextureLayers = kSurfaceLooks + 1;

// Every layer one after the other, RGBA, kSurfaceTextureSize² texels each.
void buildSurfaceTextures(std::vector<std::uint8_t>& rgba);
// Metres of the world one repeat of a layer covers.
float surfaceTileMetres(int layer);

}  // namespace eng::gl
