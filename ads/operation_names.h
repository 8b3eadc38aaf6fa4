#pragma once
// Operation names of the ad manager.
// Every name that code or content calls by name (a delayed call, a routine started by name, a
// message, a button, a tween's completion) is declared once, in the lowest game folder that both
// caller and receiver include, and the receiver binds it with the same constant. The comment
// after each name says which classes bind it.
namespace ops {

inline constexpr const char* ShowKestroRewardedVideo = "ShowKestroRewardedVideo";  // AdManager

}  // namespace ops
